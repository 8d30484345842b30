#include "Perform.h"

#include "CommandLine.h"
#include "Commands.h"
#include "Files.h"
#include "Script.h"
#include <treskel/Treskel.h>

#include <iostream>

namespace treskel::cli {

void PerformOnDocument(Request& request, std::ostream& out) {
    TTreskel document;
    document.SetRaiseErrors(true);
    LoadDocument(document, request.file);
    const bool edits = InfoOf(request.command).edits;
    EditRecord record;
    if (edits)
        record.BeforeEdit(document);
    Execute(document, request, out);
    if (!edits)
        return;
    // A file edited in place is rewritten only when the edit changed something; a named
    // output always receives the result.
    if (!request.output.empty() || request.file == "-")
        WriteDocument(document, request.output.empty() ? "-" : request.output, out);
    else if (record.Changed(document))
        WriteDocument(document, request.file, out);
}

void PerformRun(Request& request, std::ostream& out) {
    TTreskel document;
    document.SetRaiseErrors(true);
    const std::string destination = request.dryRun            ? std::string("-")
                                    : !request.output.empty() ? request.output
                                                              : request.file;
    std::string script = ReadText(request.script);
    LoadDocument(document, request.file);
    std::ostream& printed = destination == "-" ? std::cerr : out;
    EditRecord record;
    RunScript(document, script, ShownName(request.script), printed, record);
    if (request.dryRun || !request.output.empty() || request.file == "-" ||
        record.Changed(document))
        WriteDocument(document, destination, out);
}

} // namespace treskel::cli
