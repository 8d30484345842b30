#pragma once

// Character rules of XML 1.0 on UTF-8 text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace treskel::xmlchars {

// Throws Exception when text is not valid UTF-8 or holds a character XML cannot carry.
void RequireXmlText(std::string_view text, std::string_view what);

// Throws Exception when name is not a valid XML name.
void RequireXmlName(std::string_view name, std::string_view what);

// Decodes one UTF-8 character at text[pos], advancing pos; nullopt for a malformed sequence
// (overlong forms, surrogates and code points above U+10FFFF included), pos left as it was.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos);

// The offset of the first byte that does not begin a well-formed UTF-8 character, or npos when
// the whole text is UTF-8.
std::size_t FindInvalidUtf8(std::string_view text);

// " at line L, column C" for the place right after prefix, a UTF-8 text: lines and columns
// count from 1, columns in characters.
std::string PositionAfter(std::string_view prefix);

// "U+4E2D".
std::string CodePoint(char32_t c);

} // namespace treskel::xmlchars
