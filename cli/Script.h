// SPDX-License-Identifier: MIT
#pragma once

// Running a script of commands against one document.

#include "Files.h"

#include <ostream>
#include <string>
#include <string_view>

namespace treskel {
class TTreskel;
}

namespace treskel::cli {

// Runs the script's lines in order against the document, so that the context set by "//"
// carries from line to line, noting its edits in edits. Blank lines and lines whose first
// non-blank character is "#" are skipped. Stops at the first line that fails, with a Failure
// whose message starts with "scriptName:LINE: ".
void RunScript(TTreskel& document, std::string_view script, const std::string& scriptName,
               std::ostream& out, EditRecord& edits);

} // namespace treskel::cli
