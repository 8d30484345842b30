// SPDX-License-Identifier: MIT
#include "Output.h"

#include <treskel/Treskel.h>

#include <iostream>
#include <new>
#include <vector>

namespace treskel::cli {

// Turns items, values and library errors into the text the tool prints. PrintList and PrintTree
// build their captions through RawCaption, and what must stay on one line passes through OneLine,
// while the NUL format writes entries raw and JSON escapes them in JsonString. Describe and
// StatusOf sort the same exceptions by type, one for the message and the other for the exit
// status.
std::string OneLine(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; unsigned, they are copied and UTF-8 stays whole.
        auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            // The two hex digits are the high and low half of the byte: 0x1b is shown as \x1b.
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xf];
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string JsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string json = "\"";
    json.reserve(text.size() + 2);
    // The body advances i itself, by one byte or by a whole UTF-8 sequence.
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte == '"' || byte == '\\') {
                json += '\\';
                json += text[i];
            } else if (byte < 0x20) {
                json += "\\u00";
                json += kHex[byte >> 4];
                json += kHex[byte & 0xf];
            } else {
                json += text[i];
            }
            ++i;
            continue;
        }
        // A sequence of UTF-8 is copied whole when it is one: no overlong form, no surrogate,
        // nothing past U+10FFFF.
        const std::size_t length = byte >= 0xc2 && byte <= 0xdf   ? 2
                                   : byte >= 0xe0 && byte <= 0xef ? 3
                                   : byte >= 0xf0 && byte <= 0xf4 ? 4
                                                                  : 0;
        // Length 0 marks a byte that cannot start a sequence (0x80 to 0xc1, 0xf5 and up). The
        // bound keeps text[i + j] inside the text when a sequence is cut off at the end.
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t j = 1; valid && j < length; ++j) {
            const auto next = static_cast<unsigned char>(text[i + j]);
            // Only the second byte has a narrower range, after four lead bytes. For ED A0 80,
            // which would be the surrogate U+D800, high is 0x9f, so A0 fails and the loop stops.
            unsigned char low = 0x80, high = 0xbf;
            if (j == 1 && byte == 0xe0)
                low = 0xa0;
            else if (j == 1 && byte == 0xed)
                high = 0x9f;
            else if (j == 1 && byte == 0xf0)
                low = 0x90;
            else if (j == 1 && byte == 0xf4)
                high = 0x8f;
            valid = next >= low && next <= high;
        }
        if (valid) {
            json.append(text.substr(i, length));
            i += length;
        } else {
            json += "\\ufffd";
            ++i;
        }
    }
    json += '"';
    return json;
}

namespace {

// The caption as it is, over several lines if its value has them.
std::string RawCaption(const TTreskel& document, const TTreskelItem& item) {
    if (document.NodeHasValue(item.node))
        return item.name + " = '" + item.node.Text() + "'";
    return item.name;
}

} // namespace

std::string Caption(const TTreskel& document, const TTreskelItem& item) {
    return OneLine(RawCaption(document, item));
}

void PrintList(const TTreskel& document, TTreskelNodeList& list, bool itemPaths, ListFormat format,
               std::ostream& out) {
    // JSON ignores itemPaths, since each object carries both name and path. An empty list gives
    // [].
    if (format == ListFormat::Json) {
        out << '[';
        for (bool more = list.First(); more; more = list.Next()) {
            const XmlNode node = list.ItemNode();
            out << (list.ItemIndex() == 0 ? "" : ",") << "{\"name\":" << JsonString(list.ItemName())
                << ",\"path\":" << JsonString(list.ItemPath());
            if (document.NodeHasValue(node))
                out << ",\"value\":" << JsonString(node.Text());
            out << '}';
        }
        out << "]\n";
        return;
    }
    for (bool more = list.First(); more; more = list.Next()) {
        const std::string entry =
            itemPaths ? list.ItemPath() : RawCaption(document, {list.ItemName(), list.ItemNode()});
        // XML text cannot hold a NUL, so entries ended by one can keep their line breaks and still
        // be told apart.
        if (format == ListFormat::Nul)
            out << entry << '\0';
        else
            out << OneLine(entry) << '\n';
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
    // The node at path is not printed itself; the first level holds the items under it.
    levels.push_back({ItemsUnder(document.FindNode(path))});
    std::string indent;
    while (!levels.empty()) {
        Level& level = levels.back();
        // A finished level is dropped, and the loop goes on with the parent level at its own next
        // item.
        if (level.next == level.items.size()) {
            levels.pop_back();
            continue;
        }
        // next moves on before the level below is pushed: push_back may reallocate levels and
        // leave the reference level dangling, so it must not be used after that.
        const TTreskelItem& item = level.items[level.next++];
        // Items directly under the path have one level on the stack and no indent; those two
        // levels further down get four spaces.
        indent.assign(2 * (levels.size() - 1), ' ');
        out << indent << Caption(document, item) << '\n';
        std::vector<TTreskelItem> below = ItemsUnder(item.node);
        if (!below.empty())
            levels.push_back({std::move(below)});
    }
}

void PrintError(const std::string& message) {
    std::cerr << "treskel: " << message << '\n';
}

std::string Describe(const std::exception& error) {
    if (const auto* invalid = dynamic_cast<const InvalidPathError*>(&error))
        return OneLine("invalid path \"" + invalid->Path() + "\": " + invalid->Reason());
    if (const auto* missing = dynamic_cast<const LookupError*>(&error))
        return OneLine("\"" + missing->Path() + "\" does not resolve");
    if (const auto* refused = dynamic_cast<const PathError*>(&error))
        return OneLine("cannot reach \"" + refused->Path() + "\": " + refused->Reason());
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "not enough memory";
    return OneLine(error.what());
}

ExitStatus StatusOf(const std::exception& error) {
    if (dynamic_cast<const LookupError*>(&error))
        return kNotResolved;
    if (dynamic_cast<const InvalidPathError*>(&error))
        return kUsage;
    // PathError ends here too, as does any other exception. kFileError is never returned, so code
    // that loads or saves sets that status itself.
    return kRefused;
}

} // namespace treskel::cli
