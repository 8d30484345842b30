#pragma once

// What the document layer keeps behind XmlDocument; shared by its source files only.

#include "AtomicFile.h"
#include "XmlChildIndex.h"
#include "XmlDom.h"
#include "XmlEncoding.h"

#include <pugixml.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace treskel {

struct XmlDocument::Impl {
    // The text of the file the tree was parsed from where it stood: the tree's names and values
    // point into it until they are changed (one of the two, the other empty). Declared before
    // the tree, so that it outlives it.
    FileBytes parsedBytes;
    std::string parsedText;
    pugi::xml_document tree;
    XmlChildIndex childIndex;
    void ReleaseParsedText() {
        parsedBytes = {};
        parsedText = {};
    }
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

// Parses text into target under the document layer's rules (what is kept, what is refused).
// origin names the source in error messages. target is only changed when parsing succeeds.
// The text is UTF-8: whatever its declaration says, it is not converted again. A quick parse
// is tried first; exact asks for the slower parse that keeps all white space from the start
// (both give the same tree: the fuzz targets compare them).
void ParseXml(pugi::xml_document& target, std::string_view text, const std::string& origin,
              bool exact = false);

// Like ParseXml, but parses the text where it stands when it can, without copying it. buffer
// holds the text followed by a zero byte.
enum class InPlaceParse {
    kInPlace, // target holds the document; its names and values point into the buffer, which
              // must outlive them
    kCopied,  // target holds the document, or a fault was thrown; the buffer was only read
    kSpoilt,  // target is unchanged, and the buffer no longer holds the text: reporting a fault
              // or a slower parse needs the text as it was, parsed again with ParseXml
};
InPlaceParse ParseXmlInPlace(pugi::xml_document& target, std::span<char> buffer,
                             const std::string& origin);

} // namespace treskel
