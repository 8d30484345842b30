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

std::string Caption(TTreskelNodeList& list) {
    if (list.ItemIsValue())
        return OneLine(list.ItemName() + " = '" + list.ItemText() + "'");
    return OneLine(list.ItemName());
}

void PrintList(TTreskelNodeList& list, bool itemPaths, std::ostream& out) {
    for (bool more = list.First(); more; more = list.Next())
        out << (itemPaths ? OneLine(list.ItemPath()) : Caption(list)) << '\n';
}

void PrintTree(TTreskel& document, const std::string& path, std::ostream& out) {
    // An explicit stack of lists, each with its cursor on the item to print next, so that a
    // document of any depth prints without recursion.
    struct Level {
        TTreskelNodeList* list;
        bool more;
    };
    TTreskelNodeList* top = document.GetNodeList(path);
    std::vector<Level> levels{{top, top->First()}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (!level.more) {
            levels.pop_back();
            continue;
        }
        TTreskelNodeList& list = *level.list;
        out << std::string(2 * (levels.size() - 1), ' ') << Caption(list) << '\n';
        TTreskelNodeList* below = nullptr;
        if (list.ItemHasSubNodes() || list.ItemHasAttributes())
            below = document.GetNodeList(list.ItemPath());
        level.more = list.Next();
        if (below != nullptr)
            levels.push_back({below, below->First()});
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
