// SPDX-License-Identifier: MIT
#pragma once

// A unified diff of two texts, line by line, as patch(1) reads it.

#include <string>
#include <string_view>

namespace treskel::cli {

// The diff that turns before into after: "--- name" and "+++ name", then hunks with three lines
// of context. A line keeps its bytes as they are (a "\r" before the "\n" included); a last line
// without "\n" is followed by "\ No newline at end of file". Empty when the texts are equal.
std::string UnifiedDiff(std::string_view before, std::string_view after, const std::string& name);

} // namespace treskel::cli
