// SPDX-License-Identifier: MIT
#include "dom/XmlChildIndex.h"
#include "dom/XmlDomImpl.h"

#include <bit>

namespace treskel {
namespace {

// Children scanned one by one before a parent is indexed: small parents never pay for an index.
constexpr std::size_t kLinearScanLimit = 32;

std::size_t LowestBit(std::size_t i) {
    return i & (~i + 1);
}

} // namespace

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

void XmlChildIndex::Sequence::Append(pugi::xml_node_struct* child) {
    slots.push_back(child);
    ++live;
    if (counts.empty())
        return;
    // The new node counts the new slot, and the nodes before it that cover the rest of its range.
    const std::size_t i = slots.size();
    std::size_t count = 1;
    for (std::size_t step = 1; step < LowestBit(i); step <<= 1)
        count += counts[i - step];
    counts.push_back(count);
}

void XmlChildIndex::Sequence::Clear(std::size_t slot) {
    if (counts.empty()) { // every slot is filled: node i counts all of its range
        counts.resize(slots.size() + 1);
        for (std::size_t i = 1; i < counts.size(); ++i)
            counts[i] = LowestBit(i);
    }
    slots[slot] = nullptr;
    for (std::size_t i = slot + 1; i < counts.size(); i += LowestBit(i))
        --counts[i];
    --live;
}

std::size_t XmlChildIndex::Sequence::LiveBefore(std::size_t slot) const {
    if (counts.empty())
        return slot;
    std::size_t count = 0;
    for (std::size_t i = slot; i > 0; i -= LowestBit(i))
        count += counts[i];
    return count;
}

std::size_t XmlChildIndex::Sequence::SlotOfNth(std::size_t n) const {
    if (counts.empty())
        return n;
    // Descends to the last position with at most n filled slots up to it: the slot after it
    // holds the n-th child.
    std::size_t position = 0;
    for (std::size_t step = std::bit_floor(slots.size()); step > 0; step >>= 1) {
        if (position + step < counts.size() && counts[position + step] <= n) {
            position += step;
            n -= counts[position];
        }
    }
    return position;
}

void XmlChildIndex::Sequence::Compact() {
    std::erase(slots, nullptr);
    counts.clear();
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
    return child ? &Build(parent) : nullptr;
}

void XmlChildIndex::Add(Entry& entry, pugi::xml_node child) {
    auto name = DomName(child);
    auto list = entry.byName.find(name);
    if (list == entry.byName.end())
        list = entry.byName.emplace(std::string(name), Sequence{}).first;
    Slots& slots = entry.slot[child.internal_object()];
    slots.byName = list->second.slots.size();
    list->second.Append(child.internal_object());
    if (IsListedChild(child)) {
        slots.listed = entry.listed.slots.size();
        entry.listed.Append(child.internal_object());
    }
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
    const Sequence& namesakes = list->second;
    return pugi::xml_node(namesakes.slots[namesakes.SlotOfNth(static_cast<std::size_t>(index))]);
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
    // A new entry has no empty slots: the tested namesakes come first.
    auto list = entry->byName.find(name);
    if (list == entry->byName.end())
        return {};
    const std::vector<pugi::xml_node_struct*>& slots = list->second.slots;
    for (std::size_t slot = tested; slot < slots.size(); ++slot) {
        if (slots[slot] != nullptr && test(pugi::xml_node(slots[slot])))
            return pugi::xml_node(slots[slot]);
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
    return namesakes->second.LiveBefore(slot->second.byName);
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
    return pugi::xml_node(entry->listed.slots[entry->listed.SlotOfNth(index)]);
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
    return slot == entry->slot.end() ? 0 : entry->listed.LiveBefore(slot->second.listed);
}

void XmlChildIndex::Appended(pugi::xml_node parent, pugi::xml_node child) {
    auto found = entries_.find(parent.internal_object());
    if (found != entries_.end())
        Add(found->second, child);
}

template <class SlotOf>
void XmlChildIndex::Clear(Sequence& sequence, std::size_t slot, SlotOf&& slotOf) {
    sequence.Clear(slot);
    if (sequence.live * 2 >= sequence.slots.size())
        return;
    sequence.Compact(); // most slots are empty
    for (std::size_t i = 0; i < sequence.slots.size(); ++i)
        slotOf(sequence.slots[i]) = i;
}

void XmlChildIndex::Removing(pugi::xml_node child) {
    Leaving(child);
    Emptying(child); // the entries of child and of the elements below it go with them
}

void XmlChildIndex::Leaving(pugi::xml_node child) {
    auto found = entries_.find(child.parent().internal_object());
    if (found != entries_.end()) {
        Entry& entry = found->second;
        auto slot = entry.slot.find(child.internal_object());
        auto list = entry.byName.find(DomName(child));
        if (slot != entry.slot.end() && list != entry.byName.end()) {
            const Slots slots = slot->second;
            entry.slot.erase(slot);
            Clear(list->second, slots.byName, [&](pugi::xml_node_struct* namesake) -> std::size_t& {
                return entry.slot[namesake].byName;
            });
            if (list->second.live == 0)
                entry.byName.erase(list);
            if (slots.listed != kNotListed)
                Clear(entry.listed, slots.listed,
                      [&](pugi::xml_node_struct* listed) -> std::size_t& {
                          return entry.slot[listed].listed;
                      });
        }
    }
}

void XmlChildIndex::Emptying(pugi::xml_node parent) {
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
