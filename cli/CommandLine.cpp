// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include "Failure.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace treskel::cli {
namespace {

// The exit statuses, naming the commands that only read.
std::string ExitStatuses() {
    // The names come from the table, so a command entered there with edits off appears in this
    // text without a change here. With the present table the result reads "get, ls, tree, xml or
    // path".
    std::string readers;
    std::vector<const char*> names;
    for (const CommandInfo& info : AllCommands())
        if (!info.edits)
            names.push_back(info.name);
    // The first name gets no separator, the last gets " or " and those between get a comma: of 5
    // names, i = 4 is the last, since 4 + 1 == 5. A single name would take the first branch and
    // stand alone.
    for (std::size_t i = 0; i < names.size(); ++i)
        readers += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
    return "Exit status: 0 success; 1 a path given to " + readers +
           ",\nor to rm, insert, rename, mv or cp, does not resolve, or a path to write does not\n"
           "and is not created (--no-create, a negative index),\n"
           "or a path given with --all matches nothing;\n"
           "2 wrong usage, an invalid path included (an index that is not a whole number,\n"
           "a broken predicate, text after \"]\");\n"
           "3 a file that cannot be read, parsed or written (for new, one that exists);\n"
           "4 an edit the document refuses;\n"
           "5 with --diff, the edit would change the file (0: it would not).\n"
           "With --each, the highest status of a file that failed, else 5, else 0.\n"
           "A command that fails leaves the file as it was.";
}

// The path language in brief; the manual page has it all.
constexpr const char* kPathHelp =
    "Paths:\n"
    "  /Family/My/Child[1]/@Age   attribute Age of the second Child (indexes count from 0)\n"
    "  Child[@Age='15']           the first Child whose attribute Age is 15\n"
    "  Child[Name='Tom']          the first Child with a child element Name that reads Tom\n"
    "  string[.='b']              the first string that reads b\n"
    "  rule[@a='x'][@b='y'][1]    the second rule for which both predicates hold\n"
    "  ..                         one step up\n"
    "  /Family//Father            everything before the first // becomes the context, which\n"
    "  Mother                     a path without a leading / is read against\n"
    "Text after a \"]\", two indexes or a name XML does not allow make a path invalid.\n"
    "With --all, a name without an index matches every namesake, a predicate every match.";

constexpr const char* kScriptHelp =
    "A script holds one command per line, written as on the command line without the file:\n"
    "  set /Family//Father Orvald\n"
    "  set Mother \"Sunnet Ann\"\n"
    "  rm My/Child[2]\n"
    "The context that \"//\" sets carries from line to line. Lines starting with # are\n"
    "comments. Words are quoted as in a shell; nothing else of a shell applies. The file is\n"
    "saved once, at the end, when every line succeeded and the document changed.\n"
    "When the document goes to standard output (FILE is -, -o -, or --dry-run), what the\n"
    "lines print (get, ls, tree, xml, path) goes to standard error instead, so that standard\n"
    "output holds the document alone.";

// The parser reads a word in brackets, such as "[1,2]", "['us']" or "[]", as a list of values.
// Every word is taken as it stands instead: a word that starts with "[" (or with the mark) goes
// to the parser behind a mark, and every value the parser stores loses it again.
constexpr char kShield = '\x1f';

// The mark itself is also marked, so that a word which already starts with it comes back whole:
// Unshielded takes off exactly one. "[1,2]" gains one character in front, "a[1]" passes unchanged
// because only the first character counts.
std::string Shielded(const std::string& word) {
    if (word.empty() || (word.front() != '[' && word.front() != kShield))
        return word;
    return kShield + word;
}

// A mark at the front can only be the one Shielded added, because a word that began with its own
// mark got a second. Values without one, the empty one included, are returned as they are.
std::string Unshielded(std::string value) {
    if (!value.empty() && value.front() == kShield)
        value.erase(0, 1);
    return value;
}

// A script line works on the document that run has already loaded, so it gets no FILE argument and
// request.file stays empty.
void AddFile(CLI::App& command, Request& request, Source source) {
    if (source == Source::CommandLine)
        command.add_option("FILE", request.file, "The XML file; - reads standard input")
            ->required();
}

} // namespace

// A command that exists but may not stand in a script, such as run or new, fails there with the
// same message as a misspelt one. An empty word matches no name and fails too.
void CheckCommandName(const std::string& word, Source source) {
    const auto commands = AllCommands();
    auto found = std::find_if(commands.begin(), commands.end(),
                              [&](const CommandInfo& info) { return word == info.name; });
    if (found == commands.end() || (!found->inScripts && source == Source::ScriptLine))
        throw Failure(kUsage, "unknown command \"" + word + "\"");
}

// The options and callbacks keep references to request, so it must stay alive and in place until
// app has finished parsing. Call this once on a fresh app, before ParseWords or
// PrintCompletionWords.
void DefineCommands(CLI::App& app, Request& request, Source source) {
    if (source == Source::ScriptLine)
        app.set_help_flag(); // removed before the subcommands are made, so they have none too
    // Exactly one command per parse; none at all is a parse error.
    app.require_subcommand(1);
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    app.get_formatter()->label("Subcommands", "Commands");

    for (const CommandInfo& info : AllCommands()) {
        if (!info.inScripts && source == Source::ScriptLine)
            continue;
        CLI::App& command = *app.add_subcommand(info.name, info.summary);
        // Until this callback runs, request.command holds its default, Get, so it means something
        // only after a successful parse. Capturing info by reference is fine because it refers to
        // an entry of the static table, not to the loop's own storage.
        command.parse_complete_callback([&request, &info] { request.command = info.command; });
        // Positional arguments are filled in the order they are added, so FILE has to come before
        // those of the command itself.
        AddFile(command, request, source);
        info.arguments(command, request, source);
        // This pass needs the options to exist already, so it stays after info.arguments. Plain
        // flags have a type size of 0 and hold no word to unshield; each option that takes a value
        // loses the mark before the value is stored.
        for (CLI::Option* option : command.get_options()) {
            if (option->get_type_size_max() > 0)
                option->transform(Unshielded, "", "verbatim");
            if (option->get_positional())
                option->type_name(""); // the names say enough; no "TEXT" after each
        }
        std::string footer = std::string("Example:\n  ") + info.example;
        if (info.command == Command::Run)
            footer = std::string(kScriptHelp) + "\n\n" + footer; // the script language
        command.footer(footer);
    }

    // Script lines have no help flags, so the general help is built for the command line alone.
    if (source == Source::CommandLine)
        app.footer(std::string(kPathHelp) + "\n\n" +
                   "Run 'treskel COMMAND --help' for the arguments of a command.\n" +
                   ExitStatuses());
}

// The words get, a.xml and /r are handed over as /r, a.xml, get. Errors leave as CLI::ParseError;
// ParseScriptLine turns them into a Failure for script lines.
void ParseWords(CLI::App& app, const std::vector<std::string>& words) {
    std::vector<std::string> reversed; // the parser reads from the back
    reversed.reserve(words.size());
    for (auto word = words.rbegin(); word != words.rend(); ++word)
        reversed.push_back(Shielded(*word));
    app.parse(reversed);
}

// Reads the options from app, so DefineCommands must have filled it first.
void PrintCompletionWords(const CLI::App& app, const std::string& command, std::ostream& out) {
    auto printOptions = [&](const CLI::App& owner) {
        for (const CLI::Option* option : owner.get_options()) {
            if (option->get_positional())
                continue;
            // A flag expects no items and is printed bare, as "--diff"; -o,--output expects one
            // and gives "-o=" and "--output=". The parser keeps the names without their dashes,
            // which are put back here.
            const char* value = option->get_items_expected_max() > 0 ? "=" : "";
            for (const std::string& name : option->get_snames())
                out << '-' << name << value << '\n';
            for (const std::string& name : option->get_lnames())
                out << "--" << name << value << '\n';
        }
    };
    if (command.empty()) {
        for (const CommandInfo& info : AllCommands())
            out << info.name << '\n';
        printOptions(app);
        return;
    }
    // The empty filter selects every subcommand defined; the overload without an argument would
    // give only those already parsed.
    for (const CLI::App* subcommand : app.get_subcommands({}))
        if (subcommand->get_name() == command)
            printOptions(*subcommand);
}

// Each line gets its own Request and parser, so no option or value of one line reaches the next.
Request ParseScriptLine(const std::vector<std::string>& words) {
    // Must come first: it also rejects an empty list of words, which makes words.front() valid in
    // the handler below.
    CheckCommandName(words.empty() ? std::string() : words.front(), Source::ScriptLine);

    Request request;
    CLI::App app;
    DefineCommands(app, request, Source::ScriptLine);
    try {
        ParseWords(app, words);
    } catch (const CLI::ParseError& error) {
        // The message starts with the command's name, since the parser's own text need not say
        // which command it is about.
        throw Failure(kUsage, words.front() + ": " + error.what());
    }
    // Only now is request.command known, which Prepare uses to find the table entry.
    Prepare(request, Source::ScriptLine);
    return request;
}

// The checks on --each come before the command's own step, so a bad pattern is reported before
// paste reads standard input.
void Prepare(Request& request, Source source) {
    if (request.each && request.file == "-")
        throw Failure(kUsage, "--each takes a pattern of file names, not standard input");
    // A pattern without a wildcard is most likely one the shell has already expanded, leaving
    // its other names among the arguments.
    if (request.each && request.file.find_first_of("*?[") == std::string::npos)
        throw Failure(kUsage, "--each: \"" + request.file +
                                  "\" has no wildcard; quote the pattern so that the shell "
                                  "leaves it to treskel");
    if (const CommandInfo& info = InfoOf(request.command); info.prepare)
        info.prepare(request, source);
}

} // namespace treskel::cli
