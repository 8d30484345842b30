#pragma once

// Running a script of commands against one document.

#include <ostream>
#include <string>
#include <string_view>

namespace treskel {
class TTreskel;
}

namespace treskel::cli {

struct ScriptOutcome {
    bool edited = false; // an editing command ran
    std::string before;  // the document as XML text before the first editing command
};

// Runs the script's lines in order against the document, so that the context set by "//"
// carries from line to line. Blank lines and lines whose first non-blank character is "#" are
// skipped. Stops at the first line that fails, with a Failure whose message starts with
// "scriptName:LINE: ".
ScriptOutcome RunScript(TTreskel& document, std::string_view script, const std::string& scriptName,
                        std::ostream& out);

} // namespace treskel::cli
