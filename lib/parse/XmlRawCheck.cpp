#include "parse/XmlRawCheck.h"

#include "text/XmlChars.h"

#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace treskel {

std::optional<RawProblem> ScanRawXml(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
#if defined(__SSE2__)
        // Sixteen bytes at a time to the next byte that is not plain ASCII (printable, a tab or
        // a line break). Most of a document is plain ASCII.
        const __m128i space = _mm_set1_epi8(0x20);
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
            special = _mm_andnot_si128(allowed, special);
            if (int mask = _mm_movemask_epi8(special)) {
                i += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
                found = true;
                break;
            }
            i += 16;
        }
        if (!found) {
            while (i < size && bytes[i] >= 0x20 && bytes[i] < 0x80)
                ++i;
            if (i >= size)
                break;
        }
#endif
        if (std::optional<RawProblem> problem = CheckSpecialBytes(text, i))
            return problem;
    }
    return std::nullopt;
}

std::optional<RawProblem> CheckSpecialBytes(std::string_view text, std::size_t& at) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    if (bytes[at] < 0x80) {
        if (IsSpecialByte(bytes[at]))
            return RawProblem{at, "the character " + std::to_string(bytes[at]) +
                                      " is not allowed in XML"};
        ++at;
        return std::nullopt;
    }
    // A run of characters beyond ASCII (text in another script), checked together.
    do {
        const std::size_t length = xmlchars::Utf8SequenceLength(text, at);
        if (length == 0)
            return RawProblem{at, "the byte " + xmlchars::HexByte(bytes[at]) +
                                      " does not begin a valid UTF-8 character"};
        // U+FFFE and U+FFFF are not characters XML allows.
        if (length == 3 && bytes[at] == 0xEF && bytes[at + 1] == 0xBF && bytes[at + 2] >= 0xBE)
            return RawProblem{at, std::string("the character U+FFF") +
                                      (bytes[at + 2] == 0xBE ? "E" : "F") +
                                      " is not allowed in XML"};
        at += length;
    } while (at < size && bytes[at] >= 0x80);
    return std::nullopt;
}

} // namespace treskel
