// SPDX-License-Identifier: MIT
// The manual page and the bash completion against the tool itself: every command that
// "treskel --help" lists and every option that "treskel COMMAND --help" shows is in the manual
// (in the section of that command) and is offered by the completion (after that command).

#include "ToolRunner.h"

#include <gmock/gmock.h>

#include <regex>
#include <set>

namespace treskel::test {
namespace {

// The entries under a heading of the help ("Options:", or "Subcommands:" and "Commands:"),
// up to the blank line that ends them: the first word of each entry, split at its commas, so
// that "-o,--output OUT" gives -o and --output. Lines of a description that runs on start
// with more blanks and are skipped.
std::vector<std::string> HelpEntries(const std::string& help, const std::regex& heading) {
    std::vector<std::string> names;
    std::istringstream lines(help);
    std::string line;
    bool under = false;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, heading)) {
            under = true;
        } else if (line.empty()) {
            under = false;
        } else if (under && line.starts_with("  ") && line[2] != ' ') {
            std::string first = line.substr(2, line.find(' ', 2) - 2);
            for (std::size_t start = 0, comma; start <= first.size(); start = comma + 1) {
                comma = std::min(first.find(',', start), first.size());
                names.push_back(first.substr(start, comma - start));
            }
        }
    }
    return names;
}

std::string Help(const std::vector<std::string>& args) {
    TempDir dir;
    ToolResult result = RunTool(dir.Path(), args);
    EXPECT_EQ(result.status, 0) << Joined(args) << ": " << result.err;
    return result.out;
}

std::vector<std::string> Commands() {
    return HelpEntries(Help({"--help"}), std::regex("(Sub)?[Cc]ommands:"));
}

std::vector<std::string> Options(const std::vector<std::string>& args) {
    return HelpEntries(Help(args), std::regex("Options:"));
}

// The manual's text with "\-" read as "-", from the line that starts the section
// (".SS get ...") to the next section or subsection.
std::string ManualSection(const std::string& start) {
    std::string manual = std::regex_replace(ReadFile(TRESKEL_MANUAL), std::regex(R"(\\-)"), "-");
    std::size_t begin = manual.find("\n" + start);
    if (begin == std::string::npos)
        return "";
    std::size_t end = manual.find("\n.S", begin + 1);
    return manual.substr(begin, end == std::string::npos ? end : end - begin);
}

// Whether text names the option as a word of its own: "-o" is not found in "--output".
bool NamesOption(const std::string& text, const std::string& option) {
    return std::regex_search(text, std::regex("(^|[^-\\w])" + option + "($|[^-\\w])"));
}

// What the completion offers for a command line whose last word is being typed, in dir, as
// bash asks: the line up to the cursor, and its words split also at bash's own word-break
// characters ("@", "=", ":"...), so that what bash replaces is only the part of the last word
// after its last such character. Each answer is put back onto that part, as bash does, and the
// completed word is what is returned.
std::set<std::string> Complete(const std::filesystem::path& dir, std::vector<std::string> words) {
    std::string line = "treskel";
    for (const std::string& word : words)
        line += " " + word;
    const std::string script =
        "source \"$1\"; line=$2; "
        "COMP_LINE=$line; COMP_POINT=${#line}; "
        // The words as bash splits them: white space, and each run of the other word-break
        // characters a word of its own.
        "COMP_WORDS=(); w=''; br=''; "
        "for ((i = 0; i < ${#line}; i++)); do c=${line:i:1}; "
        "  if [[ $c == [[:space:]] ]]; then [[ -n $w ]] && COMP_WORDS+=(\"$w\"); w=''; "
        "  elif [[ $COMP_WORDBREAKS == *\"$c\"* ]]; then [[ -n $w && -z $br ]] && "
        "    COMP_WORDS+=(\"$w\") && w=''; w+=$c; br=1; "
        "  else [[ -n $br ]] && COMP_WORDS+=(\"$w\") && w=''; br=''; w+=$c; fi; done; "
        "COMP_WORDS+=(\"$w\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
        "[[ $line == *[[:space:]] ]] && COMP_WORDS+=('') && COMP_CWORD=$((COMP_CWORD + 1)); "
        // What stands before the part bash replaces: up to the last word-break character, or
        // up to an "@" or "$", which bash keeps at the start of the part it replaces.
        "last=${line##*[[:space:]]}; kept=''; "
        "for ((i = ${#last} - 1; i >= 0; i--)); do c=${last:i:1}; "
        "  if [[ $c == [@\\$] ]]; then kept=${last:0:i}; break; "
        "  elif [[ $COMP_WORDBREAKS == *\"$c\"* ]]; then kept=${last:0:i+1}; break; fi; done; "
        "PATH=$3:$PATH; _treskel; "
        "for reply in \"${COMPREPLY[@]}\"; do printf '%s\\n' \"$kept$reply\"; done";
    std::vector<std::string> command{"/bin/bash",
                                     "-c",
                                     script,
                                     "bash",
                                     TRESKEL_COMPLETION,
                                     line,
                                     std::filesystem::path(TRESKEL_CLI).parent_path().string()};
    ToolResult result = RunCommand(dir, command);
    EXPECT_EQ(result.status, 0) << result.err;
    std::set<std::string> offered;
    std::istringstream lines(result.out);
    for (std::string answer; std::getline(lines, answer);)
        if (!answer.empty())
            offered.insert(answer);
    return offered;
}

TEST(ManualAndCompletion, HelpListsCommandsAndOptions) {
    // The reading of the help that the tests below rest on.
    EXPECT_THAT(Commands(), ::testing::IsSupersetOf({"get", "set", "run"}));
    EXPECT_THAT(Options({"--help"}), ::testing::IsSupersetOf({"-h", "--help", "--version"}));
    EXPECT_THAT(Options({"run", "--help"}),
                ::testing::IsSupersetOf({"-h", "--help", "-o", "--output", "--dry-run"}));
}

TEST(ManualAndCompletion, ManualNamesEveryCommandAndOption) {
    const std::string options = ManualSection(".SH OPTIONS");
    for (const std::string& option : Options({"--help"}))
        EXPECT_TRUE(NamesOption(options, option)) << option;
    for (const std::string& command : Commands()) {
        const std::string section = ManualSection(".SS \"" + command + " ");
        ASSERT_FALSE(section.empty()) << "no section for " << command;
        for (const std::string& option : Options({command, "--help"}))
            EXPECT_TRUE(NamesOption(section, option)) << command << " " << option;
    }
}

TEST(ManualAndCompletion, ManualHeaderCarriesDateAndVersion) {
    // The header line, after the comments that may stand before it.
    const std::string manual = "\n" + ReadFile(TRESKEL_MANUAL);
    EXPECT_TRUE(
        std::regex_search(manual, std::regex("\n\\.TH TRESKEL 1 \"[0-9]{4}-[0-9]{2}-[0-9]{2}\" "
                                             "\"treskel " TRESKEL_VERSION "\" ")))
        << manual.substr(0, 200);
}

TEST(ManualAndCompletion, CompletionOffersEveryCommandAndOption) {
    TempDir dir;
    std::set<std::string> first = Complete(dir.Path(), {""});
    for (const std::string& command : Commands())
        EXPECT_TRUE(first.contains(command)) << command;
    std::set<std::string> top = Complete(dir.Path(), {"-"});
    for (const std::string& option : Options({"--help"}))
        EXPECT_TRUE(top.contains(option)) << option;
    for (const std::string& command : Commands()) {
        std::set<std::string> offered = Complete(dir.Path(), {command, "-"});
        for (const std::string& option : Options({command, "--help"}))
            EXPECT_TRUE(offered.contains(option)) << command << " " << option;
    }
}

struct CompletionCase {
    std::vector<std::string> words; // after "treskel", the last one being typed
    std::set<std::string> offered;
};

void PrintTo(const CompletionCase& c, std::ostream* out) {
    *out << Joined(c.words);
}

class Completion : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(Completion, OffersFilesAndPaths) {
    FamilyDir dir;
    WriteFile(dir.File("edits.txt"), "");
    EXPECT_EQ(Complete(dir.Path(), GetParam().words), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Completion,
    ::testing::Values(
        // Files where a file goes: the document, the output, the script.
        CompletionCase{{"get", ""}, {"edits.txt", "family.xml"}},
        CompletionCase{{"set", "-o", "f"}, {"family.xml"}},
        CompletionCase{{"run", "family.xml", "e"}, {"edits.txt"}},
        CompletionCase{{"ls", "--paths", "fam"}, {"family.xml"}},
        // Paths of the document on the line, a level at a time.
        CompletionCase{{"get", "family.xml", "/Family/M"}, {"/Family/Mother", "/Family/My"}},
        CompletionCase{{"set", "--int", "-o", "out.xml", "family.xml", "/Family/My/C"},
                       {"/Family/My/Child", "/Family/My/Child[1]", "/Family/My/Child[2]"}},
        CompletionCase{{"get", "family.xml", "/Family/Uncle/@"},
                       {"/Family/Uncle/@Age", "/Family/Uncle/@Sex"}},
        // After "@", which bash breaks words at, and inside predicates.
        CompletionCase{{"get", "family.xml", "/Family/Uncle/@S"}, {"/Family/Uncle/@Sex"}},
        CompletionCase{{"get", "family.xml", "/Family/My/Child[@"}, {"/Family/My/Child[@Age"}},
        CompletionCase{
            {"set", "family.xml", "/Family/My["},
            {"/Family/My[@Name", "/Family/My[@Age", "/Family/My[Wife", "/Family/My[Child"}},
        CompletionCase{{"get", "family.xml", "/Family/My[W"}, {"/Family/My[Wife"}},
        // Options that take a value are passed over: the file is the next word.
        CompletionCase{{"insert", "--comment", "note", "family.xml", "/Family/U"},
                       {"/Family/Uncle"}},
        // Nothing for a path of a file that is not there, nor for an unknown command.
        CompletionCase{{"get", "missing.xml", "/F"}, {}}, CompletionCase{{"nope", ""}, {}}));

} // namespace
} // namespace treskel::test
