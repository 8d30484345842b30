// SPDX-License-Identifier: MIT
// The table of commands: for each, its name and help, its arguments, whether it edits, and how
// it runs.

#include "CommandLine.h"
#include "Commands.h"
#include "Failure.h"
#include "Files.h"
#include "Perform.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>

namespace treskel::cli {
namespace {

// The editing commands: where the result goes, or a diff instead, and on which files.
void AddSaveOptions(CLI::App& command, Request& request, Source source) {
    // On a script line these options are left undefined, so that -o there is a parse error; run
    // saves the document once, after the last line. The fields keep their defaults: no output, no
    // diff, no pattern.
    if (source != Source::CommandLine)
        return;
    // Kept so that the flags below can name it in excludes, which works in both directions:
    // whichever of the two is given first, the pair is refused. --diff and --each do not exclude
    // each other and may be combined.
    CLI::Option* output =
        command
            .add_option("-o,--output", request.output,
                        "Write the result to OUT instead of saving FILE; - is standard output")
            ->type_name("OUT");
    command
        .add_flag("--diff", request.diff,
                  "Save nothing; print the unified diff the edit would make to FILE. Status 0 "
                  "when it would change nothing, 5 when it would")
        ->excludes(output);
    command
        .add_flag("--each", request.each,
                  "Read FILE as a glob(3) pattern (quote it) and edit every file it matches, "
                  "each saved on its own; one that fails is named and the others still are")
        ->excludes(output);
}

// get and ls: values that may hold newlines, printed so that each is one thing.
void AddListFormats(CLI::App& command, Request& request, const char* json) {
    // The help text is a parameter because the shapes differ: get prints an array of values, ls an
    // array of objects.
    CLI::Option* asJson = command.add_flag("--json", request.json, json);
    // The two are different ways to separate entries, JSON's commas or a NUL after each, so a
    // request can hold only one of them.
    command
        .add_flag("-0,--null", request.nul,
                  "End each entry with a NUL instead of a newline, and print it as it is")
        ->excludes(asJson);
}

// set, empty and paste write only where the path resolves.
void AddNoCreate(CLI::App& command, Request& request) {
    command.add_flag("--no-create", request.noCreate,
                     "Create nothing: a path that does not resolve fails with status 1");
}

// get, set, rm, empty and paste act on one node per path, or with --all on every match.
void AddAll(CLI::App& command, Request& request, const char* what) {
    command.add_flag("--all", request.all, what);
}

// When the argument is optional and not given, request.path keeps the "/" it was initialised with,
// which is what the help texts of ls, tree and xml promise.
void PathArgument(CLI::App& command, Request& request, const char* what, bool required) {
    CLI::Option* option = command.add_option("PATH", request.path, what);
    if (required)
        option->required();
}

// set: the pairs come whole, and with --int their values are integers.
void PrepareSet(Request& request, Source) {
    // The parser delivers one flat list, so pairing is checked here: "/a 1 /b" makes three words
    // and the message names /b. An odd size is at least 1, so back() is valid.
    if (request.pairs.size() % 2 != 0)
        throw Failure(kUsage, "set: the path \"" + request.pairs.back() + "\" has no value");
    // Cleared first, so that preparing the same request again replaces the assignments instead of
    // doubling them.
    request.assignments.clear();
    // Steps over path and value together; the even size checked above keeps i + 1 in range.
    for (std::size_t i = 0; i < request.pairs.size(); i += 2) {
        const std::string& text = request.pairs[i + 1];
        // Without --int the text is kept exactly as typed, so "007" stays "007"; with it the value
        // becomes the number 7.
        if (!request.integers) {
            request.assignments.emplace_back(request.pairs[i], Variant(text));
            continue;
        }
        std::int64_t number = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The whole text must be one number that fits 64 signed bits. "15a" parses as 15 but end
        // stops at the "a", and a number too large sets error; both are refused, as are an empty
        // text, a leading space and a leading "+". "-7" is accepted.
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            throw Failure(kUsage, "set --int: \"" + text + "\" is not an integer");
        request.assignments.emplace_back(request.pairs[i], Variant(number));
    }
}

// insert, mv and cp put their node inside the node of a path, or next to it.
void AddPlace(CLI::App& command, Request& request, const char* what) {
    // With neither flag the node goes inside the node at the path, as its last child. The excludes
    // below rules out both at once, so before and after are never both true after a parse.
    CLI::Option* before = command.add_flag("--before", request.before,
                                           std::string("Put ") + what + " just before that node");
    command
        .add_flag("--after", request.after, std::string("Put ") + what + " just after that node")
        ->excludes(before);
}

// mv and cp: the node, and the node to put it into or next to.
void AddNodeAndTarget(CLI::App& command, Request& request, const char* what) {
    // PATH is added before TARGET, which fixes their order on the command line: the node first,
    // then where it goes.
    PathArgument(command, request, what, true);
    command
        .add_option("TARGET", request.target,
                    "The node to put it into (as its last child), or next to")
        ->required();
    AddPlace(command, request, "it");
}

// NAME cannot be marked as required in the parser, because --comment takes its place; these two
// checks see to it that exactly one of them was given. "insert /a b --comment hi" fails the first,
// "insert /a" the second.
void PrepareInsert(Request& request, Source) {
    if (request.comment && !request.name.empty())
        throw Failure(kUsage, "insert: give the NAME of a new element or --comment TEXT, not both");
    if (!request.comment && request.name.empty())
        throw Failure(kUsage, "insert: the new element needs a NAME (or give --comment TEXT)");
}

// Afterwards request.text holds the XML itself, never the "-" that stood for standard input,
// unless that is what standard input held. Any other text is left as given.
void PreparePaste(Request& request, Source source) {
    if (request.text != "-")
        return;
    // Tested before the read, so that a script line never consumes standard input.
    if (source == Source::ScriptLine)
        throw Failure(kUsage, "paste: a script cannot read standard input; give the XML text");
    // Standard input can be read through only once, so one of the two would find it empty.
    if (request.file == "-")
        throw Failure(kUsage,
                      "paste: the document and the XML text cannot both come from standard input");
    request.text = ReadText("-"); // once, for every file of --each
}

// Only the clash over standard input is checked here; unlike PreparePaste, this step does not read
// anything.
void PrepareRun(Request& request, Source) {
    if (request.script == "-" && request.file == "-")
        throw Failure(kUsage,
                      "run: the document and the script cannot both come from standard input");
}

// The initialisers are matched to the members of CommandInfo by position, so a member added in the
// middle of the struct shifts every entry. The order of entries is the order in which the
// completion and the exit status text list the commands. The arguments lambdas capture nothing,
// which is what lets them convert to plain function pointers. Every value of Command needs an
// entry, since InfoOf throws for one without.
const CommandInfo kCommands[] = {
    {"get", Command::Get, "Print the value of each path, one per line",
     "treskel get family.xml /Family/Father /Family/My/@Age", false, true,
     [](CLI::App& command, Request& request, Source) {
         // Stored into a vector, so one call takes any number of paths; required means at least
         // one.
         command.add_option("PATH", request.paths, "Paths to read")->required();
         AddAll(command, request,
                "Print the value of every node each path matches, one per line; a path that "
                "matches nothing fails with status 1");
         AddListFormats(command, request,
                        "Print one JSON array of the values, null for a node that holds none");
     },
     nullptr, PerformOnDocument, ExecuteGet},
    {"set", Command::Set, "Write values to paths, creating whatever is missing",
     "treskel set family.xml /Family/Uncle/Son Tom /Family/Uncle/Son/@Age 7", true, true,
     [](CLI::App& command, Request& request, Source source) {
         // Paths and values arrive mixed in one list, in the order typed; PrepareSet splits them
         // into assignments and reports a path left without a value.
         command
             .add_option("PAIRS", request.pairs,
                         "PATH VALUE [PATH VALUE]...: each value is written to the path "
                         "before it; put -- before the first PATH when a value starts "
                         "with - and is not a number")
             ->required();
         // Only records the wish. The values are converted in PrepareSet, after the whole line is
         // parsed, so the flag works before or after the pairs.
         command.add_flag("--int", request.integers, "Write the values as integers");
         AddNoCreate(command, request);
         AddAll(command, request,
                "Write each value to every node its path matches, creating nothing; a path that "
                "matches nothing fails with status 1");
         AddSaveOptions(command, request, source);
     },
     PrepareSet, PerformOnDocument, ExecuteSet},
    {"ls", Command::Ls, "List the attributes and child nodes under a path",
     "treskel ls family.xml /Family/My", false, true,
     [](CLI::App& command, Request& request, Source) {
         // Listing only reads, so leaving out the path is harmless and means the default "/".
         PathArgument(command, request, "The node to list; / when not given", false);
         command.add_flag("--paths", request.itemPaths,
                          "Print the path of each item instead of its caption");
         AddListFormats(command, request,
                        "Print one JSON array of objects {\"name\", \"path\", \"value\"}, the "
                        "value only for an item that holds one");
     },
     nullptr, PerformOnDocument, ExecuteLs},
    {"tree", Command::Tree, "Print everything below a path, indented",
     "treskel tree family.xml /Family", false, true,
     [](CLI::App& command, Request& request, Source) {
         PathArgument(command, request, "The node; / when not given", false);
     },
     nullptr, PerformOnDocument, ExecuteTree},
    {"xml", Command::Xml, "Print the XML text of the node at a path",
     "treskel xml family.xml /Family/Uncle", false, true,
     [](CLI::App& command, Request& request, Source) {
         PathArgument(command, request, "The node; / when not given", false);
     },
     nullptr, PerformOnDocument, ExecuteXml},
    {"rm", Command::Rm, "Remove the element or attribute at a path",
     "treskel rm family.xml /Family/My/Child[1]", true, true,
     [](CLI::App& command, Request& request, Source source) {
         // Required, unlike in the reading commands ls, tree and xml: otherwise a forgotten path
         // would leave the default "/" as the node to remove.
         PathArgument(command, request, "The node", true);
         AddAll(command, request, "Remove every node the path matches");
         AddSaveOptions(command, request, source);
     },
     nullptr, PerformOnDocument, ExecuteRm},
    {"empty", Command::Empty,
     "Remove everything inside the node at a path (an attribute keeps an empty value)",
     "treskel empty family.xml /Family/My", true, true,
     [](CLI::App& command, Request& request, Source source) {
         PathArgument(command, request, "The node", true);
         AddNoCreate(command, request);
         AddAll(command, request, "Empty every node the path matches, creating nothing");
         AddSaveOptions(command, request, source);
     },
     nullptr, PerformOnDocument, ExecuteEmpty},
    {"paste", Command::Paste,
     "Replace the content of the node at a path by the root element of XML text",
     "treskel paste family.xml /Family/Mother '<Mother Age=\"50\">Sunnet</Mother>'", true, true,
     [](CLI::App& command, Request& request, Source source) {
         PathArgument(command, request, "The node to fill", true);
         // A lone "-" is stored like any other text here; PreparePaste replaces it with what it
         // reads.
         command.add_option("XMLTEXT", request.text, "The XML text; - reads standard input")
             ->required();
         AddNoCreate(command, request);
         AddAll(command, request, "Fill every node the path matches, creating nothing");
         AddSaveOptions(command, request, source);
     },
     PreparePaste, PerformOnDocument, ExecutePaste},
    {"path", Command::Path, "Print the absolute path of the node a path resolves to",
     "treskel path family.xml '/Family//My/Child[0]'", false, true,
     [](CLI::App& command, Request& request, Source) {
         PathArgument(command, request, "The path to resolve", true);
     },
     nullptr, PerformOnDocument, ExecutePath},
    {"insert", Command::Insert,
     "Insert a new element, or a comment, into the node at a path (as its last child) or next "
     "to it",
     "treskel insert family.xml /Family/Mother Aunt --after", true, true,
     [](CLI::App& command, Request& request, Source source) {
         PathArgument(command, request, "The node to insert into, or next to", true);
         // Left optional for the parser; PrepareInsert demands it unless --comment was given.
         command.add_option("NAME", request.name, "The name of the new element");
         command
             .add_option_function<std::string>(
                 "--comment",
                 [&request](const std::string& text) {
                     // The separate flag tells a comment apart from no comment even when its text
                     // is empty, so PrepareInsert tests the flag and not the text.
                     request.comment = true;
                     request.text = text;
                 },
                 "Insert a comment holding TEXT instead of an element")
             ->type_name("TEXT");
         AddPlace(command, request, "the new node");
         AddSaveOptions(command, request, source);
     },
     PrepareInsert, PerformOnDocument, ExecuteInsert},
    {"rename", Command::Rename, "Give the element or attribute at a path another name",
     "treskel rename family.xml /Family/My/@Age Years", true, true,
     [](CLI::App& command, Request& request, Source source) {
         PathArgument(command, request, "The element or attribute", true);
         // Shares the name field with insert and new; a request belongs to one command, so they
         // cannot collide.
         command.add_option("NEWNAME", request.name, "Its new name")->required();
         AddSaveOptions(command, request, source);
     },
     nullptr, PerformOnDocument, ExecuteRename},
    {"mv", Command::Mv,
     "Move the node at a path into the node at another (as its last child) or next to it",
     "treskel mv family.xml /Family/Uncle /Family/Father --before", true, true,
     [](CLI::App& command, Request& request, Source source) {
         AddNodeAndTarget(command, request, "The node to move, with everything in it");
         AddSaveOptions(command, request, source);
     },
     nullptr, PerformOnDocument, ExecuteMv},
    {"cp", Command::Cp,
     "Copy the node at a path into the node at another (as its last child) or next to it",
     "treskel cp family.xml /Family/My/Child /Family/My/Child --after", true, true,
     [](CLI::App& command, Request& request, Source source) {
         AddNodeAndTarget(command, request, "The node to copy, with everything in it");
         AddSaveOptions(command, request, source);
     },
     nullptr, PerformOnDocument, ExecuteCp},
    {"run", Command::Run, "Run a script of commands, one per line, against the document",
     "printf '%s\\n' 'set /Family//Mother Ann' 'rm My/Child[2]' 'get Mother' > edit.txt\n"
     "  treskel run family.xml edit.txt",
     true, false,
     [](CLI::App& command, Request& request, Source source) {
         command.add_option("SCRIPT", request.script, "The script; - reads standard input")
             ->required();
         // Must precede --dry-run, whose excludes look up --output, --diff and --each by name and
         // fail if they are not defined yet. They always are here: run may not stand in a script,
         // so DefineCommands never builds it for a script line, where AddSaveOptions would add
         // nothing.
         AddSaveOptions(command, request, source);
         command
             .add_flag("--dry-run", request.dryRun,
                       "Print the resulting document instead of saving it")
             ->excludes("--output")
             ->excludes("--diff")
             ->excludes("--each");
     },
     PrepareRun, PerformRun, nullptr},
    {"new", Command::New,
     "Start a file holding the XML declaration and an empty root element; a file that exists "
     "is left alone",
     "treskel new list.xml items", true, false,
     [](CLI::App& command, Request& request, Source) {
         // new takes no save options although it counts as editing: it starts a file of its own,
         // so there is no earlier document to compare with or to send elsewhere.
         command.add_option("ROOT", request.name, "The name of the root element")->required();
         command.add_flag("--force", request.force, "Replace the file if it exists");
     },
     nullptr, PerformNew, nullptr},
};

} // namespace

// The span views a static array, so references to its entries stay valid for the whole run;
// DefineCommands relies on this in its callbacks.
std::span<const CommandInfo> AllCommands() {
    return kCommands;
}

// Returns the table's own entry, not a copy. The throw is reached only for a Command value that
// has no entry.
const CommandInfo& InfoOf(Command command) {
    for (const CommandInfo& info : kCommands)
        if (info.command == command)
            return info;
    throw Failure(kUsage, "unknown command");
}

} // namespace treskel::cli
