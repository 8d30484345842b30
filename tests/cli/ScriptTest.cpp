// SPDX-License-Identifier: MIT
// run: scripts of commands against one document.

#include "ToolRunner.h"

#include <sys/stat.h>

namespace treskel::test {
namespace {

// The script's lines run against one document: the context that "//" sets carries to the
// lines after it, comments and blank lines are skipped, reads print as they run, and the file
// is saved once at the end.
TEST(Script, ContextCarriesFromLineToLine) {
    FamilyDir dir;
    WriteFile(dir.File("edit.txt"), "# move to the family\r\n"
                                    "get /Family//Father\n"
                                    "\n"
                                    "set Mother 'Sunnet Ann' Uncle//@Age 36\n"
                                    "   # the context is now /Family/Uncle\n"
                                    "set Son Tom\n"
                                    "path Son\n"
                                    "rm ../My//Child[1]\n"
                                    "ls --paths ''\n"
                                    "get ../Uncle/Son ../Uncle/@Age ../Mother");
    ToolResult result = dir.Run({"run", "family.xml", "edit.txt"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Orvald\n"
                          "/Family/Uncle/Son\n"
                          "/Family/My/@Name\n/Family/My/@Age\n/Family/My/Wife\n"
                          "/Family/My/Child\n/Family/My/Child[1]\n"
                          "Tom\n36\nSunnet Ann\n");
    EXPECT_EQ(dir.Run({"get", "family.xml", "/Family/My/Child[1]", "/Family/Uncle/Son"}).out,
              "Donald Duck\nTom\n");
}

struct QuotingCase {
    std::string line;  // a set line
    std::string value; // what /Family/Father holds afterwards
};

void PrintTo(const QuotingCase& c, std::ostream* out) {
    *out << c.line;
}

class ScriptQuoting : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(ScriptQuoting, WordsAreQuotedAsInAShellAndNothingIsExpanded) {
    FamilyDir dir;
    ToolResult result = dir.Run({"run", "family.xml", "-"}, GetParam().line + "\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(dir.Run({"get", "family.xml", "/Family/Father"}).out, GetParam().value + "\n");
    EXPECT_EQ(dir.EntryCount(), 1u); // nothing was run that could make a file
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptQuoting,
    ::testing::Values(
        QuotingCase{"set /Family/Father \"Old  Orvald\"", "Old  Orvald"},
        QuotingCase{"set\t/Family/Father   'a \"b\" \\c'", "a \"b\" \\c"},
        QuotingCase{"set /Family/Father \"say \\\"hi\\\" \\\\ \\n\"", "say \"hi\" \\ \\n"},
        QuotingCase{"set /Family/Father it\\'s\\ ok", "it's ok"},
        QuotingCase{"set /Family/Father pre'fix'\"ed\"", "prefixed"},
        QuotingCase{"set /Family/Father ''", ""}, QuotingCase{"set /Family/Father #1", "#1"},
        QuotingCase{"set /Family/Father -5", "-5"}, QuotingCase{"set -- /Family/Father -x", "-x"},
        QuotingCase{"set /Family/Father '$(touch x)'", "$(touch x)"},
        QuotingCase{"set /Family/Father \"`touch x` $HOME\"", "`touch x` $HOME"},
        QuotingCase{"set /Family/Father ~/*", "~/*"},
        QuotingCase{"set /Family/Father '[1,2]'", "[1,2]"},
        QuotingCase{"set /Family/Father []", "[]"}));

struct ScriptFailure {
    std::string script;
    int status;
    std::string message;
};

void PrintTo(const ScriptFailure& c, std::ostream* out) {
    *out << c.script;
}

class ScriptFailures : public ::testing::TestWithParam<ScriptFailure> {};

// A line that fails stops the script with the status of its command and a message naming the
// file and the script line; the file keeps none of the edits of the lines before it.
TEST_P(ScriptFailures, StopTheScriptAndSaveNothing) {
    FamilyDir dir;
    WriteFile(dir.File("edit.txt"), "set /Family/Father Bo\n# comment\n" + GetParam().script);
    ToolResult result = dir.Run({"run", "family.xml", "edit.txt"});
    EXPECT_EQ(result.status, GetParam().status) << result.err;
    EXPECT_EQ(result.err, "treskel: family.xml: edit.txt:3: " + GetParam().message + "\n");
    EXPECT_EQ(ReadFile(dir.Family()), FamilyDir::Original());
    EXPECT_EQ(dir.EntryCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptFailures,
    ::testing::Values(
        ScriptFailure{"get /Family/Nobody\nset /Family/Mother Ann", 1,
                      "\"/Family/Nobody\" does not resolve"},
        ScriptFailure{"set --no-create /Family/Father Bo /Family/Aunt Ida", 1,
                      "\"/Family/Aunt\" does not resolve"},
        ScriptFailure{"set /Family/My x", 4,
                      "Cannot set the value of element \"My\": it holds element children"},
        ScriptFailure{"set /Family/Mother \"Ann", 2, "a double quote is not closed"},
        ScriptFailure{"remove /Family/My", 2, "unknown command \"remove\""},
        ScriptFailure{"run other.txt", 2, "unknown command \"run\""},
        ScriptFailure{"get family.xml -o out.xml /Family/Father", 2,
                      "get: The following argument was not expected: -o"},
        ScriptFailure{"paste /Family/Mother -", 2,
                      "paste: a script cannot read standard input; give the XML text"}));

TEST(Script, DryRunPrintsTheResultAndSavesNothing) {
    FamilyDir dir;
    ToolResult result = dir.Run({"run", "--dry-run", "family.xml", "-"}, "set /Family/Father Bo\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(dir.Family()), FamilyDir::Original());
    EXPECT_EQ(dir.Run({"get", "-", "/Family/Father"}, result.out).out, "Bo\n");
}

// When the document goes to standard output, what the script's lines print goes to standard
// error, so that standard output holds the document alone and can be read again.
TEST(Script, ReadLinesNeverMixWithADocumentOnStandardOutput) {
    const std::string script = "set /Family/Father Bo\n"
                               "get /Family/Father\n"
                               "path /Family//Uncle\n"
                               "ls Uncle\n"
                               "tree /Family/My/Wife\n"
                               "xml /Family/Father\n";
    const std::string printed = "Bo\n"
                                "/Family/Uncle\n"
                                "@Age = '35'\n@Sex = 'Male'\nWife = 'Brisa'\n"
                                "@Age = '23'\n"
                                "<Father>Bo</Father>\n";
    FamilyDir dir;
    WriteFile(dir.File("edit.txt"), script);
    ToolResult saved = dir.Run({"run", "family.xml", "edit.txt", "-o", "result.xml"});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, printed); // a file receives the document: the lines print as usual
    const std::string document = ReadFile(dir.File("result.xml"));

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"run", "--dry-run", "family.xml", "edit.txt"},
             {"run", "family.xml", "edit.txt", "-o", "-"},
             {"run", "-", "edit.txt"},
         }) {
        SCOPED_TRACE(Joined(args));
        ToolResult result = dir.Run(args, FamilyDir::Original());
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, document);
        EXPECT_EQ(result.err, printed);
        EXPECT_EQ(ReadFile(dir.Family()), FamilyDir::Original());
    }
}

// A file written otherwise than the tool writes it (here indented by spaces) shows whether it
// was saved.
TEST(Script, SavesOnlyWhenTheDocumentChanged) {
    TempDir dir;
    const std::string original = "<a>\n  <b>1</b>\n</a>\n";
    WriteFile(dir.File("a.xml"), original);
    for (const char* unchanged :
         {"get /a/b\nls /a\n", "set /a/b 1\n", "set /a/b 2\nset /a/b 1\n"}) {
        ToolResult result = RunTool(dir.Path(), {"run", "a.xml", "-"}, unchanged);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(ReadFile(dir.File("a.xml")), original) << unchanged;
    }
    EXPECT_EQ(RunTool(dir.Path(), {"run", "a.xml", "-"}, "set /a/b 2\n").status, 0);
    EXPECT_EQ(ReadFile(dir.File("a.xml")), "<a>\n  <b>2</b>\n</a>\n");

    // A named output receives the result, changed or not.
    EXPECT_EQ(RunTool(dir.Path(), {"run", "a.xml", "-", "-o", "copy.xml"}, "get /a/b\n").out,
              "2\n");
    EXPECT_EQ(ReadFile(dir.File("copy.xml")), "<a>\n  <b>2</b>\n</a>\n");
}

TEST(Script, DocumentFromStandardInputGoesToStandardOutput) {
    FamilyDir dir;
    WriteFile(dir.File("edit.txt"), "rm /Family/My\nrm /Family/Uncle\nset /Family/Father Bo\n");
    ToolResult result = dir.Run({"run", "-", "edit.txt"}, FamilyDir::Original());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(dir.Run({"tree", "-", "/Family"}, result.out).out,
              "Father = 'Bo'\nMother = 'Sunnet'\n");
}

} // namespace
} // namespace treskel::test
