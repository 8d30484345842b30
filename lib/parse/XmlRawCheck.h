#pragma once

// Checks on XML text that the parser does not make itself.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// At a special byte: checks the characters from at up to the next plain ASCII byte (a run of
// characters beyond ASCII, or the one control character) as ScanRawXml does, and moves at past
// them. A scan that reads the text anyway checks it this way where it meets such a byte.
std::optional<RawProblem> CheckSpecialBytes(std::string_view text, std::size_t& at);

} // namespace treskel
