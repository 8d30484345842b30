// SPDX-License-Identifier: MIT
#pragma once

// The commands of the tool: the table that says what each command is (its arguments, whether
// it edits, how it runs), and their parsing by CLI11, for the command line and for script lines.

#include "Failure.h"
#include <treskel/Variant.h>

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace treskel {
class TTreskel;
}

namespace treskel::cli {

enum class Command {
    Get,
    Set,
    Ls,
    Tree,
    Xml,
    Rm,
    Empty,
    Paste,
    Path,
    Insert,
    Rename,
    Mv,
    Cp,
    Run,
    New
};

// One command and its arguments, as parsed.
struct Request {
    Command command = Command::Get;
    std::string file;               // the document; "-" for standard input (command line only)
    std::vector<std::string> paths; // get
    std::vector<std::string> pairs; // set: path, value, path, value...
    std::string path = "/";         // ls, tree, xml (default "/"), rm, empty, paste, path,
                                    // insert, rename, mv, cp
    std::string text;               // paste: the XML text ("-": standard input, which Prepare
                                    // reads); insert
                                    // --comment: the comment's text
    std::string name;               // insert: the new element's; rename: the new name; new:
                                    // the root element's
    std::string target;             // mv, cp: the node to put the node at path next to
    bool comment = false;           // insert --comment: a comment instead of an element
    bool before = false;            // insert, mv, cp --before: before the node, not inside it
    bool after = false;             // insert, mv, cp --after: after it
    std::string script;             // run: the script file, "-" for standard input
    bool integers = false;          // set --int
    bool noCreate = false;          // set, empty and paste --no-create
    bool all = false;               // get, set, rm, empty and paste --all: every match
    bool itemPaths = false;         // ls --paths
    std::string output;             // -o of the editing commands and run; "-" is standard output
    bool dryRun = false;            // run --dry-run
    bool diff = false;              // --diff of the editing commands: print, do not save
    bool each = false;              // --each of the editing commands: FILE is a glob pattern
    bool json = false;              // get and ls --json
    bool nul = false;               // get and ls -0: values end with NUL, not a newline
    bool force = false;             // new --force: replace a file that exists

    // run with --each: the script, read once for every file.
    std::optional<std::string> scriptText;

    // Filled by Prepare: the assignments of set, with their values in the type to write.
    std::vector<std::pair<std::string, Variant>> assignments;
};

// Where a request comes from: the command line names the file and may run a script; a script
// line does neither and has no help flags.
enum class Source { CommandLine, ScriptLine };

// What a command is. Every other part of the tool asks this table rather than knowing the
// commands itself.
struct CommandInfo {
    const char* name;
    Command command;
    const char* summary;
    const char* example;
    bool edits;     // may change the document, which is then written back
    bool inScripts; // may stand on a line of a script
    // Adds the command's arguments and options, stored into the request.
    void (*arguments)(CLI::App& command, Request& request, Source source);
    // Checks what the parser cannot, and fills what the run needs; a Failure (usage) when
    // something is wrong. Null when there is nothing to check.
    void (*prepare)(Request& request, Source source);
    // How it runs from the command line on one file: loads, runs and writes what it needs. The
    // exit status when it succeeds: kSuccess, or kWouldChange for a --diff that shows a change.
    ExitStatus (*perform)(Request& request, std::ostream& out);
    // How it runs against a loaded document (from the command line or a script line), which
    // has RaiseErrors on; null for a command that cannot stand on a script line.
    void (*execute)(TTreskel& document, const Request& request, std::ostream& out);
};

std::span<const CommandInfo> AllCommands();
const CommandInfo& InfoOf(Command command);

// Defines every command as a subcommand of app, storing what is parsed into request.
void DefineCommands(CLI::App& app, Request& request, Source source);

// A Failure (usage) unless word names a command that source may use.
void CheckCommandName(const std::string& word, Source source);

// Parses words (the program's arguments after its name, or a script line's) with app, each
// word one value as it stands.
void ParseWords(CLI::App& app, const std::vector<std::string>& words);

// What the bash completion offers, from the table as the parser knows it: without a command,
// the command names and the options that stand before one; with one, the options of that
// command. One per line; an option that takes a value ends with "=" ("--output="). Nothing for
// a name that is no command. The completion script asks the tool itself, so that it never
// offers what the tool does not take.
void PrintCompletionWords(const CLI::App& app, const std::string& command, std::ostream& out);

// Parses the words of one script line (without the file argument) into a request.
Request ParseScriptLine(const std::vector<std::string>& words);

// Runs the command's prepare step, if it has one.
void Prepare(Request& request, Source source);

} // namespace treskel::cli
