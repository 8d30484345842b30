// SPDX-License-Identifier: MIT
#pragma once

// Splitting a script line into words.

#include <string>
#include <string_view>
#include <vector>

namespace treskel::cli {

// Splits a line into words with the quoting of a POSIX shell, and with nothing else of a shell:
// no variables, command substitution, globbing, tilde or comments, so "$", "`", "*" and "~" are
// ordinary characters and nothing on the line is ever run.
//   - Blanks (space, tab) separate words.
//   - '...' keeps everything between the quotes as it stands.
//   - "..." keeps everything too, except that a backslash before ", \, $ or ` stands for that
//     character.
//   - Outside quotes a backslash stands for the character after it.
//   - Quoted and unquoted pieces without blanks between them make one word; "" is an empty word.
// An unterminated quote or a backslash at the end of the line is a Failure (usage).
std::vector<std::string> SplitWords(std::string_view line);

} // namespace treskel::cli
