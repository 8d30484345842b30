#pragma once

// How a command runs from the command line: what it loads, runs and writes.

#include <ostream>

namespace treskel::cli {

struct Request;

// Loads the file, runs the command against it and, for a command that edits, writes the
// result: to the output it names (-o, or standard output when the document came from there),
// or back to the file, only when the document changed.
void PerformOnDocument(Request& request, std::ostream& out);

// Runs a script against the document, then writes the result where it belongs, as above; with
// --dry-run to standard output. When the result goes to standard output, what the script's
// lines print goes to standard error, so that standard output holds the document alone.
void PerformRun(Request& request, std::ostream& out);

} // namespace treskel::cli
