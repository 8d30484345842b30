// SPDX-License-Identifier: MIT
#pragma once

// Finds the n-th child of a given name, or the n-th listed child (element or processing
// instruction), without walking all children of wide nodes: a parent whose children are looked
// up past a short linear scan gets an index of its children by name and of its listed children.
// Appends, insertions, renames and removals keep it up to date in O(log n), and a walk of one
// block; emptying or removing a node drops the entries of the indexed nodes that go with it.

#include <pugixml.hpp>

#include <cstddef>
#include <functional>
#include <memory>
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
    // The tree gained child elsewhere than at the end of its parent's children.
    void Inserted(pugi::xml_node child);
    // child, named from before, has its new name.
    void Renamed(pugi::xml_node child, std::string_view from);
    // The tree changed in any other way.
    void Invalidate() { entries_.clear(); }

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    // Children in document order: those of one name, or the listed ones, in blocks of some
    // dozens, so that a child inserted among others moves only the rest of its block. A
    // Fenwick tree over the sizes of the blocks finds the n-th child, and the children before
    // a block, in O(log n).
    struct Block {
        std::vector<pugi::xml_node_struct*> children;
        std::size_t place = 0; // among the blocks of its sequence
    };
    struct Sequence {
        std::vector<std::unique_ptr<Block>> blocks;
        // From index 1: node i sums the sizes of the blocks in (i - LowestBit(i), i].
        std::vector<std::size_t> sizes = {0};
        std::size_t live = 0;

        Block& Append(pugi::xml_node_struct* child);
        // Puts child before children[offset] of block; a block grown too large is split, and
        // moved(child, block) is told the new block of each child that goes to it.
        template <class Moved>
        Block& Insert(Block& block, std::size_t offset, pugi::xml_node_struct* child,
                      Moved&& moved);
        void Erase(Block& block, pugi::xml_node_struct* child);
        std::size_t Before(const Block& block, pugi::xml_node_struct* child) const;
        pugi::xml_node_struct* Nth(std::size_t n) const; // n < live
        void Grow(std::size_t place, std::size_t delta); // delta may wrap round, to shrink
        void Recount();
    };
    // The blocks that hold a child in the sequence of its name and in that of the listed
    // children (none where it is not listed).
    struct Slots {
        Block* byName = nullptr;
        Block* listed = nullptr;
    };
    struct Entry {
        std::unordered_map<std::string, Sequence, NameHash, std::equal_to<>> byName;
        Sequence listed;
        std::unordered_map<pugi::xml_node_struct*, Slots> slot; // child -> its blocks
    };

    const Entry* Find(pugi::xml_node parent) const;
    const Entry& Build(pugi::xml_node parent);
    // The entry of parent; without one, scan(child) for the children from first on, forward or
    // backward, until it answers true or a short scan ends: then the entry is built, unless
    // the children ran out first or scan answered true, which give null.
    template <class Scan>
    const Entry* EntryOrScan(pugi::xml_node parent, pugi::xml_node first, bool backward,
                             Scan&& scan);
    // The sequence of the children of that name, made empty when there is none.
    static Sequence& NamedSequence(Entry& entry, std::string_view name);
    static void Add(Entry& entry, pugi::xml_node child);
    // Puts child, which stands among the children of entry's parent, into sequence (in the
    // blocks that which names), next to the member found by isMember nearest to it among its
    // siblings, or at the end of the siblings reached first: the walk is as long as the
    // distance to the nearest member or end.
    template <class IsMember>
    static void Join(Entry& entry, Sequence& sequence, Block* Slots::*which, pugi::xml_node child,
                     IsMember&& isMember);
    // Puts child into the sequence of its name, made when it is the first of that name.
    static void JoinName(Entry& entry, pugi::xml_node child);
    // Takes child out of the sequence of its name; a sequence left empty goes.
    static void LeaveName(Entry& entry, pugi::xml_node child, std::string_view name);

    std::unordered_map<pugi::xml_node_struct*, Entry> entries_;
};

} // namespace treskel
