#pragma once

// Finds the n-th child of a given name without walking all children of wide nodes: a parent
// whose children are looked up past a short linear scan gets an index of its children by name,
// kept up to date on appends and dropped on every other change of the tree.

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

class XmlChildIndex {
public:
    pugi::xml_node Nth(pugi::xml_node parent, std::string_view name, int index);
    std::size_t Count(pugi::xml_node parent, std::string_view name);
    std::size_t OrdinalAmongNamesakes(pugi::xml_node node);

    // The tree gained child as the last child of parent.
    void Appended(pugi::xml_node parent, pugi::xml_node child);
    // The tree changed in any other way.
    void Invalidate() { entries_.clear(); }

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    struct Entry {
        std::unordered_map<std::string, std::vector<pugi::xml_node_struct*>, NameHash,
                           std::equal_to<>>
            byName;
        std::unordered_map<pugi::xml_node_struct*, std::size_t> ordinal;
    };

    const Entry* Find(pugi::xml_node parent) const;
    const Entry& Build(pugi::xml_node parent);

    std::unordered_map<pugi::xml_node_struct*, Entry> entries_;
};

} // namespace treskel
