// SPDX-License-Identifier: MIT
#pragma once

// Searching a document for text, in the order the editor's tree lists its items: the document
// node, then each element or instruction followed by its attributes and then its children. An
// item matches when the text is part of its name, of an attribute's value, or of the text
// directly inside an element. The search goes a slice at a time, so that a caller can keep a
// window responsive over a large document.

#include <treskel/Treskel.h>

#include <QString>

#include <cstddef>
#include <functional>
#include <string>

namespace treskel::editor {

// The item after item in document order, or none after the last one.
XmlNode NextItem(const XmlNode& item);
// The item before item in document order, or none before the document node.
XmlNode PreviousItem(const XmlNode& item);

class TXmlSearch {
public:
    enum class State { Searching, Found, NotFound };

    // A search for text, starting after (or, backward, before) from and wrapping around the
    // document once. The document must not change while the search is used.
    TXmlSearch(XmlDocument& document, const XmlNode& from, const QString& text, bool matchCase,
               bool backward);

    // Looks at up to items more items; answers Searching while there are more to look at.
    State Step(std::size_t items);

    State Current() const { return FState; }
    XmlNode Match() const { return FMatch; }
    // Whether the search went past the end (or, backward, the start) of the document.
    bool Wrapped() const { return FWrapped; }
    bool Backward() const { return FBackward; }
    // How many items have been looked at.
    std::size_t Visited() const { return FVisited; }

    // Whether the text is part of an item's name, value or text.
    bool Matches(const XmlNode& item) const;

private:
    XmlNode FDocumentNode;
    XmlNode FStart;
    XmlNode FCurrent;
    XmlNode FMatch;
    bool FBackward;
    bool FWrapped = false;
    std::size_t FVisited = 0;
    State FState = State::Searching;
    std::function<bool(std::string_view)> FContains;
};

} // namespace treskel::editor
