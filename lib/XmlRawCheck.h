#pragma once

// Checks on XML text that the parser does not make itself.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace treskel {

struct RawProblem {
    std::size_t offset;
    std::string reason;
};

// The first character XML forbids (a control character; the parser would stop at a NUL), and
// the offsets of every "&" that does not start a predefined entity or a valid character
// reference. Such an "&" is an error unless it stands where references are not read (comments,
// CDATA sections, processing instructions, the document type): see UnreadReference.
struct RawScan {
    std::optional<RawProblem> forbidden;
    std::vector<std::size_t> suspectReferences;
};
RawScan ScanRawXml(std::string_view text);

// Of the suspect references of a well-formed text, the first that is read as a reference:
// references to entities other than the five predefined ones are not expanded, and kept as text
// they would be saved as different text.
std::optional<RawProblem> UnreadReference(std::string_view text,
                                          const std::vector<std::size_t>& suspects);

} // namespace treskel
