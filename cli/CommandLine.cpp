#include "CommandLine.h"

#include "Failure.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>

namespace treskel::cli {
namespace {

struct CommandInfo {
    const char* name;
    Command command;
    const char* summary;
    const char* example;
};

constexpr CommandInfo kCommands[] = {
    {"get", Command::Get, "Print the value of each path, one per line",
     "treskel get family.xml /Family/Father /Family/My/@Age"},
    {"set", Command::Set, "Write values to paths, creating whatever is missing",
     "treskel set family.xml /Family/Uncle/Son Tom /Family/Uncle/Son/@Age 7"},
    {"ls", Command::Ls, "List the attributes and child nodes under a path",
     "treskel ls family.xml /Family/My"},
    {"tree", Command::Tree, "Print everything below a path, indented",
     "treskel tree family.xml /Family"},
    {"xml", Command::Xml, "Print the XML text of the node at a path",
     "treskel xml family.xml /Family/Uncle"},
    {"rm", Command::Rm, "Remove the element or attribute at a path",
     "treskel rm family.xml /Family/My/Child[1]"},
    {"empty", Command::Empty,
     "Remove everything inside the node at a path (an attribute keeps an empty value)",
     "treskel empty family.xml /Family/My"},
    {"paste", Command::Paste,
     "Replace the content of the node at a path by the root element of XML text",
     "treskel paste family.xml /Family/Mother '<Mother Age=\"50\">Sunnet</Mother>'"},
    {"path", Command::Path, "Print the absolute path of the node a path resolves to",
     "treskel path family.xml '/Family//My/Child[0]'"},
    {"run", Command::Run, "Run a script of commands, one per line, against the document",
     "printf '%s\\n' 'set /Family//Mother Ann' 'rm My/Child[2]' 'get Mother' > edit.txt\n"
     "  treskel run family.xml edit.txt"},
};

constexpr const char* kExitStatuses =
    "Exit status: 0 success; 1 a path given to get, path, ls, tree or xml does not resolve;\n"
    "2 wrong usage, an invalid path included (an index that is not a whole number);\n"
    "3 a file that cannot be read, parsed or written; 4 an edit the document refuses.\n"
    "A command that fails leaves the file as it was.";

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

void AddFile(CLI::App& command, Request& request, Source source) {
    if (source == Source::CommandLine)
        command.add_option("FILE", request.file, "The XML file; - reads standard input")
            ->required();
}

void AddOutput(CLI::App& command, Request& request, Source source) {
    if (source == Source::CommandLine)
        command
            .add_option("-o,--output", request.output,
                        "Write the result to OUT instead of saving FILE; - is standard output")
            ->type_name("OUT");
}

} // namespace

void CheckCommandName(const std::string& word, Source source) {
    auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                              [&](const CommandInfo& info) { return word == info.name; });
    if (found == std::end(kCommands) ||
        (found->command == Command::Run && source == Source::ScriptLine))
        throw Failure(kUsage, "unknown command \"" + word + "\"");
}

bool IsEdit(Command command) {
    switch (command) {
    case Command::Set:
    case Command::Rm:
    case Command::Empty:
    case Command::Paste:
    case Command::Run:
        return true;
    default:
        return false;
    }
}

void DefineCommands(CLI::App& app, Request& request, Source source) {
    if (source == Source::ScriptLine)
        app.set_help_flag(); // removed before the subcommands are made, so they have none too
    app.require_subcommand(1);
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    app.get_formatter()->label("Subcommands", "Commands");

    for (const CommandInfo& info : kCommands) {
        if (info.command == Command::Run && source == Source::ScriptLine)
            continue;
        CLI::App& command = *app.add_subcommand(info.name, info.summary);
        command.parse_complete_callback([&request, &info] { request.command = info.command; });
        AddFile(command, request, source);
        switch (info.command) {
        case Command::Get:
            command.add_option("PATH", request.paths, "Paths to read")->required();
            break;
        case Command::Set:
            command
                .add_option("PAIRS", request.pairs,
                            "PATH VALUE [PATH VALUE]...: each value is written to the path "
                            "before it; put -- before the first PATH when a value starts "
                            "with - and is not a number")
                ->required();
            command.add_flag("--int", request.integers, "Write the values as integers");
            AddOutput(command, request, source);
            break;
        case Command::Ls:
            command.add_option("PATH", request.path, "The node to list; / when not given");
            command.add_flag("--paths", request.itemPaths,
                             "Print the path of each item instead of its caption");
            break;
        case Command::Tree:
        case Command::Xml:
            command.add_option("PATH", request.path, "The node; / when not given");
            break;
        case Command::Rm:
        case Command::Empty:
            command.add_option("PATH", request.path, "The node")->required();
            AddOutput(command, request, source);
            break;
        case Command::Paste:
            command.add_option("PATH", request.path, "The node to fill")->required();
            command.add_option("XMLTEXT", request.text, "The XML text; - reads standard input")
                ->required();
            AddOutput(command, request, source);
            break;
        case Command::Path:
            command.add_option("PATH", request.path, "The path to resolve")->required();
            break;
        case Command::Run:
            command.add_option("SCRIPT", request.script, "The script; - reads standard input")
                ->required();
            AddOutput(command, request, source);
            command
                .add_flag("--dry-run", request.dryRun,
                          "Print the resulting document instead of saving it")
                ->excludes("--output");
            break;
        }
        for (CLI::Option* option : command.get_options())
            if (option->get_positional())
                option->type_name(""); // the names say enough; no "TEXT" after each
        std::string footer = std::string("Example:\n  ") + info.example;
        if (info.command == Command::Run)
            footer = std::string(kScriptHelp) + "\n\n" + footer;
        command.footer(footer);
    }

    if (source == Source::CommandLine)
        app.footer(std::string("Run 'treskel COMMAND --help' for the arguments of a command.\n") +
                   kExitStatuses);
}

Request ParseScriptLine(const std::vector<std::string>& words) {
    CheckCommandName(words.empty() ? std::string() : words.front(), Source::ScriptLine);

    Request request;
    CLI::App app;
    DefineCommands(app, request, Source::ScriptLine);
    std::vector<std::string> reversed(words.rbegin(), words.rend()); // CLI11 reads from the back
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        throw Failure(kUsage, words.front() + ": " + error.what());
    }
    Prepare(request, Source::ScriptLine);
    return request;
}

void Prepare(Request& request, Source source) {
    switch (request.command) {
    case Command::Set:
        if (request.pairs.size() % 2 != 0)
            throw Failure(kUsage, "set: the path \"" + request.pairs.back() + "\" has no value");
        request.assignments.clear();
        for (std::size_t i = 0; i < request.pairs.size(); i += 2) {
            const std::string& text = request.pairs[i + 1];
            if (!request.integers) {
                request.assignments.emplace_back(request.pairs[i], Variant(text));
                continue;
            }
            std::int64_t number = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
            if (text.empty() || error != std::errc() || end != text.data() + text.size())
                throw Failure(kUsage, "set --int: \"" + text + "\" is not an integer");
            request.assignments.emplace_back(request.pairs[i], Variant(number));
        }
        break;
    case Command::Paste:
        if (request.text == "-" && source == Source::ScriptLine)
            throw Failure(kUsage, "paste: a script cannot read standard input; give the XML text");
        if (request.text == "-" && request.file == "-")
            throw Failure(kUsage, "paste: the document and the XML text cannot both come from "
                                  "standard input");
        break;
    case Command::Run:
        if (request.script == "-" && request.file == "-")
            throw Failure(kUsage,
                          "run: the document and the script cannot both come from standard input");
        break;
    default:
        break;
    }
}

} // namespace treskel::cli
