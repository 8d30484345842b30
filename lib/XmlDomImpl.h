#pragma once

// What the document layer keeps behind XmlDocument; shared by its source files only.

#include "AtomicFile.h"
#include "XmlChildIndex.h"
#include "XmlDom.h"
#include "XmlEncoding.h"
#include "XmlSource.h"

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace treskel {

struct XmlDocument::Impl {
    // The text the document was loaded from, what its parse left, and the edits made since;
    // empty for a document built from nothing. Declared before the tree, which points into the
    // parsed text.
    XmlSource source;
    pugi::xml_document tree;
    XmlChildIndex childIndex;
    // Replaces the content by the parsed source, or throws and changes nothing; origin names
    // the source in error messages.
    void Load(SourceText loaded, const std::string& origin, const ScanProgress& progress = {});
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
// progress hears how far the checks of the text have come, and may stop them: the parse then
// throws LoadCancelled.
void ParseXml(pugi::xml_document& target, ParsedText& parsed, std::string_view source,
              const std::string& origin, bool exact = false, const ScanProgress& progress = {});

} // namespace treskel
