// SPDX-License-Identifier: MIT
#include "text/XmlChars.h"

#include <algorithm>

#include <treskel/XmlDom.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace treskel {
namespace {

// Shortens a text for quoting in an error message. The limit counts bytes, not characters: 60
// bytes are shown whole, 61 become the first 60 and "...".
std::string Shown(std::string_view text) {
    constexpr std::size_t kLimit = 60;
    std::string shown(text.substr(0, kLimit));
    if (text.size() > kLimit)
        shown += "...";
    return shown;
}

} // namespace

namespace xmlchars {

// The gaps are the control characters other than tab, line feed and carriage return, the
// surrogates U+D800 to U+DFFF, and U+FFFE and U+FFFF.
bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsNameStartChar(char32_t c) {
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace xmlchars

using xmlchars::CodePoint;
using xmlchars::DecodeUtf8;
using xmlchars::IsNameChar;
using xmlchars::IsNameStartChar;
using xmlchars::IsXmlChar;

// An empty name is not valid. A colon counts as a name character at any place, so prefixes are not
// checked here.
bool IsValidXmlName(std::string_view name) {
    // ASCII, the usual case, byte by byte from a table; the rest decoded from the first byte
    // beyond it.
    static const auto kAscii = [] {
        std::array<unsigned char, 128> kinds{}; // 1: may follow, 2: may start too
        for (int c = 0; c < 128; ++c) {
            const auto wide = static_cast<char32_t>(c);
            // 3 sets both bits, because a character that may start a name may also follow; 2 alone
            // never occurs.
            kinds[static_cast<std::size_t>(c)] = IsNameStartChar(wide) ? 3
                                                 : IsNameChar(wide)    ? 1
                                                                       : 0;
        }
        return kinds;
    }();
    std::size_t pos = 0;
    for (; pos < name.size(); ++pos) {
        const auto c = static_cast<unsigned char>(name[pos]);
        if (c >= 0x80)
            break;
        // The first byte is tested against bit 2 and later ones against bit 1. "-" has the kind 1,
        // so "-a" fails at 1 & 2 == 0 while "a-" passes.
        if ((kAscii[c] & (pos == 0 ? 2 : 1)) == 0)
            return false;
    }
    // Still 0 when the name is empty or its first byte is beyond ASCII; otherwise an ASCII start
    // character has already been accepted.
    bool first = pos == 0;
    while (pos < name.size()) {
        auto c = DecodeUtf8(name, pos);
        if (!c || !(first ? IsNameStartChar(*c) : IsNameChar(*c)))
            return false;
        first = false;
    }
    // Only an empty name gets here with first still set.
    return !first;
}

namespace xmlchars {

std::string HexByte(unsigned char byte) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", byte);
    return buffer;
}

std::string LineBreaksAsParsed(std::string_view text) {
    std::string read;
    read.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR before an LF is dropped and the LF itself is copied on the next turn, so
        // "a\r\nb\rc" becomes "a\nb\nc". A CR at the very end has no LF after it and becomes one.
        if (text[i] != '\r')
            read += text[i];
        else if (i + 1 == text.size() || text[i + 1] != '\n')
            read += '\n';
    }
    return read;
}

TextPosition PositionAfter(std::string_view text, TextPosition from) {
    // Whole lines are only counted, which goes fast over a large text; the last one is read.
    const std::size_t lastBreak = text.rfind('\n');
    if (lastBreak != std::string_view::npos) {
        from.line += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        from.column = 1;
        text.remove_prefix(lastBreak + 1);
    }
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++from.column; // count characters, not the continuation bytes of UTF-8
    }
    return from;
}

std::string PositionAfter(std::string_view prefix) {
    const TextPosition at = PositionAfter(prefix, TextPosition{});
    return " at line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

std::string CodePoint(char32_t c) {
    char buffer[16];
    // Four digits are a minimum, so U+10FFFF is written in full; even eight digits fit the buffer.
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

void RequireXmlText(std::string_view text, std::string_view what) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        // ASCII fast path: printable characters and the three allowed controls.
        auto byte = static_cast<unsigned char>(text[pos]);
        // Bytes below 0x20 take the slow path too, where IsXmlChar lets tab, LF and CR through and
        // refuses the rest.
        if (byte >= 0x20 && byte < 0x80) {
            ++pos;
            continue;
        }
        // Offsets in the message count from 0: a bad byte right after "a" is byte 1.
        std::size_t at = pos;
        auto c = DecodeUtf8(text, pos);
        if (!c)
            throw Exception(std::string(what) + " is not valid UTF-8 text (byte " +
                            std::to_string(at) + ")");
        if (!IsXmlChar(*c))
            throw Exception(std::string(what) + " holds the character " + CodePoint(*c) +
                            ", which XML cannot carry");
    }
}

// The word in what goes before "name" in the message, so "element" reads as "is not a valid XML
// element name".
void RequireXmlName(std::string_view name, std::string_view what) {
    if (!IsValidXmlName(name))
        throw Exception("\"" + Shown(name) + "\" is not a valid XML " + std::string(what) +
                        " name");
}

} // namespace xmlchars
} // namespace treskel
