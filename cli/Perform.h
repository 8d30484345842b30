// SPDX-License-Identifier: MIT
#pragma once

// How a command runs from the command line: what it loads, runs and writes, on one file or on
// each file of a pattern.

#include "Failure.h"

#include <ostream>

namespace treskel::cli {

struct Request;

// Loads the file, runs the command against it and, for a command that edits, writes the
// result: to the output it names (-o, or standard output when the document came from there),
// or back to the file, only when the document changed. With --diff it writes nothing and
// prints the diff of the change instead: kWouldChange when there is one.
ExitStatus PerformOnDocument(Request& request, std::ostream& out);

// Runs a script against the document, then writes the result where it belongs, as above; with
// --dry-run to standard output. When the result or a diff goes to standard output, what the
// script's lines print goes to standard error, so that standard output holds it alone.
ExitStatus PerformRun(Request& request, std::ostream& out);

// Writes a new document holding the declaration and the root element the request names; a
// Failure (file) when the file exists (unless --force) or is a directory.
ExitStatus PerformNew(Request& request, std::ostream& out);

// Runs the parsed request: on its file, or with --each on every file its pattern matches, each
// loaded, edited and saved on its own. A file that fails is named on standard error and the
// others still run. The exit status is the worst of theirs: the highest status of a failure,
// else kWouldChange when a diff showed a change, else kSuccess.
ExitStatus Perform(Request& request, std::ostream& out);

} // namespace treskel::cli
