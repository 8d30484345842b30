#pragma once

// The commands of the tool as CLI11 sees them, for the command line and for script lines.

#include <treskel/Variant.h>

#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace treskel::cli {

enum class Command { Get, Set, Ls, Tree, Xml, Rm, Empty, Paste, Path, Run };

// One command and its arguments, as parsed.
struct Request {
    Command command = Command::Get;
    std::string file;               // the document; "-" for standard input (command line only)
    std::vector<std::string> paths; // get
    std::vector<std::string> pairs; // set: path, value, path, value...
    std::string path = "/";         // ls, tree, xml (default "/"), rm, empty, paste, path
    std::string text;               // paste: the XML text, "-" for standard input
    std::string script;             // run: the script file, "-" for standard input
    bool integers = false;          // set --int
    bool itemPaths = false;         // ls --paths
    std::string output;             // -o of the editing commands and run; "-" is standard output
    bool dryRun = false;            // run --dry-run

    // Filled by Prepare: the assignments of set, with their values in the type to write.
    std::vector<std::pair<std::string, Variant>> assignments;
};

// Whether the command may change the document.
bool IsEdit(Command command);

// Where a request comes from: the command line names the file and may run a script; a script
// line does neither and has no help flags.
enum class Source { CommandLine, ScriptLine };

// Defines every command as a subcommand of app, storing what is parsed into request.
void DefineCommands(CLI::App& app, Request& request, Source source);

// A Failure (usage) unless word names a command that source may use.
void CheckCommandName(const std::string& word, Source source);

// Parses the words of one script line (without the file argument) into a request.
Request ParseScriptLine(const std::vector<std::string>& words);

// Checks what the parser cannot (pairs of set, integers of --int, standard input asked for
// twice) and fills request.assignments. A Failure (usage) when something is wrong.
void Prepare(Request& request, Source source);

} // namespace treskel::cli
