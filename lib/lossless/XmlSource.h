// SPDX-License-Identifier: MIT
#pragma once

// The text a document was loaded from, where its nodes stand in it, and what edits have changed
// since: what the lossless layer needs to write unchanged parts back exactly as they were read.

#include "io/AtomicFile.h"
#include "parse/XmlParse.h"
#include "text/XmlChars.h"

#include <pugixml.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace treskel {

// The text of a loaded document: the file's own bytes when they were UTF-8 (past a byte-order
// mark), or the text converted from its encoding or given as a string.
struct SourceText {
    FileBytes bytes;
    std::size_t skipped = 0; // the byte-order mark before the text in bytes
    std::string converted;

    std::string_view Text() const {
        return bytes.data ? bytes.View().substr(skipped) : std::string_view(converted);
    }
};

// How the source lays out its markup, for what edits add to it.
struct SourceLayout {
    std::string lineEnd = "\n"; // "\r\n" in a file that uses CR LF
    std::string indentUnit;     // what one level of nesting adds: a tab, or so many blanks
    bool compact = false;       // no line breaks between its markup at all
};

// One attribute of a start tag, or a pseudo-attribute of the declaration, as written.
struct WrittenAttribute {
    std::size_t separator; // the white space before the name
    std::size_t name;
    std::size_t nameEnd;
    std::size_t value; // after the opening quote
    std::size_t valueEnd;
    char quote;
};

// A start tag (or the declaration) as written: "<name", its attributes, and what follows the
// last of them up to and with its ">", "/>" or "?>".
struct WrittenTag {
    std::size_t nameEnd;
    std::vector<WrittenAttribute> attributes;
    std::size_t tail;
    std::size_t end;
    bool closesItself;
};

// The source of a document and the edits made since it was loaded.
class XmlSource {
public:
    XmlSource() = default;
    XmlSource(SourceText text, ParsedText parsed);

    bool HasText() const { return loaded_; }
    std::string_view Text() const { return text_.Text(); }
    const ParsedText& Parsed() const { return parsed_; }
    bool Edited() const { return !dirty_.empty(); }

    // Where an original node (one the load made, not one an edit added) stands in the source:
    // its start, and its end past its last character. nullopt for a node that does not stand
    // there (an edit added it, or an entity brought it).
    std::optional<std::size_t> Start(pugi::xml_node node) const;
    std::size_t End(pugi::xml_node node, std::size_t start) const;
    const ElementSpan* Span(std::size_t start) const { return parsed_.SpanAt(start); }
    // Where an original attribute's name starts in the source.
    std::optional<std::size_t> NameStart(pugi::xml_node element,
                                         pugi::xml_attribute attribute) const;
    WrittenTag ReadTag(std::size_t start) const;

    // What edits changed, counted: each edit adds one to the marks it makes, and undoing it
    // takes one away again; the value of an original node or attribute holds one mark while it
    // differs from the value the load gave it. A node is dirty while it or a node below it has
    // a mark: a node that is not dirty is written as it was read.
    bool IsDirty(pugi::xml_node node) const { return dirty_.contains(node.internal_object()); }
    bool TagChanged(pugi::xml_node element) const {
        return changedTags_.contains(element.internal_object());
    }
    bool ValueChanged(pugi::xml_node element, pugi::xml_attribute attribute) const {
        return changedAttributes_.contains({element.internal_object(), attribute.name()});
    }
    // Whether a node that stands in the source is written somewhere else: an edit moved it, or
    // it is a copy of a node that stands there (CopiedFrom). Such a node is laid out where it
    // is now, and its text is written as the source has it.
    bool Displaced(pugi::xml_node node) const {
        return displaced_.contains(node.internal_object());
    }
    // Whether parent's original children still stand as they stand in the source, one after
    // the other: none of them was removed.
    bool ChildrenInPlace(pugi::xml_node parent) const {
        return !childRemoved_.contains(parent.internal_object());
    }

    // Edits tell before they change a node's value, an attribute's value (to: the value it
    // gets), an element's attributes (one added or removed) or a node's children. delta is 1 for
    // an edit made or made again, -1 for one undone. A value the load gave is marked by the
    // change that takes it away from the loaded value, and unmarked by the one that brings it
    // back, whether an undo or an edit, so that it is written as it was read again; those in
    // between change no mark. An attribute removed and added again is a new one: like values of
    // nodes an edit added, its values count a mark for each change.
    void ValueChanging(pugi::xml_node node, std::string_view to, int delta = 1);
    void AttributeValueChanging(pugi::xml_node element, pugi::xml_attribute attribute,
                                std::string_view to, int delta = 1);
    void AttributeChanging(pugi::xml_node element, int delta = 1);
    void ChildrenChanging(pugi::xml_node parent, int delta = 1);
    void ChildRemoving(pugi::xml_node parent, int delta = 1);
    // A node moves elsewhere (its old and new parents tell ChildRemoving and ChildrenChanging).
    void Moving(pugi::xml_node node, int delta = 1);
    // An element is to be renamed, or element's attribute is to be renamed to.
    void Renaming(pugi::xml_node element, int delta = 1);
    void AttributeRenaming(pugi::xml_node element, pugi::xml_attribute attribute,
                           const std::string& to, int delta = 1);
    // copy was just made as a copy of prototype, a node of this document: when prototype
    // stands in the source and no edit changed it, the copy and each node below it stand
    // where their prototypes do, so that the copy is written as the prototype's text is.
    void CopiedFrom(pugi::xml_node copy, pugi::xml_node prototype);
    // A node and everything below it leaves the tree for good.
    void Removing(pugi::xml_node node);
    // An attribute an undo put back stands where it stood in the source; one an edit removes
    // again no longer does.
    void AttributeBack(pugi::xml_node element, const std::string& name, std::size_t nameStart);
    void AttributeGone(pugi::xml_node element, const std::string& name);

    const SourceLayout& Layout() const;
    // The indentation of the line where an original node starts. Looks back no further than
    // the place asked for last when that is on the same line, so that asking for the nodes of a
    // long line in their order costs only the way between them.
    std::string_view IndentationAt(std::size_t start) const;
    // The line and column of an offset into the text. Counted on from the place asked for last,
    // so that asking for places near each other in a large text costs only the way between them.
    xmlchars::TextPosition PositionOf(std::size_t offset) const;

private:
    using Counts = std::unordered_map<const void*, int>;
    using AttributeKey = std::pair<const void*, std::string>;
    static void Count(Counts& counts, const void* key, int delta);
    // Notes an original value, value now, that is to become to: the loaded value is kept while
    // the two differ. Gives the change of its mark: 1 when it leaves the loaded value, -1 when
    // it comes back to it, else 0.
    template <class Loaded, class Key>
    static int LoadedValueMark(Loaded& loaded, Key&& key, const char* value, std::string_view to);
    void MarkDirty(pugi::xml_node node, int delta);
    // Where an original node stands in the parsed text, by what the parse left or, once an
    // edit took its name or value from there, by what was noted then.
    std::optional<std::size_t> ParsedOffset(pugi::xml_node node) const;
    // Notes where an original node stands before an edit takes its name or value out of the
    // parsed text; false for a node that does not stand there.
    bool KeepOrigin(pugi::xml_node node);

    bool loaded_ = false;
    SourceText text_;
    ParsedText parsed_;
    Counts dirty_;
    Counts changedTags_;
    // Original nodes and attributes whose value differs from the one the load gave them, with
    // that value: kept from the change that took each away from it until one brings it back,
    // never for the others, and dropped with the rest by a load or a clear.
    std::unordered_map<const void*, std::string> changedValues_;
    std::map<AttributeKey, std::string> changedAttributes_;
    Counts childRemoved_;
    Counts displaced_;
    std::map<AttributeKey, std::size_t> attributeOrigins_;
    // Offsets into the parsed text of original nodes whose value no longer points there
    // (white space put back by the parse, values changed by edits).
    std::unordered_map<const void*, std::size_t> origins_;
    mutable std::optional<SourceLayout> layout_;
    mutable std::size_t lastOffset_ = 0;
    mutable xmlchars::TextPosition lastPosition_;
    mutable std::size_t lastIndented_ = 0;  // the place IndentationAt was asked for last
    mutable std::size_t lastLineStart_ = 0; // and the start of its line
};

} // namespace treskel
