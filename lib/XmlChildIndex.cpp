/*
 * Answers three questions about the children of a parent: which is the n-th of a name, how many
 * have that name, and at which zero-based place a node stands among its namesakes. A query first
 * asks Find for an entry of the parent; without one it scans up to 32 nodes, and only if that
 * leaves the answer open does Build index all the children. Entries hold node pointers, so answers
 * stay right only while tree changes are reported through Appended or Invalidate.
 */
#include "XmlChildIndex.h"

namespace treskel {
namespace {

// Children scanned one by one before a parent is indexed: small parents never pay for an index.
constexpr std::size_t kLinearScanLimit = 32;

} // namespace

// The view points at a literal or into the node's own name, so it must be copied to outlive a
// rename or removal of the node.
std::string_view DomName(pugi::xml_node node) {
    switch (node.type()) {
    case pugi::node_pcdata:
        return "#text";
    case pugi::node_cdata:
        return "#cdata-section";
    case pugi::node_comment:
        return "#comment";
    case pugi::node_document:
        return "#document";
    case pugi::node_doctype:
        // Not the document type's own name, which is the root element's: a path naming the
        // root element must reach the element.
        return "#doctype";
    case pugi::node_declaration:
        return "xml";
    default:
        return node.name();
    }
}

const XmlChildIndex::Entry* XmlChildIndex::Find(pugi::xml_node parent) const {
    auto found = entries_.find(parent.internal_object());
    return found == entries_.end() ? nullptr : &found->second;
}

// The returned reference survives the indexing of further parents, because unordered_map does not
// move its elements when it rehashes.
const XmlChildIndex::Entry& XmlChildIndex::Build(pugi::xml_node parent) {
    Entry& entry = entries_[parent.internal_object()];
    entry.byName.clear();
    entry.ordinal.clear();
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        auto name = DomName(child);
        auto found = entry.byName.find(name);
        if (found == entry.byName.end())
            found = entry.byName.emplace(std::string(name), std::vector<pugi::xml_node_struct*>{})
                        .first;
        // The list's size before the push is the child's ordinal: children a, b, a get 0, 0 and 1.
        entry.ordinal.emplace(child.internal_object(), found->second.size());
        found->second.push_back(child.internal_object());
    }
    return entry;
}

pugi::xml_node XmlChildIndex::Nth(pugi::xml_node parent, std::string_view name, int index) {
    if (index < 0)
        return {};
    const Entry* entry = Find(parent);
    if (!entry) {
        std::size_t scanned = 0;
        int seen = 0;
        pugi::xml_node child = parent.first_child();
        for (; child && scanned < kLinearScanLimit; child = child.next_sibling(), ++scanned) {
            // The counter moves only on a name match, since the second operand is not evaluated
            // otherwise.
            if (DomName(child) == name && seen++ == index)
                return child;
        }
        // No child left means the scan saw them all. With exactly 32 children the last step ends
        // here; a 33rd forces the index.
        if (!child)
            return {};
        entry = &Build(parent);
    }
    auto found = entry->byName.find(name);
    if (found == entry->byName.end() || static_cast<std::size_t>(index) >= found->second.size())
        return {};
    return pugi::xml_node(found->second[static_cast<std::size_t>(index)]);
}

std::size_t XmlChildIndex::Count(pugi::xml_node parent, std::string_view name) {
    const Entry* entry = Find(parent);
    if (!entry) {
        std::size_t scanned = 0;
        std::size_t seen = 0;
        pugi::xml_node child = parent.first_child();
        for (; child && scanned < kLinearScanLimit; child = child.next_sibling(), ++scanned) {
            if (DomName(child) == name)
                ++seen;
        }
        if (!child)
            return seen;
        entry = &Build(parent);
    }
    auto found = entry->byName.find(name);
    return found == entry->byName.end() ? 0 : found->second.size();
}

std::size_t XmlChildIndex::OrdinalAmongNamesakes(pugi::xml_node node) {
    pugi::xml_node parent = node.parent();
    if (!parent)
        return 0;
    const Entry* entry = Find(parent);
    if (!entry) {
        auto name = DomName(node);
        std::size_t scanned = 0;
        std::size_t seen = 0;
        pugi::xml_node sibling = node.previous_sibling();
        // Walking back from the node counts only earlier siblings, so a node near the front of a
        // wide parent needs no index.
        for (; sibling && scanned < kLinearScanLimit;
             sibling = sibling.previous_sibling(), ++scanned) {
            if (DomName(sibling) == name)
                ++seen;
        }
        if (!sibling)
            return seen;
        entry = &Build(parent);
    }
    auto found = entry->ordinal.find(node.internal_object());
    return found == entry->ordinal.end() ? 0 : found->second;
}

void XmlChildIndex::Appended(pugi::xml_node parent, pugi::xml_node child) {
    auto found = entries_.find(parent.internal_object());
    // A parent without an entry needs no update: a later Build reads the new child from the tree.
    if (found == entries_.end())
        return;
    Entry& entry = found->second;
    // The child must carry its final name by now, as it is filed under the name read here.
    auto name = DomName(child);
    auto list = entry.byName.find(name);
    if (list == entry.byName.end())
        list = entry.byName.emplace(std::string(name), std::vector<pugi::xml_node_struct*>{}).first;
    entry.ordinal.emplace(child.internal_object(), list->second.size());
    list->second.push_back(child.internal_object());
}

} // namespace treskel
