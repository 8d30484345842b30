#include "parse/XmlRawCheck.h"

#include "text/XmlChars.h"

#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace treskel {

std::optional<RawProblem> ScanRawXml(std::string_view text) {
    std::optional<RawProblem> forbidden;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    auto forbid = [&](std::size_t at, std::string reason) {
        forbidden = RawProblem{at, std::move(reason)};
    };
    while (i < size && !forbidden) {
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
        const unsigned char c = bytes[i];
        if (c >= 0x80) {
            // A run of characters beyond ASCII (text in another script), checked together.
            do {
                std::size_t length = xmlchars::Utf8SequenceLength(text, i);
                if (length == 0) {
                    forbid(i, "the byte " + xmlchars::HexByte(bytes[i]) +
                                  " does not begin a valid UTF-8 character");
                    return forbidden;
                }
                // U+FFFE and U+FFFF are not characters XML allows.
                if (length == 3 && bytes[i] == 0xEF && bytes[i + 1] == 0xBF &&
                    bytes[i + 2] >= 0xBE) {
                    forbid(i, std::string("the character U+FFF") +
                                  (bytes[i + 2] == 0xBE ? "E" : "F") + " is not allowed in XML");
                    return forbidden;
                }
                i += length;
            } while (i < size && bytes[i] >= 0x80);
            continue;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            forbid(i, "the character " + std::to_string(c) + " is not allowed in XML");
        }
        ++i;
    }
    return forbidden;
}

} // namespace treskel
