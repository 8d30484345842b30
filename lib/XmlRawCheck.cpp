#include "XmlRawCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace treskel {
namespace {

bool IsXmlChar(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether text[at] ("&") starts "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" or a character
// reference to a character XML allows.
bool IsKnownReference(std::string_view text, std::size_t at) {
    std::string_view rest = text.substr(at + 1);
    for (std::string_view name : {"amp;", "lt;", "gt;", "quot;", "apos;"}) {
        if (rest.substr(0, name.size()) == name)
            return true;
    }
    if (rest.empty() || rest.front() != '#')
        return false;
    rest.remove_prefix(1);
    const bool hex = !rest.empty() && rest.front() == 'x';
    if (hex)
        rest.remove_prefix(1);
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (; digits < rest.size() && rest[digits] != ';'; ++digits) {
        char c = rest[digits];
        std::uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return false;
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x10FFFF)
            return false;
    }
    return digits > 0 && digits < rest.size() && IsXmlChar(value);
}

// The end (one past) of a construct whose content is not read for references, starting at
// at, or at itself when none starts there.
std::size_t SkipUnread(std::string_view text, std::size_t at) {
    auto skipTo = [&](std::size_t from, std::string_view terminator) {
        std::size_t end = text.find(terminator, from);
        return end == std::string_view::npos ? text.size() : end + terminator.size();
    };
    std::string_view rest = text.substr(at);
    if (rest.substr(0, 4) == "<!--")
        return skipTo(at + 4, "-->");
    if (rest.substr(0, 9) == "<![CDATA[")
        return skipTo(at + 9, "]]>");
    if (rest.substr(0, 2) == "<?")
        return skipTo(at + 2, "?>");
    if (rest.substr(0, 9) == "<!DOCTYPE") {
        // The internal subset may hold quoted text, comments and instructions with ">" in them.
        int depth = 0;
        for (std::size_t i = at + 9; i < text.size(); ++i) {
            char c = text[i];
            if (c == '"' || c == '\'') {
                std::size_t close = text.find(c, i + 1);
                i = close == std::string_view::npos ? text.size() : close;
            } else if (c == '<' && (text.substr(i, 4) == "<!--" || text.substr(i, 2) == "<?")) {
                i = SkipUnread(text, i) - 1;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']') {
                --depth;
            } else if (c == '>' && depth <= 0) {
                return i + 1;
            }
        }
        return text.size();
    }
    return at;
}

} // namespace

RawScan ScanRawXml(std::string_view text) {
    RawScan scan;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = bytes[i];
        if (c >= 0x20 && c != '&')
            continue;
        if (c == '&') {
            if (!IsKnownReference(text, i))
                scan.suspectReferences.push_back(i);
        } else if (c != '\t' && c != '\n' && c != '\r' && !scan.forbidden) {
            scan.forbidden =
                RawProblem{i, "the character " + std::to_string(c) + " is not allowed in XML"};
        }
    }
    return scan;
}

std::string_view ReferenceName(std::string_view text, std::size_t at) {
    std::size_t end = text.find_first_of("; \t\r\n<&\"'", at + 1);
    if (end == std::string_view::npos || text[end] != ';' || end == at + 1)
        return {};
    return text.substr(at + 1, end - at - 1);
}

std::vector<ReadReference> ReadReferences(std::string_view text,
                                          const std::vector<std::size_t>& suspects) {
    std::vector<ReadReference> read;
    std::size_t next = 0; // the next suspect to place
    std::size_t i = 0;
    while (i < text.size() && next < suspects.size()) {
        std::size_t tag = text.find('<', i);
        std::size_t end = tag == std::string_view::npos ? text.size() : SkipUnread(text, tag);
        bool inTag = false;
        if (tag != std::string_view::npos && end == tag) {
            // A tag: up to its ">", quoted attribute values included.
            end = tag + 1;
            for (char quote = 0; end < text.size(); ++end) {
                char c = text[end];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            end = std::min(end + 1, text.size());
            inTag = true;
        }
        // Text up to the markup is read; so are attribute values in a tag; the content of
        // comments, CDATA sections, instructions and the document type is not.
        for (; next < suspects.size() && suspects[next] < end; ++next) {
            if (tag == std::string_view::npos || suspects[next] < tag)
                read.push_back({suspects[next], false});
            else if (inTag)
                read.push_back({suspects[next], true});
        }
        i = end;
    }
    return read;
}

} // namespace treskel
