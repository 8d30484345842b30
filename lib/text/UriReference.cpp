// SPDX-License-Identifier: MIT
#include "text/UriReference.h"

#include <algorithm>
#include <cstddef>

namespace treskel {
namespace {

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// unreserved / sub-delims / ":" / "@": the characters of a path segment, beside "%XX".
bool IsPathChar(char c) {
    if (IsAlpha(c) || IsDigit(c))
        return true;
    switch (c) {
    case '-':
    case '.':
    case '_':
    case '~': // unreserved
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')': // sub-delims
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
        return true;
    default:
        return false;
    }
}

// Whether text[from, to) holds only the characters allowed there (path characters, "%XX" and
// those of extra).
bool AllAllowed(std::string_view text, std::size_t from, std::size_t to, std::string_view extra) {
    for (std::size_t i = from; i < to; ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= to || !IsHex(text[i + 1]) || !IsHex(text[i + 2]))
                return false;
            i += 2;
        } else if (!IsPathChar(c) && extra.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

} // namespace

bool IsUriReference(std::string_view text) {
    const std::size_t hash = text.find('#');
    const std::size_t end = hash == std::string_view::npos ? text.size() : hash;
    // The fragment: path characters, "/" and "?".
    if (hash != std::string_view::npos && !AllAllowed(text, hash + 1, text.size(), "/?"))
        return false;
    const std::size_t question = text.substr(0, end).find('?');
    const std::size_t pathEnd = question == std::string_view::npos ? end : question;
    if (question != std::string_view::npos && !AllAllowed(text, question + 1, end, "/?"))
        return false;

    // A scheme: letters, digits, "+", "-", "." from a letter, up to the first colon that comes
    // before any "/". Without one, the first segment of a relative path holds no colon.
    std::size_t at = 0;
    const std::size_t firstSlash = text.substr(0, pathEnd).find('/');
    const std::size_t colon = text.substr(0, std::min(firstSlash, pathEnd)).find(':');
    if (colon != std::string_view::npos) {
        if (colon == 0 || !IsAlpha(text[0]))
            return false;
        for (std::size_t i = 1; i < colon; ++i) {
            const char c = text[i];
            if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.')
                return false;
        }
        at = colon + 1;
    }
    // An authority after "//", up to the path: user information, a host (in brackets for an
    // IP literal) and a port.
    if (text.compare(at, 2, "//") == 0) {
        at += 2;
        std::size_t authorityEnd = text.find('/', at);
        if (authorityEnd == std::string_view::npos || authorityEnd > pathEnd)
            authorityEnd = pathEnd;
        const std::size_t open = text.find('[', at);
        if (open != std::string_view::npos && open < authorityEnd) {
            const std::size_t close = text.find(']', open);
            if (close == std::string_view::npos || close >= authorityEnd ||
                !AllAllowed(text, at, open, "") || !AllAllowed(text, open + 1, close, "") ||
                !AllAllowed(text, close + 1, authorityEnd, ""))
                return false;
        } else if (!AllAllowed(text, at, authorityEnd, "")) {
            return false;
        }
        at = authorityEnd;
    }
    return AllAllowed(text, at, pathEnd, "/");
}

} // namespace treskel
