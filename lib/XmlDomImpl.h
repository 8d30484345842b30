#pragma once

// What the document layer keeps behind XmlDocument; shared by its source files only.

#include "AtomicFile.h"
#include "XmlChildIndex.h"
#include "XmlDom.h"
#include "XmlEncoding.h"
#include "XmlEntities.h"
#include "XmlScan.h"

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace treskel {

// What a parse leaves beside the tree: the text the tree's names and values point into, and
// where the elements stand in the source text the parse was given.
struct ParsedText {
    // The parsed text, followed by a zero byte: a copy of the source, or the source with its
    // entities expanded. The parse worked in it, so it no longer reads as the text.
    std::unique_ptr<char[]> buffer;
    std::size_t size = 0;
    std::vector<ElementSpan> elements; // offsets into the source, in document order
    // How the parsed text maps to the source; empty when it is a copy of it.
    std::vector<ExpandedPiece> pieces;
    // White-space text that a quick parse dropped and that was put back, with the offset in
    // the parsed text where it stood.
    std::unordered_map<const void*, std::size_t> restored;

    // Where a node the parse made starts in the parsed text (its "<", or its first character
    // for text), while its name (elements, instructions) or value (the others) is where the
    // parse left it; nullopt otherwise.
    std::optional<std::size_t> Offset(pugi::xml_node node) const;
    // An offset into the parsed text as an offset into the source; nullopt inside the
    // expansion of an entity (its first character maps to the reference).
    std::optional<std::size_t> SourceOffset(std::size_t offset) const;
    // The span of the element starting at an offset into the parsed text, if it stands in the
    // source.
    const ElementSpan* SpanAt(std::size_t parsedOffset) const;
};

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

struct XmlDocument::Impl {
    // The text the document was loaded from, as it was read (UTF-8, past any byte-order mark),
    // and what its parse left; empty for a document built from nothing. Declared before the
    // tree, which points into the parsed text.
    SourceText source;
    ParsedText parsed;
    pugi::xml_document tree;
    XmlChildIndex childIndex;
    void ReleaseSource() {
        source = {};
        parsed = {};
    }
    // Replaces the content by the parsed source, or throws and changes nothing; origin names
    // the source in error messages.
    void Load(SourceText loaded, const std::string& origin);
    // How the file the document came from was encoded; a save in the same encoding keeps its
    // byte order and byte-order mark.
    encoding::FileEncoding fileEncoding;
    // Bumped by every change of the tree; writing what is already there is no change.
    std::uint64_t changes = 0;
};

// Calls visit for every node below top (not top itself), in document order, without recursion.
template <class Visit> void ForEachNodeBelow(pugi::xml_node top, Visit&& visit) {
    pugi::xml_node node = top.first_child();
    while (node) {
        visit(node);
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        while (node != top && !node.next_sibling())
            node = node.parent();
        node = node == top ? pugi::xml_node() : node.next_sibling();
    }
}

// Where the end tag of an element starts in the text, or its end when it closes itself.
std::size_t EndTagStart(const ElementSpan& span, std::string_view text);

// Parses source (UTF-8, whatever its declaration says) into target under the document layer's
// rules: what is kept, what is refused, which white space is layout. origin names the source in
// error messages. target and parsed are only changed when parsing succeeds. A quick parse is
// tried first; exact asks for the slower parse that keeps all white space from the start (both
// give the same tree: the fuzz targets compare them).
void ParseXml(pugi::xml_document& target, ParsedText& parsed, std::string_view source,
              const std::string& origin, bool exact = false);

} // namespace treskel
