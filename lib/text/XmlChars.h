// SPDX-License-Identifier: MIT
#pragma once

// Character rules of XML 1.0 on UTF-8 text.

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace treskel::xmlchars {

// Throws Exception when text is not valid UTF-8 or holds a character XML cannot carry.
void RequireXmlText(std::string_view text, std::string_view what);

// Throws Exception when name is not a valid XML name.
void RequireXmlName(std::string_view name, std::string_view what);

// The characters XML allows in a document, and in names (first and later characters).
bool IsXmlChar(char32_t c);
bool IsNameStartChar(char32_t c);
bool IsNameChar(char32_t c);

// White space as XML defines it: space, tab, carriage return, line feed.
inline bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether name is "xml:space". Byte by byte: loading and saving ask it of every element and
// attribute, and the usual name differs at its first bytes ("xml:lang" at its fifth).
inline bool IsXmlSpaceName(const char* name) {
    static constexpr char kName[] = "xml:space";
    for (std::size_t i = 0; i < sizeof kName; ++i) {
        if (name[i] != kName[i])
            return false;
    }
    return true;
}

// Whether white space is content in an element, from the value of its xml:space (null when it
// has none) and whether it is content in the parent: "preserve" makes it so, "default" not.
inline bool PreservesSpace(const char* space, bool inherited) {
    if (!space)
        return inherited;
    return std::strcmp(space, "preserve") == 0 || (inherited && std::strcmp(space, "default") != 0);
}

// The length of the well-formed UTF-8 sequence at text[pos], or 0 when none starts there.
// Well-formed as Unicode defines it: no overlong forms, no surrogates, nothing past U+10FFFF,
// which the allowed range of the second byte decides.
inline std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + pos;
    const unsigned lead = bytes[0];
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xE0 && lead < 0xF0) { // first, as most of CJK text is three bytes long
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        length = 2;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (text.size() - pos < length || bytes[1] < low || bytes[1] > high)
        return 0;
    if (length >= 3 && (bytes[2] & 0xC0) != 0x80)
        return 0;
    if (length == 4 && (bytes[3] & 0xC0) != 0x80)
        return 0;
    return length;
}

// Decodes one UTF-8 character at text[pos], advancing pos; nullopt for a malformed sequence,
// pos left as it was. Inline: conversions call it for every character.
inline std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos) {
    std::size_t length = Utf8SequenceLength(text, pos);
    if (length == 0)
        return std::nullopt;
    auto lead = static_cast<unsigned char>(text[pos]);
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    pos += length;
    return code;
}

// Text with its line breaks as a parse reads them: CR LF and a lone CR each a line feed.
std::string LineBreaksAsParsed(std::string_view text);

// "0xFF".
std::string HexByte(unsigned char byte);

// A place in UTF-8 text: lines and columns count from 1, columns in characters, and a line
// feed ends a line.
struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};
// The place right after text, which was read from the place from.
TextPosition PositionAfter(std::string_view text, TextPosition from);

// " at line L, column C" for the place right after prefix, a UTF-8 text.
std::string PositionAfter(std::string_view prefix);

// "U+4E2D".
std::string CodePoint(char32_t c);

} // namespace treskel::xmlchars
