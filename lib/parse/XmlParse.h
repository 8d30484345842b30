// SPDX-License-Identifier: MIT
#pragma once

// Parsing markup into a pugixml tree under the document layer's rules, and what the parse
// leaves beside the tree for the lossless layer.

#include "io/TextBuffer.h"
#include "parse/XmlEntities.h"
#include "parse/XmlScan.h"

#include <pugixml.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace treskel {

// The attribute defaults an internal subset declares (see MarkupScan), each the one attribute of
// an element of a tree of their own, which no save and no path reaches: a handle to one reads
// as the attribute would if its element wrote it, and has no next attribute.
class DeclaredDefaults {
public:
    explicit DeclaredDefaults(
        const std::map<std::string, std::vector<AttributeDefault>, std::less<>>& declared);
    DeclaredDefaults(const DeclaredDefaults&) = delete;
    DeclaredDefaults& operator=(const DeclaredDefaults&) = delete;

    // The default of the attribute of that name on elements of that name (with its prefix, as
    // declared), or none.
    pugi::xml_attribute Find(std::string_view element, std::string_view attribute) const;

private:
    pugi::xml_document tree_;
    std::map<std::string, std::vector<pugi::xml_attribute>, std::less<>> byElement_;
};

// What a parse leaves beside the tree: the text the tree's names and values point into, and
// where the elements stand in the source text the parse was given.
struct ParsedText {
    // The parsed text, followed by a zero byte: a copy of the source, or the source with its
    // entities expanded. The parse worked in it, so it no longer reads as the text.
    TextBuffer buffer;
    std::size_t size = 0;
    // The source with its entities expanded, as it was parsed; empty when that is the source.
    std::string expanded;
    std::vector<ElementSpan> elements; // offsets into the source, in document order
    // How the parsed text maps to the source; empty when it is a copy of it.
    std::vector<ExpandedPiece> pieces;
    // References to entities the document does not declare, kept as written (see MarkupScan).
    std::size_t keptReferences = 0;
    std::size_t documentTypeStart = 0; // in the source
    std::size_t documentTypeEnd = 0;
    // The attribute defaults of the internal subset, null when it declares none, and the value
    // of the document type node the parse made, where the parse left it: the defaults hold while
    // that node stands in the document.
    std::unique_ptr<const DeclaredDefaults> attributeDefaults;
    const char* documentType = nullptr;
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
    // Where an offset into the parsed text shows in the source: as SourceOffset, but inside
    // the expansion of an entity, at the reference that brought it.
    std::size_t SourcePosition(std::size_t offset) const;
    // The span of the element starting at an offset into the source.
    const ElementSpan* SpanAt(std::size_t sourceOffset) const;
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
// progress hears how far the checks of the text have come, and may stop them: the parse then
// throws LoadCancelled.
// The names of elements and attributes must keep Namespaces in XML 1.0, the prefixes of outer
// counting as declared around the root: a source that breaks them fails with "namespace
// error: " and the place.
void ParseXml(pugi::xml_document& target, ParsedText& parsed, std::string_view source,
              const std::string& origin, bool exact = false, const ScanProgress& progress = {},
              const xmlns::NamespaceBindings& outer = {});

} // namespace treskel
