// treskel: read, write and edit XML files by path from the command line.

#include "CommandLine.h"
#include "Commands.h"
#include "Failure.h"
#include "Files.h"
#include "Output.h"
#include "Script.h"
#include <treskel/Treskel.h>

#include <CLI/CLI.hpp>

#include <iostream>

namespace treskel::cli {
namespace {

// Runs a run request: the script against the document, then the result written where it
// belongs. In place, the file is saved only when the document changed; a named output (-o,
// or standard output when the document came from there) always receives the result. When the
// result goes to standard output, what the script's lines print goes to standard error, so
// that standard output holds the document alone.
void PerformRun(TTreskel& document, const Request& request, std::ostream& out) {
    const std::string destination = request.dryRun            ? std::string("-")
                                    : !request.output.empty() ? request.output
                                                              : request.file;
    std::string script = ReadText(request.script);
    LoadDocument(document, request.file);
    std::ostream& printed = destination == "-" ? std::cerr : out;
    EditRecord edits;
    RunScript(document, script, ShownName(request.script), printed, edits);
    if (request.dryRun || !request.output.empty() || request.file == "-" || edits.Changed(document))
        WriteDocument(document, destination, out);
}

void Perform(Request& request, std::ostream& out) {
    TTreskel document;
    document.SetRaiseErrors(true);
    if (request.command == Command::Run) {
        PerformRun(document, request, out);
        return;
    }
    if (request.command == Command::Paste && request.text == "-")
        request.text = ReadText("-");
    LoadDocument(document, request.file);
    EditRecord edits;
    if (IsEdit(request.command))
        edits.BeforeEdit(document);
    Execute(document, request, out);
    if (!IsEdit(request.command))
        return;
    // A file edited in place is rewritten only when the edit changed something; a named
    // output always receives the result.
    if (!request.output.empty() || request.file == "-")
        WriteDocument(document, request.output.empty() ? "-" : request.output, out);
    else if (edits.Changed(document))
        WriteDocument(document, request.file, out);
}

void PrintError(const std::string& message) {
    std::cerr << "treskel: " << message << '\n';
}

int Main(int argc, char** argv) {
    CLI::App app("Read, write and edit XML files by path.", "treskel");
    app.set_version_flag("--version", TRESKEL_VERSION);
    Request request;
    DefineCommands(app, request, Source::CommandLine);
    try {
        if (argc < 2)
            throw Failure(kUsage, "a command is required\nRun 'treskel --help' for the commands.");
        if (argv[1][0] != '-')
            CheckCommandName(argv[1], Source::CommandLine);
        app.parse(argc, argv);
        Prepare(request, Source::CommandLine);
    } catch (const CLI::Success& success) {
        return app.exit(success); // --help, --version
    } catch (const CLI::ParseError& error) {
        std::string command = "treskel";
        for (const CLI::App* subcommand : app.get_subcommands())
            command += " " + subcommand->get_name();
        PrintError(std::string(error.what()) + "\nRun '" + command + " --help' for more.");
        return kUsage;
    } catch (const Failure& failure) {
        PrintError(failure.what());
        return failure.Status();
    }

    try {
        Perform(request, std::cout);
    } catch (const Failure& failure) {
        std::cout.flush();
        PrintError(ShownName(request.file) + ": " + failure.what());
        return failure.Status();
    } catch (const std::exception& error) {
        std::cout.flush();
        PrintError(ShownName(request.file) + ": " + Describe(error));
        return kRefused;
    }
    std::cout.flush();
    if (!std::cout) {
        PrintError("cannot write to standard output");
        return kFileError;
    }
    return kSuccess;
}

} // namespace
} // namespace treskel::cli

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return treskel::cli::Main(argc, argv);
}
