#include "XmlRawCheck.h"

#include "XmlChars.h"
#include "XmlDomImpl.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

} // namespace

RawScan ScanRawXml(std::string_view text) {
    RawScan scan;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    auto forbid = [&](std::size_t at, std::string reason) {
        scan.forbidden = RawProblem{at, std::move(reason)};
    };
    while (i < size && !scan.forbidden) {
#if defined(__SSE2__)
        // Sixteen bytes at a time to the next byte that is not plain ASCII (printable, a tab or
        // a line break) or is "&". Most of a document is plain ASCII.
        const __m128i space = _mm_set1_epi8(0x20);
        const __m128i ampersand = _mm_set1_epi8('&');
        const __m128i tab = _mm_set1_epi8('\t');
        const __m128i lineFeed = _mm_set1_epi8('\n');
        const __m128i carriageReturn = _mm_set1_epi8('\r');
        bool found = false;
        while (i + 16 <= size) {
            __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            // Signed: bytes from 0x80 up (the non-ASCII ones) compare below 0x20 as well.
            __m128i special = _mm_cmplt_epi8(block, space);
            __m128i allowed = _mm_or_si128(_mm_cmpeq_epi8(block, tab),
                                           _mm_or_si128(_mm_cmpeq_epi8(block, lineFeed),
                                                        _mm_cmpeq_epi8(block, carriageReturn)));
            special =
                _mm_or_si128(_mm_andnot_si128(allowed, special), _mm_cmpeq_epi8(block, ampersand));
            if (int mask = _mm_movemask_epi8(special)) {
                i += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
                found = true;
                break;
            }
            i += 16;
        }
        if (!found) {
            while (i < size && bytes[i] >= 0x20 && bytes[i] < 0x80 && bytes[i] != '&')
                ++i;
            if (i >= size)
                break;
        }
#endif
        const unsigned char c = bytes[i];
        if (c >= 0x80) {
            // A run of characters beyond ASCII (text in another script), checked together.
            do {
                std::size_t length = xmlchars::Utf8SequenceLength(text, i);
                if (length == 0) {
                    forbid(i, "the byte " + xmlchars::HexByte(bytes[i]) +
                                  " does not begin a valid UTF-8 character");
                    return scan;
                }
                // U+FFFE and U+FFFF are not characters XML allows.
                if (length == 3 && bytes[i] == 0xEF && bytes[i + 1] == 0xBF &&
                    bytes[i + 2] >= 0xBE) {
                    forbid(i, std::string("the character U+FFF") +
                                  (bytes[i + 2] == 0xBE ? "E" : "F") + " is not allowed in XML");
                    return scan;
                }
                i += length;
            } while (i < size && bytes[i] >= 0x80);
            continue;
        }
        if (c == '&') {
            if (!IsKnownReference(text, i))
                scan.suspectReferences.push_back(i);
        } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            forbid(i, "the character " + std::to_string(c) + " is not allowed in XML");
        }
        ++i;
    }
    return scan;
}

std::string_view ReferenceName(std::string_view text, std::size_t at) {
    std::size_t end = text.find_first_of("; \t\r\n<&\"'", at + 1);
    if (end == std::string_view::npos || text[end] != ';' || end == at + 1)
        return {};
    return text.substr(at + 1, end - at - 1);
}

namespace {

// A stretch of the parsed text: an attribute value, where references are read, or the inside
// of a comment, CDATA section, instruction or the document type, where they are not.
struct Span {
    std::size_t begin;
    std::size_t end;
    bool attributeValue;
};

// The spans of a parsed document, in the order they stand in the text. Found from where the
// parser put things, so that they are the parser's own reading of the text.
std::vector<Span> SpansOf(const pugi::xml_document& parsed, std::string_view text) {
    std::vector<Span> spans;
    const char* base = nullptr; // the parser's copy of the text
    auto from = [&](std::size_t start, std::string_view terminator, bool attribute) {
        std::size_t end = text.find(terminator, start);
        spans.push_back({start, end == std::string_view::npos ? text.size() : end, attribute});
    };
    ForEachNodeBelow(parsed, [&](pugi::xml_node node) {
        const std::ptrdiff_t at = node.offset_debug();
        switch (node.type()) {
        case pugi::node_element:
        case pugi::node_declaration: // the parser reads its pseudo-attributes as attributes
            if (!base && at >= 0)
                base = node.name() - at;
            for (pugi::xml_attribute a = node.first_attribute(); a && base;
                 a = a.next_attribute()) {
                const std::ptrdiff_t start = a.value() - base;
                if (start > 0 && static_cast<std::size_t>(start) <= text.size() &&
                    (text[start - 1] == '"' || text[start - 1] == '\''))
                    from(static_cast<std::size_t>(start), std::string_view(&text[start - 1], 1),
                         true);
            }
            break;
        case pugi::node_comment:
            if (at >= 0)
                from(static_cast<std::size_t>(at), "-->", false);
            break;
        case pugi::node_pi:
            if (at >= 0)
                from(static_cast<std::size_t>(at), "?>", false);
            break;
        case pugi::node_cdata:
            if (at >= 0)
                from(static_cast<std::size_t>(at), "]]>", false);
            break;
        case pugi::node_doctype:
            // The parser ends the document type's text where its ">" stood.
            if (at >= 0)
                spans.push_back({static_cast<std::size_t>(at),
                                 static_cast<std::size_t>(at) + std::strlen(node.value()), false});
            break;
        default:
            break;
        }
    });
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    return spans;
}

} // namespace

std::vector<ReadReference> ReadReferences(std::string_view text,
                                          const std::vector<std::size_t>& suspects,
                                          const pugi::xml_document& parsed) {
    std::vector<ReadReference> read;
    if (suspects.empty())
        return read;
    const std::vector<Span> spans = SpansOf(parsed, text);
    std::size_t span = 0;
    for (std::size_t suspect : suspects) {
        while (span < spans.size() && spans[span].end <= suspect)
            ++span;
        if (span < spans.size() && spans[span].begin <= suspect) {
            if (spans[span].attributeValue)
                read.push_back({suspect, true});
        } else {
            read.push_back({suspect, false}); // in text
        }
    }
    return read;
}

} // namespace treskel
