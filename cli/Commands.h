#pragma once

// The commands, run against a loaded document.

#include <ostream>

namespace treskel {
class TTreskel;
}

namespace treskel::cli {

struct Request;

// Runs one prepared request (any command but run) against the document, which has RaiseErrors
// on, printing what the command prints to out. Loads and saves nothing. A Failure with the
// command's exit status when a path does not resolve or the document refuses an edit; a
// reading command prints nothing then.
void Execute(TTreskel& document, const Request& request, std::ostream& out);

} // namespace treskel::cli
