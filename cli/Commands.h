// SPDX-License-Identifier: MIT
#pragma once

// The commands, each run against a loaded document.

#include <ostream>

namespace treskel {
class TTreskel;
}

namespace treskel::cli {

struct Request;

// Each runs one prepared request against the document, which has RaiseErrors on, printing what
// the command prints to out. They load and save nothing. A Failure with the command's exit
// status when a path does not resolve or the document refuses an edit; a reading command
// prints nothing then.
void ExecuteGet(TTreskel& document, const Request& request, std::ostream& out);
void ExecuteSet(TTreskel& document, const Request& request, std::ostream& out);
void ExecuteLs(TTreskel& document, const Request& request, std::ostream& out);
void ExecuteTree(TTreskel& document, const Request& request, std::ostream& out);
void ExecuteXml(TTreskel& document, const Request& request, std::ostream& out);
void ExecuteRm(TTreskel& document, const Request& request, std::ostream& out);
void ExecuteEmpty(TTreskel& document, const Request& request, std::ostream& out);
void ExecutePaste(TTreskel& document, const Request& request, std::ostream& out);
void ExecutePath(TTreskel& document, const Request& request, std::ostream& out);
void ExecuteInsert(TTreskel& document, const Request& request, std::ostream& out);
void ExecuteRename(TTreskel& document, const Request& request, std::ostream& out);
void ExecuteMv(TTreskel& document, const Request& request, std::ostream& out);
void ExecuteCp(TTreskel& document, const Request& request, std::ostream& out);
// Makes the document a new one: the default declaration and the root element request.name.
void ExecuteNew(TTreskel& document, const Request& request, std::ostream& out);

// Runs a request of any command that may stand on a script line, as the table says.
void Execute(TTreskel& document, const Request& request, std::ostream& out);

} // namespace treskel::cli
