// SPDX-License-Identifier: MIT
#pragma once

// Finds the n-th child of a given name, or the n-th listed child (element or processing
// instruction), without walking all children of wide nodes: a parent whose children are looked
// up past a short linear scan gets an index of its children by name and of its listed children.
// Appends and removals keep it up to date in O(log n); emptying or removing a node drops the
// entries of the indexed nodes that go with it.

#include <pugixml.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace treskel {

// The name of a node in paths: tag or target, "#text", "#cdata-section", "#comment",
// "#document" or "#doctype".
std::string_view DomName(pugi::xml_node node);

// Whether node is of a kind listed among children: an element or a processing instruction (the
// declaration too). XmlNode::IsListed answers the same for a handle.
inline bool IsListedChild(pugi::xml_node node) {
    const pugi::xml_node_type type = node.type();
    return type == pugi::node_element || type == pugi::node_pi || type == pugi::node_declaration;
}

class XmlChildIndex {
public:
    pugi::xml_node Nth(pugi::xml_node parent, std::string_view name, int index);
    std::size_t Count(pugi::xml_node parent, std::string_view name);
    // The first child of that name that passes test, in one pass over the children of that
    // name.
    pugi::xml_node FirstWhere(pugi::xml_node parent, std::string_view name,
                              const std::function<bool(pugi::xml_node)>& test);
    std::size_t OrdinalAmongNamesakes(pugi::xml_node node);
    // Listed children: elements and processing instructions (the declaration too).
    std::size_t ListedCount(pugi::xml_node parent);
    pugi::xml_node NthListed(pugi::xml_node parent, std::size_t index);
    // The listed children before a listed node; 0 for other nodes.
    std::size_t OrdinalAmongListed(pugi::xml_node node);

    // The tree gained child as the last child of parent.
    void Appended(pugi::xml_node parent, pugi::xml_node child);
    // child is about to be removed with everything below it.
    void Removing(pugi::xml_node child);
    // child is about to leave its parent for another place, with everything below it, whose
    // entries stay good.
    void Leaving(pugi::xml_node child);
    // The children of parent are about to be removed: the entries of parent and of every
    // element below it are dropped.
    void Emptying(pugi::xml_node parent);
    // parent gained a child elsewhere than at its end: its entry is built again when asked.
    void Inserted(pugi::xml_node parent) { entries_.erase(parent.internal_object()); }
    // child was renamed: its parent's entry is built again when asked.
    void Renamed(pugi::xml_node child) { Inserted(child.parent()); }
    // The tree changed in any other way.
    void Invalidate() { entries_.clear(); }

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    // Children in document order: those of one name, or the listed ones. A removed child leaves
    // an empty slot until most slots are empty; a Fenwick tree counts the filled slots, so that
    // the n-th child and the children before a slot are found in O(log n).
    struct Sequence {
        std::vector<pugi::xml_node_struct*> slots; // null where a child was removed
        // The Fenwick tree, from index 1: node i counts the filled slots in
        // (i - LowestBit(i), i]. Kept only while a slot is empty.
        std::vector<std::size_t> counts;
        std::size_t live = 0;

        void Append(pugi::xml_node_struct* child);
        void Clear(std::size_t slot);
        std::size_t LiveBefore(std::size_t slot) const;
        std::size_t SlotOfNth(std::size_t n) const; // n < live
        void Compact();
    };
    static constexpr std::size_t kNotListed = ~std::size_t{0};
    // Where a child stands in the sequence of its name and in that of the listed children.
    struct Slots {
        std::size_t byName = 0;
        std::size_t listed = kNotListed;
    };
    struct Entry {
        std::unordered_map<std::string, Sequence, NameHash, std::equal_to<>> byName;
        Sequence listed;
        std::unordered_map<pugi::xml_node_struct*, Slots> slot; // child -> its slots
    };

    const Entry* Find(pugi::xml_node parent) const;
    const Entry& Build(pugi::xml_node parent);
    // The entry of parent; without one, scan(child) for the children from first on, forward or
    // backward, until it answers true or a short scan ends: then the entry is built, unless
    // the children ran out first or scan answered true, which give null.
    template <class Scan>
    const Entry* EntryOrScan(pugi::xml_node parent, pugi::xml_node first, bool backward,
                             Scan&& scan);
    static void Add(Entry& entry, pugi::xml_node child);
    // Empties a removed child's slot; a sequence left mostly empty is compacted, and each of its
    // children told its new slot through slotOf(child), a reference to where it is kept.
    template <class SlotOf>
    static void Clear(Sequence& sequence, std::size_t slot, SlotOf&& slotOf);

    std::unordered_map<pugi::xml_node_struct*, Entry> entries_;
};

} // namespace treskel
