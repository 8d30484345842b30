#include "Output.h"

#include <treskel/Treskel.h>

#include <vector>

namespace treskel::cli {

std::string OneLine(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xf];
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string Caption(const TTreskel& document, const TTreskelItem& item) {
    if (document.NodeHasValue(item.node))
        return OneLine(item.name + " = '" + item.node.Text() + "'");
    return OneLine(item.name);
}

void PrintList(const TTreskel& document, TTreskelNodeList& list, bool itemPaths,
               std::ostream& out) {
    for (bool more = list.First(); more; more = list.Next()) {
        if (itemPaths)
            out << OneLine(list.ItemPath()) << '\n';
        else
            out << Caption(document, {list.ItemName(), list.ItemNode()}) << '\n';
    }
}

void PrintTree(TTreskel& document, const std::string& path, std::ostream& out) {
    // An explicit stack of the items of each level, with the next one to print, so that a
    // document of any depth prints without recursion; nodes are walked, not paths, so each
    // item costs the same at any depth.
    struct Level {
        std::vector<TTreskelItem> items;
        std::size_t next = 0;
    };
    std::vector<Level> levels;
    levels.push_back({ItemsUnder(document.FindNode(path))});
    std::string indent;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.items.size()) {
            levels.pop_back();
            continue;
        }
        const TTreskelItem& item = level.items[level.next++];
        indent.assign(2 * (levels.size() - 1), ' ');
        out << indent << Caption(document, item) << '\n';
        std::vector<TTreskelItem> below = ItemsUnder(item.node);
        if (!below.empty())
            levels.push_back({std::move(below)});
    }
}

std::string Describe(const std::exception& error) {
    if (const auto* invalid = dynamic_cast<const InvalidPathError*>(&error))
        return OneLine("invalid path \"" + invalid->Path() + "\": " + invalid->Reason());
    if (const auto* missing = dynamic_cast<const LookupError*>(&error))
        return OneLine("\"" + missing->Path() + "\" does not resolve");
    if (const auto* refused = dynamic_cast<const PathError*>(&error))
        return OneLine("cannot reach \"" + refused->Path() + "\": " + refused->Reason());
    return OneLine(error.what());
}

ExitStatus StatusOf(const std::exception& error) {
    if (dynamic_cast<const LookupError*>(&error))
        return kNotResolved;
    if (dynamic_cast<const InvalidPathError*>(&error))
        return kUsage;
    return kRefused;
}

} // namespace treskel::cli
