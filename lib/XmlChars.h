#pragma once

// Character rules of XML 1.0 on UTF-8 text.

#include <string_view>

namespace treskel::xmlchars {

// Throws Exception when text is not valid UTF-8 or holds a character XML cannot carry.
void RequireXmlText(std::string_view text, std::string_view what);

// Throws Exception when name is not a valid XML name.
void RequireXmlName(std::string_view name, std::string_view what);

} // namespace treskel::xmlchars
