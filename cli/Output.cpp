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
    // A failed lookup reads: 讀取 XML Node "PATH" 時發生錯誤: <CR>REASON, where the reason
    // "Node 不存在." says that nothing is there.
    static const std::string kHead = "讀取 XML Node \"";
    static const std::string kMiddle = "\" 時發生錯誤: \r";
    static const std::string kMissing = "Node 不存在.";
    std::string message = error.what();
    if (message.starts_with(kHead)) {
        auto middle = message.find(kMiddle, kHead.size());
        if (middle != std::string::npos) {
            std::string path = message.substr(kHead.size(), middle - kHead.size());
            std::string reason = message.substr(middle + kMiddle.size());
            const bool invalid = dynamic_cast<const InvalidPathError*>(&error) != nullptr;
            message = (invalid ? "invalid path \"" : "cannot reach \"") + path +
                      "\": " + (reason == kMissing ? "no such node" : reason);
        }
    }
    return OneLine(message);
}

} // namespace treskel::cli
