// SPDX-License-Identifier: MIT
#include "Script.h"

#include "CommandLine.h"
#include "Commands.h"
#include "Failure.h"
#include "ShellWords.h"
#include <treskel/Treskel.h>

namespace treskel::cli {

// Peels one line at a time off the front of script, splits it into words, parses them into a fresh
// request and executes that on the shared document.
void RunScript(TTreskel& document, std::string_view script, const std::string& scriptName,
               std::ostream& out, EditRecord& edits) {
    std::size_t lineNumber = 0;
    while (!script.empty()) {
        auto end = script.find('\n');
        std::string_view line = script.substr(0, end);
        // Without a final newline the rest is taken whole: npos + 1 wraps to 0, which would remove
        // nothing and loop forever.
        script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
        // Counted before the skips below, so blank and comment lines still count towards the
        // reported number.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        auto first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        try {
            auto words = SplitWords(line);
            Request request = ParseScriptLine(words);
            // Called before Execute, while the document is still as the earlier lines left it.
            if (InfoOf(request.command).edits)
                edits.BeforeEdit(document);
            Execute(document, request, out);
        } catch (const Failure& failure) {
            throw Failure(failure.Status(),
                          scriptName + ":" + std::to_string(lineNumber) + ": " + failure.what());
        }
    }
}

} // namespace treskel::cli
