// SPDX-License-Identifier: MIT
#include "Perform.h"

#include "CommandLine.h"
#include "Commands.h"
#include "Files.h"
#include "Output.h"
#include "Script.h"
#include "UnifiedDiff.h"
#include <treskel/Treskel.h>

#include <filesystem>
#include <glob.h>
#include <iostream>
#include <sstream>
#include <vector>

namespace treskel::cli {
namespace {

// The text a --diff compares with: the document as loaded, which saves as the file reads.
std::string TextBeforeDiff(TTreskel& document, const Request& request) {
    return request.diff ? document.Document().SaveToXML() : std::string();
}

// Writes the edited document where the request says, or with --diff prints what the edit would
// change instead. A file edited in place is rewritten only when the edit changed something; a
// named output (and standard output for a document from standard input) always receives it.
ExitStatus Finish(TTreskel& document, const Request& request, const EditRecord& record,
                  const std::string& before, const std::string& destination, bool always,
                  std::ostream& out) {
    if (request.diff) {
        if (!record.Changed(document))
            return kSuccess;
        CheckWritable(document); // what a save would refuse is not shown as a change
        out << UnifiedDiff(before, document.Document().SaveToXML(), request.file);
        return kWouldChange;
    }
    if (always || record.Changed(document))
        WriteDocument(document, destination, out);
    return kSuccess;
}

// The files a --each pattern matches, in the order glob(3) sorts them.
std::vector<std::string> MatchingFiles(const std::string& pattern) {
    glob_t found{};
    const int result = ::glob(pattern.c_str(), 0, nullptr, &found);
    std::vector<std::string> files;
    if (result == 0)
        files.assign(found.gl_pathv, found.gl_pathv + found.gl_pathc);
    ::globfree(&found);
    if (result == GLOB_NOMATCH)
        throw Failure(kFileError, "no file matches \"" + OneLine(pattern) + "\"");
    if (result != 0)
        throw Failure(kFileError, "cannot expand \"" + OneLine(pattern) + "\"");
    for (std::string& file : files)
        if (file == "-")
            file = "./-"; // a file of that name, not standard input
    return files;
}

// A failure's status outranks a change that --diff shows, which outranks success; among
// failures the higher status is the worse.
ExitStatus Worse(ExitStatus a, ExitStatus b) {
    auto rank = [](ExitStatus status) {
        return status == kSuccess ? 0 : status == kWouldChange ? 1 : 2 + static_cast<int>(status);
    };
    return rank(a) >= rank(b) ? a : b;
}

// Runs the command on the request's file; a failure is reported on standard error, naming the
// file.
ExitStatus PerformOnFile(Request& request, std::ostream& out) {
    try {
        return InfoOf(request.command).perform(request, out);
    } catch (const Failure& failure) {
        out.flush();
        PrintError(ShownName(request.file) + ": " + failure.what());
        return failure.Status();
    } catch (const std::exception& error) {
        out.flush();
        PrintError(ShownName(request.file) + ": " + Describe(error));
        return StatusOf(error);
    }
}

} // namespace

ExitStatus PerformOnDocument(Request& request, std::ostream& out) {
    TTreskel document;
    document.SetRaiseErrors(true);
    LoadDocument(document, request.file);
    if (!InfoOf(request.command).edits) {
        Execute(document, request, out);
        return kSuccess;
    }
    const std::string before = TextBeforeDiff(document, request);
    EditRecord record;
    record.BeforeEdit(document);
    Execute(document, request, out);
    const std::string destination = !request.output.empty() ? request.output : request.file;
    return Finish(document, request, record, before, destination,
                  !request.output.empty() || request.file == "-", out);
}

ExitStatus PerformRun(Request& request, std::ostream& out) {
    TTreskel document;
    document.SetRaiseErrors(true);
    const std::string destination = request.dryRun            ? std::string("-")
                                    : !request.output.empty() ? request.output
                                                              : request.file;
    const std::string script = request.scriptText ? *request.scriptText : ReadText(request.script);
    LoadDocument(document, request.file);
    const std::string before = TextBeforeDiff(document, request);
    // Standard output holds the document or the diff alone; what the lines print goes aside.
    std::ostream& printed = destination == "-" || request.diff ? std::cerr : out;
    EditRecord record;
    if (!request.each) {
        RunScript(document, script, ShownName(request.script), printed, record);
    } else {
        // Over several files, each line the script prints is marked with its file, as grep
        // marks its matches; a failing line's file still shows what came before it.
        std::ostringstream lines;
        auto show = [&] {
            std::istringstream text(lines.str());
            for (std::string line; std::getline(text, line);)
                printed << request.file << ':' << line << '\n';
        };
        try {
            RunScript(document, script, ShownName(request.script), lines, record);
        } catch (...) {
            show();
            throw;
        }
        show();
    }
    return Finish(document, request, record, before, destination,
                  request.dryRun || !request.output.empty() || request.file == "-", out);
}

ExitStatus PerformNew(Request& request, std::ostream& out) {
    if (request.file != "-") {
        namespace fs = std::filesystem;
        std::error_code ignored;
        if (fs::is_directory(request.file, ignored))
            throw Failure(kFileError, "is a directory; nothing was written");
        if (fs::exists(fs::symlink_status(request.file, ignored)) && !request.force)
            throw Failure(kFileError, "exists already; nothing was written (--force replaces it)");
    }
    TTreskel document;
    document.SetRaiseErrors(true);
    ExecuteNew(document, request, out);
    WriteDocument(document, request.file, out);
    return kSuccess;
}

ExitStatus Perform(Request& request, std::ostream& out) {
    if (!request.each)
        return PerformOnFile(request, out);
    std::vector<std::string> files;
    try {
        files = MatchingFiles(request.file);
        if (request.command == Command::Run && !request.scriptText)
            request.scriptText = ReadText(request.script);
    } catch (const Failure& failure) {
        PrintError(failure.what());
        return failure.Status();
    }
    ExitStatus status = kSuccess;
    for (const std::string& file : files) {
        Request one = request;
        one.file = file;
        status = Worse(status, PerformOnFile(one, out));
    }
    return status;
}

} // namespace treskel::cli
