// SPDX-License-Identifier: MIT
#include "dom/XmlChildIndex.h"
#include "dom/XmlDomImpl.h"

#include <algorithm>
#include <bit>

namespace treskel {
namespace {

// Children scanned one by one before a parent is indexed: small parents never pay for an index.
constexpr std::size_t kLinearScanLimit = 32;
// Children a block of the index holds as it is built or appended to; one grown to twice as
// many by insertions is split.
constexpr std::size_t kBlockSize = 64;

// The value of the lowest set bit, by two's complement: 12 (binary 1100) gives 4. Zero gives 0, so
// a loop stepping upwards by it must start at 1 or it would never advance.
std::size_t LowestBit(std::size_t i) {
    return i & (~i + 1);
}

} // namespace

// The view points at a literal or at the name pugixml holds for the node, so it must not outlive
// that name. A null node gets the empty name through the default case.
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

XmlChildIndex::Block& XmlChildIndex::Sequence::Append(pugi::xml_node_struct* child) {
    ++live;
    if (!blocks.empty() && blocks.back()->children.size() < kBlockSize) {
        blocks.back()->children.push_back(child);
        Grow(blocks.size() - 1, 1);
        return *blocks.back();
    }
    Block& block = *blocks.emplace_back(std::make_unique<Block>());
    block.children.reserve(kBlockSize);
    block.children.push_back(child);
    block.place = blocks.size() - 1;
    // The new node counts the new block, and the nodes before it that cover the rest of its
    // range.
    const std::size_t i = blocks.size();
    std::size_t size = 1;
    for (std::size_t step = 1; step < LowestBit(i); step <<= 1)
        size += sizes[i - step];
    sizes.push_back(size);
    return block;
}

template <class Moved>
XmlChildIndex::Block& XmlChildIndex::Sequence::Insert(Block& block, std::size_t offset,
                                                      pugi::xml_node_struct* child, Moved&& moved) {
    ++live;
    block.children.insert(block.children.begin() + static_cast<std::ptrdiff_t>(offset), child);
    if (block.children.size() <= 2 * kBlockSize) {
        Grow(block.place, 1);
        return block;
    }
    // Split in two halves: the blocks after it move one place on, and are counted again.
    auto next = std::make_unique<Block>();
    const auto half = block.children.begin() + static_cast<std::ptrdiff_t>(kBlockSize);
    next->children.assign(half, block.children.end());
    block.children.erase(half, block.children.end());
    Block& second = **blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(block.place + 1),
                                    std::move(next));
    for (pugi::xml_node_struct* movedChild : second.children)
        moved(movedChild, second);
    for (std::size_t place = block.place + 1; place < blocks.size(); ++place)
        blocks[place]->place = place;
    Recount();
    return offset < kBlockSize ? block : second;
}

void XmlChildIndex::Sequence::Erase(Block& block, pugi::xml_node_struct* child) {
    std::erase(block.children, child);
    Grow(block.place, ~std::size_t{0});
    --live;
}

std::size_t XmlChildIndex::Sequence::Before(const Block& block,
                                            pugi::xml_node_struct* child) const {
    std::size_t count = 0;
    for (std::size_t i = block.place; i > 0; i -= LowestBit(i))
        count += sizes[i];
    return count + static_cast<std::size_t>(std::ranges::find(block.children, child) -
                                            block.children.begin());
}

pugi::xml_node_struct* XmlChildIndex::Sequence::Nth(std::size_t n) const {
    // Descends to the last position with at most n children up to it: the block after it
    // holds the n-th child.
    std::size_t position = 0;
    for (std::size_t step = std::bit_floor(blocks.size()); step > 0; step >>= 1) {
        if (position + step < sizes.size() && sizes[position + step] <= n) {
            position += step;
            n -= sizes[position];
        }
    }
    return blocks[position]->children[n];
}

void XmlChildIndex::Sequence::Grow(std::size_t place, std::size_t delta) {
    for (std::size_t i = place + 1; i < sizes.size(); i += LowestBit(i))
        sizes[i] += delta;
}

void XmlChildIndex::Sequence::Recount() {
    sizes.assign(blocks.size() + 1, 0);
    for (std::size_t i = 1; i < sizes.size(); ++i) {
        sizes[i] += blocks[i - 1]->children.size();
        if (const std::size_t up = i + LowestBit(i); up < sizes.size())
            sizes[up] += sizes[i];
    }
}

const XmlChildIndex::Entry* XmlChildIndex::Find(pugi::xml_node parent) const {
    auto found = entries_.find(parent.internal_object());
    return found == entries_.end() ? nullptr : &found->second;
}

const XmlChildIndex::Entry& XmlChildIndex::Build(pugi::xml_node parent) {
    Entry& entry = entries_[parent.internal_object()];
    entry = {};
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        Add(entry, child);
    return entry;
}

// A null result means that the scan has settled the question and what it captured is the answer.
// With an entry returned, the scan may have stopped halfway, and callers must answer from the
// entry instead.
template <class Scan>
const XmlChildIndex::Entry* XmlChildIndex::EntryOrScan(pugi::xml_node parent, pugi::xml_node first,
                                                       bool backward, Scan&& scan) {
    if (const Entry* entry = Find(parent))
        return entry;
    std::size_t scanned = 0;
    pugi::xml_node child = first;
    for (; child && scanned < kLinearScanLimit;
         child = backward ? child.previous_sibling() : child.next_sibling(), ++scanned) {
        if (scan(child))
            return nullptr;
    }
    // A child left over here is the 33rd from first on: a run of exactly 32 children ends without
    // an index.
    return child ? &Build(parent) : nullptr;
}

XmlChildIndex::Sequence& XmlChildIndex::NamedSequence(Entry& entry, std::string_view name) {
    auto list = entry.byName.find(name);
    if (list == entry.byName.end())
        list = entry.byName.emplace(std::string(name), Sequence{}).first;
    return list->second;
}

void XmlChildIndex::Add(Entry& entry, pugi::xml_node child) {
    Slots& slots = entry.slot[child.internal_object()];
    slots.byName = &NamedSequence(entry, DomName(child)).Append(child.internal_object());
    if (IsListedChild(child))
        slots.listed = &entry.listed.Append(child.internal_object());
}

pugi::xml_node XmlChildIndex::Nth(pugi::xml_node parent, std::string_view name, int index) {
    if (index < 0)
        return {};
    pugi::xml_node found;
    int seen = 0;
    const Entry* entry =
        EntryOrScan(parent, parent.first_child(), false, [&](pugi::xml_node child) {
            if (DomName(child) != name || seen++ != index)
                return false;
            found = child;
            return true;
        });
    if (!entry)
        return found;
    auto list = entry->byName.find(name);
    if (list == entry->byName.end() || static_cast<std::size_t>(index) >= list->second.live)
        return {};
    return pugi::xml_node(list->second.Nth(static_cast<std::size_t>(index)));
}

pugi::xml_node XmlChildIndex::FirstWhere(pugi::xml_node parent, std::string_view name,
                                         const std::function<bool(pugi::xml_node)>& test) {
    pugi::xml_node found;
    std::size_t tested = 0; // namesakes tested before the index was built
    const Entry* entry =
        EntryOrScan(parent, parent.first_child(), false, [&](pugi::xml_node child) {
            if (DomName(child) != name)
                return false;
            if (test(child)) {
                found = child;
                return true;
            }
            ++tested;
            return false;
        });
    if (!entry)
        return found;
    // A new entry holds the children in order: the tested namesakes come first.
    auto list = entry->byName.find(name);
    if (list == entry->byName.end())
        return {};
    for (const std::unique_ptr<Block>& block : list->second.blocks) {
        for (pugi::xml_node_struct* child : block->children) {
            if (tested > 0)
                --tested;
            else if (test(pugi::xml_node(child)))
                return pugi::xml_node(child);
        }
    }
    return {};
}

std::size_t XmlChildIndex::Count(pugi::xml_node parent, std::string_view name) {
    std::size_t seen = 0;
    const Entry* entry =
        EntryOrScan(parent, parent.first_child(), false, [&](pugi::xml_node child) {
            seen += DomName(child) == name ? 1 : 0;
            return false;
        });
    if (!entry)
        return seen;
    auto list = entry->byName.find(name);
    return list == entry->byName.end() ? 0 : list->second.live;
}

std::size_t XmlChildIndex::OrdinalAmongNamesakes(pugi::xml_node node) {
    pugi::xml_node parent = node.parent();
    if (!parent)
        return 0;
    const auto name = DomName(node);
    std::size_t seen = 0;
    const Entry* entry =
        EntryOrScan(parent, node.previous_sibling(), true, [&](pugi::xml_node sibling) {
            seen += DomName(sibling) == name ? 1 : 0;
            return false;
        });
    if (!entry)
        return seen;
    auto slot = entry->slot.find(node.internal_object());
    auto namesakes = entry->byName.find(name);
    if (slot == entry->slot.end() || namesakes == entry->byName.end())
        return 0;
    return namesakes->second.Before(*slot->second.byName, node.internal_object());
}

std::size_t XmlChildIndex::ListedCount(pugi::xml_node parent) {
    std::size_t seen = 0;
    const Entry* entry =
        EntryOrScan(parent, parent.first_child(), false, [&](pugi::xml_node child) {
            seen += IsListedChild(child) ? 1 : 0;
            return false;
        });
    return entry ? entry->listed.live : seen;
}

pugi::xml_node XmlChildIndex::NthListed(pugi::xml_node parent, std::size_t index) {
    pugi::xml_node found;
    std::size_t seen = 0;
    const Entry* entry =
        EntryOrScan(parent, parent.first_child(), false, [&](pugi::xml_node child) {
            if (!IsListedChild(child) || seen++ != index)
                return false;
            found = child;
            return true;
        });
    if (!entry)
        return found;
    if (index >= entry->listed.live)
        return {};
    return pugi::xml_node(entry->listed.Nth(index));
}

std::size_t XmlChildIndex::OrdinalAmongListed(pugi::xml_node node) {
    pugi::xml_node parent = node.parent();
    if (!parent || !IsListedChild(node))
        return 0;
    std::size_t seen = 0;
    const Entry* entry =
        EntryOrScan(parent, node.previous_sibling(), true, [&](pugi::xml_node sibling) {
            seen += IsListedChild(sibling) ? 1 : 0;
            return false;
        });
    if (!entry)
        return seen;
    auto slot = entry->slot.find(node.internal_object());
    return slot == entry->slot.end() || !slot->second.listed
               ? 0
               : entry->listed.Before(*slot->second.listed, node.internal_object());
}

// The child must already carry its final name, as it is filed under it here. A parent without an
// entry needs nothing: a later build reads the tree itself.
void XmlChildIndex::Appended(pugi::xml_node parent, pugi::xml_node child) {
    auto found = entries_.find(parent.internal_object());
    if (found != entries_.end())
        Add(found->second, child);
}

template <class IsMember>
void XmlChildIndex::Join(Entry& entry, Sequence& sequence, Block* Slots::*which,
                         pugi::xml_node child, IsMember&& isMember) {
    auto moved = [&](pugi::xml_node_struct* member, Block& block) {
        entry.slot[member].*which = &block;
    };
    // The block of a member, when sibling is one.
    auto blockOf = [&](pugi::xml_node sibling) -> Block* {
        if (!sibling || !isMember(sibling))
            return nullptr;
        auto found = entry.slot.find(sibling.internal_object());
        return found == entry.slot.end() ? nullptr : found->second.*which;
    };
    auto offsetOf = [](const Block& block, pugi::xml_node member) {
        return static_cast<std::size_t>(
            std::ranges::find(block.children, member.internal_object()) - block.children.begin());
    };
    // Next to the nearest member, walking both ways at once, or at the end reached first.
    Block* joined = nullptr;
    pugi::xml_node before = child.previous_sibling();
    pugi::xml_node after = child.next_sibling();
    while (!joined) {
        if (sequence.live == 0 || !after) // the only member, or the last
            joined = &sequence.Append(child.internal_object());
        else if (Block* previous = blockOf(before))
            joined = &sequence.Insert(*previous, offsetOf(*previous, before) + 1,
                                      child.internal_object(), moved);
        else if (Block* next = blockOf(after))
            joined =
                &sequence.Insert(*next, offsetOf(*next, after), child.internal_object(), moved);
        else if (!before) // the first member
            joined = &sequence.Insert(*sequence.blocks.front(), 0, child.internal_object(), moved);
        before = before.previous_sibling();
        after = after.next_sibling();
    }
    entry.slot[child.internal_object()].*which = joined;
}

void XmlChildIndex::Inserted(pugi::xml_node child) {
    auto found = entries_.find(child.parent().internal_object());
    if (found == entries_.end())
        return;
    Entry& entry = found->second;
    if (entry.slot.contains(child.internal_object()))
        return;
    JoinName(entry, child);
    if (IsListedChild(child))
        Join(entry, entry.listed, &Slots::listed, child, &IsListedChild);
}

void XmlChildIndex::Renamed(pugi::xml_node child, std::string_view from) {
    auto found = entries_.find(child.parent().internal_object());
    if (found == entries_.end())
        return;
    Entry& entry = found->second;
    if (!entry.slot.contains(child.internal_object())) {
        entries_.erase(found);
        return;
    }
    LeaveName(entry, child, from);
    JoinName(entry, child);
}

void XmlChildIndex::JoinName(Entry& entry, pugi::xml_node child) {
    const auto name = DomName(child);
    Join(entry, NamedSequence(entry, name), &Slots::byName, child,
         [&](pugi::xml_node sibling) { return DomName(sibling) == name; });
}

void XmlChildIndex::LeaveName(Entry& entry, pugi::xml_node child, std::string_view name) {
    auto slot = entry.slot.find(child.internal_object());
    auto list = entry.byName.find(name);
    if (slot == entry.slot.end() || list == entry.byName.end() || !slot->second.byName)
        return;
    list->second.Erase(*slot->second.byName, child.internal_object());
    slot->second.byName = nullptr;
    if (list->second.live == 0)
        entry.byName.erase(list);
}

// Must run while child is still linked and named, since its entry is found through its parent and
// its name.
void XmlChildIndex::Removing(pugi::xml_node child) {
    Leaving(child);
    Emptying(child); // the entries of child and of the elements below it go with them
}

void XmlChildIndex::Leaving(pugi::xml_node child) {
    auto found = entries_.find(child.parent().internal_object());
    if (found == entries_.end())
        return;
    Entry& entry = found->second;
    auto slot = entry.slot.find(child.internal_object());
    if (slot == entry.slot.end())
        return;
    LeaveName(entry, child, DomName(child));
    if (Block* listed = slot->second.listed)
        entry.listed.Erase(*listed, child.internal_object());
    entry.slot.erase(slot);
}

void XmlChildIndex::Emptying(pugi::xml_node parent) {
    // Spares the walk over the whole subtree when nothing is indexed.
    if (entries_.empty())
        return;
    // pugixml reuses the memory of removed nodes for new ones: an entry left behind would be
    // found again for a new node.
    entries_.erase(parent.internal_object());
    ForEachNodeBelow(parent, [&](pugi::xml_node node) {
        if (node.type() == pugi::node_element)
            entries_.erase(node.internal_object());
    });
}

} // namespace treskel
