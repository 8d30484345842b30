// SPDX-License-Identifier: MIT
#include "parse/XmlRawCheck.h"

#include "text/XmlChars.h"

#include <string>

namespace treskel {

std::optional<RawProblem> ScanRawXml(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
#if defined(__SSE2__)
        // Sixteen bytes at a time to the next byte that is not plain ASCII (printable, a tab or
        // a line break). Most of a document is plain ASCII.
        bool found = false;
        while (i + 16 <= size) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            if (const int mask = SpecialBytes(block, TabsAndLineBreaks(block))) {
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
