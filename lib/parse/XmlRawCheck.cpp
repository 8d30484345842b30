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
        // Text in another script sixteen bytes at a time, byte by byte where that stops short.
        // A NUL stops it as any byte below 0x20 does.
        if (const std::size_t past = SkipAllowedBlocks<'\0', '\0', '\0', '\0'>(text, i);
            past != i) {
            i = past;
            continue;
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

#if defined(__SSE2__)
namespace {

// A byte in every lane of a block.
__m128i Bytes(unsigned char byte) {
    return _mm_set1_epi8(static_cast<char>(byte));
}

// For sixteen bytes, of those from 0x80 up (high, their top bits), a bit for each from the byte
// from (itself from 0x80 up) up: adding 0x80 - from sets the top bit of exactly those.
int AtLeast(__m128i block, unsigned char from, int high) {
    return high &
           _mm_movemask_epi8(_mm_add_epi8(block, Bytes(static_cast<unsigned char>(0x80 - from))));
}

// For sixteen bytes, of which high marks those from 0x80 up: a bit for each fault that only some
// sequences show, and in four the leads of four-byte sequences (from 0xF0 up). Out of line: the
// bytes it looks at are rare, and the common way through keeps fewer registers.
[[gnu::noinline]] int RareFaults(__m128i block, int high, int& four) {
    auto equal = [&](unsigned char byte) {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(block, Bytes(byte)));
    };
    four = AtLeast(block, 0xF0, high);
    const int fromA0 = AtLeast(block, 0xA0, high);
    const int from90 = AtLeast(block, 0x90, high);
    // Bytes no sequence holds.
    int faults = equal(0xC0) | equal(0xC1) | AtLeast(block, 0xF5, high);
    // The second byte: from 0xA0 after 0xE0 (else overlong), below 0xA0 after 0xED (else a
    // surrogate), from 0x90 after 0xF0 (else overlong), below 0x90 after 0xF4 (else above
    // U+10FFFF). That it is a continuation byte at all is checked by the caller.
    faults |= (equal(0xE0) << 1) & ~fromA0;
    faults |= (equal(0xED) << 1) & fromA0;
    faults |= (equal(0xF0) << 1) & ~from90;
    faults |= (equal(0xF4) << 1) & from90;
    // EF BF BE and EF BF BF: U+FFFE and U+FFFF.
    faults |= (equal(0xEF) << 2) & (equal(0xBF) << 1) & AtLeast(block, 0xBE, high);
    return faults;
}

// Of sixteen bytes from where a character starts, of which high marks those from 0x80 up: how
// many of the first limit (0 to 16) hold whole characters that are allowed (the bytes below
// 0x80 are left to the caller), cut before a sequence that runs past limit; 0 when they hold a
// fault.
//
// Each byte from 0xC0 up leads a sequence: from 0xE0 up of three bytes or more, from 0xF0 up of
// four. The continuation bytes (0x80 to 0xBF) must stand exactly where the leads want them. The
// bytes that only some sequences allow (0xC0 and 0xC1 never; 0xE0, 0xED, 0xF0 and 0xF4 with a
// narrower second byte; 0xEF for U+FFFE and U+FFFF; nothing above 0xF4) are left to RareFaults,
// asked when a block holds one.
[[gnu::always_inline]] inline int AllowedPrefix(__m128i block, int high, int limit) {
    const int lead = AtLeast(block, 0xC0, high);
    const int three = AtLeast(block, 0xE0, high);
    const __m128i rare =
        _mm_or_si128(_mm_add_epi8(block, Bytes(0x80 - 0xED)),
                     _mm_or_si128(_mm_cmpeq_epi8(block, Bytes(0xE0)),
                                  _mm_cmpeq_epi8(_mm_and_si128(block, Bytes(0xFE)), Bytes(0xC0))));
    int four = 0;
    int faults = 0;
    if ((high & _mm_movemask_epi8(rare)) != 0)
        faults = RareFaults(block, high, four);
    // Where continuation bytes must stand; bits from 16 up stand past the block.
    const int wanted = (lead << 1) | (three << 2) | (four << 3);
    int cut = limit;
    if ((wanted >> cut) & 1) {
        // A sequence runs past the limit: cut before its lead, which stands in the three bytes
        // before it. When a continuation byte is wanted there too, sequences overlap: a fault.
        cut = 31 - __builtin_clz(static_cast<unsigned>(lead & ((1 << cut) - 1)));
        if ((wanted >> cut) & 1)
            return 0;
    }
    if (((faults | (wanted ^ (high & ~lead))) & ((1 << cut) - 1)) != 0)
        return 0;
    return cut;
}

} // namespace

template <char kStop1, char kStop2, char kStop3, char kStop4>
std::size_t SkipAllowedBlocks(std::string_view text, std::size_t at) {
    const char* data = text.data();
    const std::size_t size = text.size();
    while (size - at >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const int stop = _mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(kStop1)),
                                                   _mm_cmpeq_epi8(block, _mm_set1_epi8(kStop2))),
                                      _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(kStop3)),
                                                   _mm_cmpeq_epi8(block, _mm_set1_epi8(kStop4)))),
                         _mm_cmpeq_epi8(_mm_min_epu8(block, Bytes(0x1F)), block)));
        const int stopAt = stop != 0 ? __builtin_ctz(static_cast<unsigned>(stop)) : 16;
        int passed = stopAt;
        if (const int high = _mm_movemask_epi8(block)) {
            passed = AllowedPrefix(block, high, stopAt);
            if (passed == 0)
                return at;
        }
        at += static_cast<std::size_t>(passed);
        if (stop != 0 && passed == stopAt)
            return at;
    }
    return at;
}

template std::size_t SkipAllowedBlocks<'<', '&', ']', ']'>(std::string_view, std::size_t);
template std::size_t SkipAllowedBlocks<'"', '\'', '<', '&'>(std::string_view, std::size_t);
template std::size_t SkipAllowedBlocks<'\0', '\0', '\0', '\0'>(std::string_view, std::size_t);
#endif

} // namespace treskel
