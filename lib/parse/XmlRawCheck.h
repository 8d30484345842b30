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

} // namespace treskel
