// SPDX-License-Identifier: MIT
// Exit statuses and messages of commands that fail, and that a failed command leaves the file
// whole; help and version.

#include "ToolRunner.h"

namespace treskel::test {
namespace {

// Runs the tool with command lines that must fail and checks what each failure leaves behind: the
// status, the message and an unchanged family.xml. Each row of the tables below is one
// FailureCase, and one parameterized test body runs them all, building a new directory for every
// row so that no row sees another's files. The tables are grouped by the reason for the failure,
// which mostly decides the status. The last test stands apart: it asks for help and version, which
// succeed, and compares their text.
struct FailureCase {
    // Nothing is added to these words, so a row names its own file, and file names are relative to
    // the directory of the test. An empty list is a case too: the tool run without a command.
    std::vector<std::string> args; // the whole command line; family.xml and bad.xml exist
    // 1: a path does not resolve or matches nothing. 2: wrong usage, invalid paths included. 3: a
    // file or standard input cannot be read, parsed or written. 4: the document does not allow the
    // edit.
    int status;
    // Searched for as a substring, so a row gives just the words that tell its failure from
    // others, such as "excludes". An empty string would match any message.
    std::string message; // part of what standard error says
    // Given to the tool as standard input. It stays the last field, with a default, so that the
    // rows that read nothing from there can end at the message.
    std::string input = "";
};

// GoogleTest finds this overload through the namespace of FailureCase, so the two must stay in the
// same one. A failing row is then shown by its command line instead of the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << Joined(c.args);
}

class FailingCommands : public ::testing::TestWithParam<FailureCase> {};

// The checks after the run are all EXPECT, so one wrong status does not hide what happened to the
// message or the files. Those on the status and the message also print standard error, which
// usually tells why a row went wrong.
TEST_P(FailingCommands, ReportAndLeaveTheFileWhole) {
    FamilyDir dir;
    WriteFile(dir.File("bad.xml"), "<a>\n  <b></a>\n");
    const FailureCase& c = GetParam();
    ToolResult result = dir.Run(c.args, c.input);
    EXPECT_EQ(result.status, c.status) << result.err;
    // Holds even when part of the command could have been answered: a get of a good path followed
    // by an invalid one must not print the first value.
    EXPECT_EQ(result.out, "");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: a message with anything before "treskel: " fails.
    EXPECT_EQ(result.err.rfind("treskel: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // A single carriage return anywhere in standard error fails the row.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\r'), 0);
    // Compared byte for byte. This matters most for the rows with two pairs, where the first edit
    // is good and is made in memory before the second one fails: neither may reach the file.
    EXPECT_EQ(ReadFile(dir.Family()), FamilyDir::Original());
    // The two are family.xml and bad.xml. A row that fails with "-o out.xml" would leave a third
    // entry if the output were created before the edit is known to succeed.
    EXPECT_EQ(dir.EntryCount(), 2u); // no temporary or output file left behind
}

// Faults of the command line itself, all status 2. They are told before any script is opened:
// x.txt does not exist, yet the rows that name it expect 2 for the excluded options and not 3 for
// a missing file. With --int the whole word must be a number, so "2x" is refused and not read as
// 2.
INSTANTIATE_TEST_SUITE_P(
    Usage, FailingCommands,
    ::testing::Values(
        FailureCase{{}, 2, "a command is required"},
        FailureCase{{"frob", "family.xml"}, 2, "unknown command \"frob\""},
        FailureCase{{"get", "family.xml"}, 2, "PATH is required"},
        FailureCase{{"set", "family.xml", "/Family/Father", "Bo", "/Family/Mother"},
                    2,
                    "the path \"/Family/Mother\" has no value"},
        FailureCase{
            {"set", "--int", "family.xml", "/Family/My/@Age", "2x"}, 2, "\"2x\" is not an integer"},
        FailureCase{{"rm", "family.xml", "/Family/My", "/Family/Uncle"}, 2, "not expected"},
        FailureCase{{"ls", "family.xml", "--depth", "2"}, 2, "--depth"},
        FailureCase{{"paste", "-", "/Family/Father", "-"}, 2, "both come from standard input"},
        FailureCase{{"run", "family.xml", "x.txt", "--dry-run", "-o", "out.xml"}, 2, "excludes"},
        FailureCase{{"run", "family.xml", "x.txt", "--dry-run", "--diff"}, 2, "excludes"},
        FailureCase{{"set", "--diff", "family.xml", "/a", "1", "-o", "out.xml"}, 2, "excludes"},
        FailureCase{{"rm", "--each", "*.xml", "/a", "-o", "-"}, 2, "excludes"},
        FailureCase{{"set", "--each", "-", "/a", "1"}, 2, "not standard input"},
        // The shell expanded the pattern: the second name would be read as a path.
        FailureCase{{"set", "--each", "family.xml", "bad.xml", "/a", "1"}, 2, "has no wildcard"},
        FailureCase{{"get", "--each", "*.xml", "/a"}, 2, "--each"}));

INSTANTIATE_TEST_SUITE_P(
    Files, FailingCommands,
    ::testing::Values(
        FailureCase{{"get", "missing.xml", "/a"}, 3, "missing.xml"},
        FailureCase{{"set", "bad.xml", "/a", "1"}, 3, "bad.xml: Cannot parse \"bad.xml\""},
        FailureCase{{"get", "bad.xml", "/a"}, 3, "at line 2, column 8"},
        FailureCase{{"get", "-", "/a"}, 3, "<stdin>: Cannot parse XML text", "<a><b></a>"},
        FailureCase{{"get", "-", "/a"},
                    3,
                    "treskel: <stdin>: Cannot parse XML text: namespace error: element \"p:b\": "
                    "prefix p is not declared at line 2, column 4",
                    "<a>\n  <p:b/></a>"},
        // A device with no end is refused by its first bytes, not read without end.
        FailureCase{{"get", "/dev/zero", "/a"}, 3, "/dev/zero: Cannot parse \"/dev/zero\""},
        FailureCase{{"run", "family.xml", "missing.txt"}, 3, "missing.txt"},
        FailureCase{{"set", "--each", "missing*.xml", "/a", "1"}, 3, "no file matches"},
        FailureCase{{"run", "--each", "*.xml", "missing.txt"}, 3, "missing.txt"},
        FailureCase{{"set", "family.xml", "/Family/Father", "Bo", "-o", "no/such/dir/out.xml"},
                    3,
                    "no/such/dir/out.xml"}));

// The command line is right and family.xml parses, but the document cannot take the edit: status
// 4. set creates missing elements, so "/Aunt" is not an unresolved path with status 1 but a
// refused second root. Text to paste that does not parse is also 4, since it comes from the
// command line; the same fault in the document is 3.
INSTANTIATE_TEST_SUITE_P(
    RefusedEdits, FailingCommands,
    ::testing::Values(
        FailureCase{{"set", "family.xml", "/Family/My", "x"},
                    4,
                    "family.xml: Cannot set the value of element \"My\""},
        // The first pair was written in memory; the file keeps neither.
        FailureCase{
            {"set", "family.xml", "/Family/Father", "Bo", "/Family/My", "x"}, 4, "element \"My\""},
        FailureCase{{"set", "family.xml", "/Aunt", "Ida"}, 4, "beside the root element"},
        FailureCase{{"set", "family.xml", "/@Age", "1"}, 4, "on the document node"},
        FailureCase{{"rm", "family.xml", "/"}, 4, "document node cannot be removed"},
        FailureCase{{"paste", "family.xml", "/Family/My/@Age", "<Age><x/></Age>"},
                    4,
                    "Cannot paste \"Age\" onto \"/Family/My/@Age\": an attribute takes only text"},
        FailureCase{{"paste", "family.xml", "/Family/Mother", "<M>"}, 4, "Cannot parse"}));

// insert, rename, mv and cp create nothing, and name what they refuse.
INSTANTIATE_TEST_SUITE_P(
    RefusedPlacing, FailingCommands,
    ::testing::Values(
        FailureCase{{"insert", "family.xml", "/Family", "Aunt", "--after"},
                    4,
                    "family.xml: Cannot add element \"Aunt\" beside the root element \"Family\": "
                    "a document has one root element"},
        FailureCase{{"insert", "family.xml", "/Family/Aunt", "Son"},
                    1,
                    "family.xml: \"/Family/Aunt\" does not resolve"},
        FailureCase{{"insert", "family.xml", "/Family/My[x]", "Son"}, 2, "invalid path"},
        FailureCase{{"insert", "family.xml", "/Family"}, 2, "needs a NAME"},
        FailureCase{{"insert", "family.xml", "/Family", "X", "--comment", "c"}, 2, "not both"},
        FailureCase{{"insert", "family.xml", "/Family", "X", "--before", "--after"}, 2, "excludes"},
        FailureCase{{"insert", "family.xml", "/Family", "--comment", "a--b"}, 4, "\"--\""},
        FailureCase{{"rename", "family.xml", "/Family/My", "a b"},
                    4,
                    "\"a b\" is not a valid XML element name"},
        FailureCase{{"rename", "family.xml", "/Family/My/@Age", "Name"}, 4, "already has one"},
        FailureCase{{"mv", "family.xml", "/Family/My", "/Family/My/Wife"},
                    4,
                    "into itself or below itself"},
        FailureCase{{"mv", "family.xml", "/Family/My/@Age", "/Family/Father", "--after"},
                    4,
                    "an attribute has no place among child nodes"},
        FailureCase{{"cp", "family.xml", "/Family/My", "/Family/Aunt"},
                    1,
                    "\"/Family/Aunt\" does not resolve"},
        FailureCase{{"cp", "family.xml", "/Family", "/Family", "--before"},
                    4,
                    "a document has one root element"}));

// A path to write that does not resolve and is not created, with --no-create or because a
// negative index names no element to create: status 1, the file untouched and no output file.
INSTANTIATE_TEST_SUITE_P(
    NotCreated, FailingCommands,
    ::testing::Values(
        FailureCase{{"set", "--no-create", "family.xml", "/Family/Aunt", "Ida"},
                    1,
                    "family.xml: \"/Family/Aunt\" does not resolve"},
        // The first pair resolves and is written in memory; the file keeps neither.
        FailureCase{{"set", "--no-create", "family.xml", "/Family/Father", "Bo",
                     "/Family/My/@Height", "1", "-o", "out.xml"},
                    1,
                    "\"/Family/My/@Height\" does not resolve"},
        FailureCase{{"set", "--no-create", "family.xml", "/Family/My/Child[@Age='7']/@Name", "x"},
                    1,
                    "\"/Family/My/Child[@Age='7']/@Name\" does not resolve"},
        FailureCase{{"empty", "--no-create", "family.xml", "/Family//Uncle/Son"},
                    1,
                    "\"/Family/Uncle/Son\" does not resolve"},
        FailureCase{{"paste", "--no-create", "family.xml", "/Family/Mother/x", "<x>1</x>"},
                    1,
                    "\"/Family/Mother/x\" does not resolve"},
        FailureCase{{"empty", "family.xml", "/Family/My/Child[-1]"},
                    1,
                    "\"/Family/My/Child[-1]\" does not resolve"},
        // rm of what is not there fails as every other command does.
        FailureCase{{"rm", "family.xml", "/Family/Aunt"}, 1, "\"/Family/Aunt\" does not resolve"},
        // --all: a path that matches nothing.
        FailureCase{{"get", "--all", "family.xml", "/Family/My/Child[@Age='7']"},
                    1,
                    "\"/Family/My/Child[@Age='7']\" matches nothing"},
        FailureCase{
            {"set", "--all", "family.xml", "/Family/My/Child/@Age", "1", "/Family/Son", "2"},
            1,
            "\"/Family/Son\" matches nothing"},
        FailureCase{{"rm", "--all", "family.xml", "/Family/Aunt/Wife"},
                    1,
                    "\"/Family/Aunt/Wife\" matches nothing"}));

// A path that cannot be valid is wrong usage, whichever command it is given to; the message
// names the segment and what is wrong with it.
INSTANTIATE_TEST_SUITE_P(
    InvalidPaths, FailingCommands,
    ::testing::Values(
        FailureCase{{"get", "family.xml", "/Family/Father", "/Family/My/Child[abc]"},
                    2,
                    "family.xml: invalid path \"/Family/My/Child[abc]\": \"Child[abc]\": the "
                    "index \"abc\" is not a whole number"},
        FailureCase{{"ls", "family.xml", "/Family/My/Child[1.9]"},
                    2,
                    "\"Child[1.9]\": the index \"1.9\" is not a whole number"},
        FailureCase{{"xml", "family.xml", "/Family/My/Child[2147483648]"},
                    2,
                    "the index \"2147483648\" is too large (the largest is 2147483647)"},
        FailureCase{{"tree", "family.xml", "/Family/My/Child[]"}, 2, "the brackets hold no index"},
        FailureCase{{"path", "family.xml", "/Family//My/Child[last()]"},
                    2,
                    "invalid path \"/Family/My/Child[last()]\""},
        FailureCase{{"set", "family.xml", "/Family/Aunt/Child[x]", "1"},
                    2,
                    "invalid path \"/Family/Aunt/Child[x]\""},
        FailureCase{{"rm", "family.xml", "/Family/My/Child[@name=x]"},
                    2,
                    "\"Child[@name=x]\": the value must stand in quotes"},
        FailureCase{
            {"empty", "family.xml", "/Family/My/Child[1]x[2]"}, 2, "\"x[2]\" follows the index"},
        // Typos are refused, never read as something else: a missing "/" before "@", two
        // indexes, a name that is no XML name.
        FailureCase{{"empty", "family.xml", "/Family/My[0]@Age"},
                    2,
                    "invalid path \"/Family/My[0]@Age\": \"My[0]@Age\": \"@Age\" follows the "
                    "index"},
        FailureCase{{"rm", "--all", "family.xml", "/Family/My/Child[1][2]"},
                    2,
                    "\"Child[1][2]\": a segment takes one index"},
        FailureCase{{"set", "family.xml", "/Family/bad name/x", "1"},
                    2,
                    "invalid path \"/Family/bad name/x\": \"bad name\": \"bad name\" is not an "
                    "XML name"},
        FailureCase{{"paste", "family.xml", "/Family/Aunt[one]/Son", "<a/>"},
                    2,
                    "invalid path \"/Family/Aunt[one]/Son\""},
        FailureCase{{"get", "family.xml", "/Family/My/Child[@Age='15'"},
                    2,
                    "invalid path \"/Family/My/Child[@Age='15'\": \"Child[@Age='15'\": \"[\" is "
                    "not closed"},
        FailureCase{{"set", "--no-create", "family.xml", "/Family/My/Child[@Age = '1']/@x", "1"},
                    2,
                    "\"Child[@Age = '1']\": blanks stand around \"=\""},
        FailureCase{
            {"xml", "family.xml", "/Family/My/Child[@Age='it's']"}, 2, "the value holds a quote"}));

// Needs no document, so the directory stays empty: help and version must work without any file to
// read.
TEST(Help, EveryCommandHasHelpWithAnExample) {
    TempDir dir;
    ToolResult top = RunTool(dir.Path(), {"--help"});
    EXPECT_EQ(top.status, 0);
    EXPECT_NE(top.out.find("Exit status:"), std::string::npos);
    for (const char* command :
         {"get", "set", "ls", "tree", "xml", "rm", "empty", "paste", "path", "run"}) {
        // The line break, the two blanks before the name and the blank after it make this match an
        // entry of the command list, not the same word inside a sentence or a longer name.
        EXPECT_NE(top.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
        ToolResult help = RunTool(dir.Path(), {command, "--help"});
        EXPECT_EQ(help.status, 0) << command;
        // The heading and the example line are looked for separately. The second search wants
        // family.xml right after the command, so each help text needs an example in which no
        // option comes between them.
        EXPECT_NE(help.out.find(std::string("Example:\n  ")), std::string::npos) << command;
        EXPECT_NE(help.out.find(std::string("treskel ") + command + " family.xml"),
                  std::string::npos)
            << command;
    }
    EXPECT_NE(RunTool(dir.Path(), {"run", "--help"}).out.find("goes to standard error"),
              std::string::npos);
    // The words for the status that the rows with invalid paths expect; a change to either has to
    // be made in both.
    EXPECT_NE(top.out.find("2 wrong usage, an invalid path included"), std::string::npos);
    ToolResult version = RunTool(dir.Path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    // Adjacent literals are joined when compiling, so TRESKEL_VERSION must expand to a string
    // literal. The whole output is compared, and an extra line would fail.
    EXPECT_EQ(version.out, "treskel " TRESKEL_VERSION "\n"); // "treskel 0.2.0"
}

} // namespace
} // namespace treskel::test
