// SPDX-License-Identifier: MIT
#pragma once

// Checks on XML text that the parser does not make itself.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace treskel {

struct RawProblem {
    std::size_t offset;
    std::string reason;
};

// The first byte that does not begin a valid UTF-8 character, or the first character XML
// forbids (a control character: the parser would stop at a NUL; U+FFFE, U+FFFF).
std::optional<RawProblem> ScanRawXml(std::string_view text);

// Whether a byte is one that ScanRawXml looks at closer: a byte from 0x80 up, or a control
// character other than a tab or a line break. Every other byte is plain ASCII, always allowed.
inline bool IsSpecialByte(unsigned char c) {
    return c >= 0x80 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r');
}

#if defined(__SSE2__)
// For sixteen bytes, a bit for each tab, line feed and carriage return.
inline int TabsAndLineBreaks(__m128i block) {
    return _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\t')),
                     _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n')),
                                  _mm_cmpeq_epi8(block, _mm_set1_epi8('\r')))));
}

// For sixteen bytes, a bit for each special byte (see IsSpecialByte), given the bits
// TabsAndLineBreaks gives for them: the bytes from 0x80 up (their top bit), and those up to 0x1F
// (compared unsigned) that are not white space.
inline int SpecialBytes(__m128i block, int tabsAndLineBreaks) {
    const int low =
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(0x1F)), block));
    return _mm_movemask_epi8(block) | (low & ~tabsAndLineBreaks);
}
#endif

// At a special byte: checks the characters from at up to the next plain ASCII byte (a run of
// characters beyond ASCII, or the one control character) as ScanRawXml does, and moves at past
// them. A scan that reads the text anyway checks it this way where it meets such a byte.
std::optional<RawProblem> CheckSpecialBytes(std::string_view text, std::size_t& at);

#if defined(__SSE2__)
// Sixteen bytes at a time from at, where a character starts, as far as the characters are
// allowed (as ScanRawXml checks them): up to the first of the four stop bytes (ASCII bytes, the
// same one more than once when fewer are wanted) or byte below 0x20 (a tab or line break, which
// the caller may want to note, or a control character, a fault), or to where a block holds a
// fault or fewer than sixteen bytes are left. Where it stops a character starts, and every
// character before it is allowed. When the first block holds a fault it gives at itself, and
// the caller checks from there with CheckSpecialBytes, which finds the fault and words it.
// Text in another script goes this way: CheckSpecialBytes would decode it character by
// character, and stop at every space.
template <char kStop1, char kStop2, char kStop3, char kStop4>
std::size_t SkipAllowedBlocks(std::string_view text, std::size_t at);
extern template std::size_t SkipAllowedBlocks<'<', '&', ']', ']'>(std::string_view, std::size_t);
extern template std::size_t SkipAllowedBlocks<'"', '\'', '<', '&'>(std::string_view, std::size_t);
extern template std::size_t SkipAllowedBlocks<'\0', '\0', '\0', '\0'>(std::string_view,
                                                                      std::size_t);
#endif

} // namespace treskel
