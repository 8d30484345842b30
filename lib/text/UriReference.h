// SPDX-License-Identifier: MIT
#pragma once

// Whether a text is a URI reference by the generic syntax of RFC 3986: what a namespace name
// must be.

#include <string_view>

namespace treskel {

// True for an absolute URI ("urn:x", "http://h/p?q#f") or a relative reference ("a/b", "#f",
// ""). False for what the syntax does not allow: white space, characters beyond ASCII and
// others it never allows ("<", "{", "\"), a "%" not followed by two hexadecimal digits, a second
// "#", "[" or "]" outside the authority, and a colon in the first segment of a relative path,
// where a scheme cannot start (so "1a:b" and "::" are refused).
bool IsUriReference(std::string_view text);

} // namespace treskel
