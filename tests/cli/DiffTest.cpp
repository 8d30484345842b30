// SPDX-License-Identifier: MIT
// --diff: the edit is shown as a unified diff and nothing is written; --each: every file a
// pattern matches is edited on its own.

#include "ToolRunner.h"

namespace treskel::test {
namespace {

// Ten elements on lines 2 to 10, so that hunks can be apart or merged.
constexpr const char* kLetters = "<r>\n"
                                 "  <a>1</a>\n"
                                 "  <b>2</b>\n"
                                 "  <c>3</c>\n"
                                 "  <d>4</d>\n"
                                 "  <e>5</e>\n"
                                 "  <f>6</f>\n"
                                 "  <g>7</g>\n"
                                 "  <h>8</h>\n"
                                 "  <i>9</i>\n"
                                 "</r>\n";

struct DiffCase {
    std::string content;           // of d.xml
    std::vector<std::string> args; // the command line, --diff included
    int status;
    std::string out;
    std::string input = "";
};

void PrintTo(const DiffCase& c, std::ostream* out) {
    *out << Joined(c.args);
}

class Diff : public ::testing::TestWithParam<DiffCase> {};

TEST_P(Diff, PrintsTheChangeAndWritesNothing) {
    TempDir dir;
    const DiffCase& c = GetParam();
    WriteFile(dir.File("d.xml"), c.content);
    ToolResult result = RunTool(dir.Path(), c.args, c.input);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(ReadFile(dir.File("d.xml")), c.content);
    EXPECT_EQ(dir.EntryCount(), 1u); // no temporary file, no output
}

INSTANTIATE_TEST_SUITE_P(
    Hunks, Diff,
    ::testing::Values(
        // Changes 7 lines apart make two hunks; 5 apart, one.
        DiffCase{kLetters,
                 {"set", "--diff", "d.xml", "/r/a", "x", "/r/i", "y"},
                 5,
                 "--- d.xml\n+++ d.xml\n"
                 "@@ -1,5 +1,5 @@\n <r>\n-  <a>1</a>\n+  <a>x</a>\n   <b>2</b>\n   <c>3</c>\n"
                 "   <d>4</d>\n"
                 "@@ -7,5 +7,5 @@\n   <f>6</f>\n   <g>7</g>\n   <h>8</h>\n-  <i>9</i>\n"
                 "+  <i>y</i>\n </r>\n"},
        DiffCase{kLetters,
                 {"set", "d.xml", "/r/a", "x", "/r/g", "y", "--diff"},
                 5,
                 "--- d.xml\n+++ d.xml\n"
                 "@@ -1,11 +1,11 @@\n <r>\n-  <a>1</a>\n+  <a>x</a>\n   <b>2</b>\n   <c>3</c>\n"
                 "   <d>4</d>\n   <e>5</e>\n   <f>6</f>\n-  <g>7</g>\n+  <g>y</g>\n   <h>8</h>\n"
                 "   <i>9</i>\n </r>\n"},
        DiffCase{kLetters,
                 {"rm", "--diff", "d.xml", "/r/e"},
                 5,
                 "--- d.xml\n+++ d.xml\n"
                 "@@ -3,7 +3,6 @@\n   <b>2</b>\n   <c>3</c>\n   <d>4</d>\n-  <e>5</e>\n"
                 "   <f>6</f>\n   <g>7</g>\n   <h>8</h>\n"},
        DiffCase{kLetters,
                 {"insert", "--diff", "d.xml", "/r/c", "n", "--after"},
                 5,
                 "--- d.xml\n+++ d.xml\n"
                 "@@ -2,6 +2,7 @@\n   <a>1</a>\n   <b>2</b>\n   <c>3</c>\n+  <n />\n"
                 "   <d>4</d>\n   <e>5</e>\n   <f>6</f>\n"},
        // A script's lines print to standard error; standard output holds the diff alone.
        DiffCase{kLetters,
                 {"run", "--diff", "d.xml", "-"},
                 5,
                 "--- d.xml\n+++ d.xml\n"
                 "@@ -6,6 +6,5 @@\n   <e>5</e>\n   <f>6</f>\n   <g>7</g>\n-  <h>8</h>\n"
                 "-  <i>9</i>\n+  <h>9</h>\n </r>\n",
                 "get /r/h\nrm /r/h\nrename /r/i h\n"}));

INSTANTIATE_TEST_SUITE_P(
    NoChange, Diff,
    ::testing::Values(
        // Nothing would change: status 0 and nothing printed, an edit undone by the next too.
        DiffCase{kLetters, {"set", "--diff", "d.xml", "/r/a", "1"}, 0, ""},
        DiffCase{kLetters, {"run", "--diff", "d.xml", "-"}, 0, "", "set /r/a 0\nset /r/a 1\n"},
        // A failure is a failure, with nothing on standard output.
        DiffCase{kLetters, {"set", "--diff", "--no-create", "d.xml", "/r/z", "1"}, 1, ""},
        DiffCase{kLetters, {"rm", "--diff", "d.xml", "/r"}, 4, ""}));

// Line ends are kept as they are, and a last line without one is marked.
INSTANTIATE_TEST_SUITE_P(
    UnusualBytes, Diff,
    ::testing::Values(
        DiffCase{"<r>\r\n  <a>1</a>\r\n</r>",
                 {"set", "--diff", "d.xml", "/r/a", "2"},
                 5,
                 "--- d.xml\n+++ d.xml\n@@ -1,3 +1,3 @@\n <r>\r\n-  <a>1</a>\r\n+  <a>2</a>\r\n"
                 " </r>\n\\ No newline at end of file\n"},
        DiffCase{"<r><a>1</a></r>",
                 {"set", "--diff", "d.xml", "/r/a", "2"},
                 5,
                 "--- d.xml\n+++ d.xml\n@@ -1 +1 @@\n-<r><a>1</a></r>\n"
                 "\\ No newline at end of file\n+<r><a>2</a></r>\n"
                 "\\ No newline at end of file\n"},
        DiffCase{"<r>\n\t<a>\xc3\xa9</a>\n</r>\n",
                 {"set", "--diff", "d.xml", "/r/a", "\xe6\xbc\xa2"},
                 5,
                 "--- d.xml\n+++ d.xml\n@@ -1,3 +1,3 @@\n <r>\n-\t<a>\xc3\xa9</a>\n"
                 "+\t<a>\xe6\xbc\xa2</a>\n </r>\n"}));

// A large file with one line changed gives one small hunk.
TEST(DiffOfALargeFile, ShowsOnlyTheChangedLine) {
    TempDir dir;
    std::string text = "<r>\n";
    for (int i = 0; i < 60000; ++i)
        text += "  <item>value " + std::to_string(i) + "</item>\n";
    text += "</r>\n";
    WriteFile(dir.File("big.xml"), text);
    ToolResult result = RunTool(dir.Path(), {"set", "--diff", "big.xml", "/r/item[30000]", "x"});
    EXPECT_EQ(result.status, 5) << result.err;
    EXPECT_EQ(result.out, "--- big.xml\n+++ big.xml\n@@ -29999,7 +29999,7 @@\n"
                          "   <item>value 29997</item>\n   <item>value 29998</item>\n"
                          "   <item>value 29999</item>\n-  <item>value 30000</item>\n"
                          "+  <item>x</item>\n   <item>value 30001</item>\n"
                          "   <item>value 30002</item>\n   <item>value 30003</item>\n");
    EXPECT_EQ(ReadFile(dir.File("big.xml")), text);
}

// --each: good.xml and also.xml take the edit; broken.xml does not parse, and in lacks.xml the
// path does not resolve without creating.
struct EachCase {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::vector<std::string> named; // the files standard error names
    bool saved;                     // whether good.xml and also.xml were edited
    std::string input = "";
};

void PrintTo(const EachCase& c, std::ostream* out) {
    *out << Joined(c.args);
}

class Each : public ::testing::TestWithParam<EachCase> {};

TEST_P(Each, EditsEveryFileOnItsOwn) {
    TempDir dir;
    std::filesystem::create_directory(dir.Path() / "conf");
    const std::string good = "<c>\n  <v>1</v>\n</c>\n";
    const std::string broken = "<c>\n  <v>1</c>\n";
    const std::string lacks = "<c/>\n";
    WriteFile(dir.File("conf/good.xml"), good);
    WriteFile(dir.File("conf/also.xml"), good);
    WriteFile(dir.File("conf/broken.xml"), broken);
    WriteFile(dir.File("conf/lacks.xml"), lacks);
    const EachCase& c = GetParam();

    ToolResult result = RunTool(dir.Path(), c.args, c.input);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, c.out);
    for (const std::string name : {"good", "also", "broken", "lacks"}) {
        const bool named = std::find(c.named.begin(), c.named.end(), name) != c.named.end();
        EXPECT_EQ(result.err.find("treskel: conf/" + name + ".xml: ") != std::string::npos, named)
            << name << ": " << result.err;
    }
    const std::string edited = c.saved ? "<c>\n  <v>2</v>\n</c>\n" : good;
    EXPECT_EQ(ReadFile(dir.File("conf/good.xml")), edited);
    EXPECT_EQ(ReadFile(dir.File("conf/also.xml")), edited);
    EXPECT_EQ(ReadFile(dir.File("conf/broken.xml")), broken);
    EXPECT_EQ(ReadFile(dir.File("conf/lacks.xml")), lacks);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "conf"),
                            std::filesystem::directory_iterator()),
              4);
}

const std::string kAlsoDiff = "--- conf/also.xml\n+++ conf/also.xml\n@@ -1,3 +1,3 @@\n <c>\n"
                              "-  <v>1</v>\n+  <v>2</v>\n </c>\n";
const std::string kGoodDiff = "--- conf/good.xml\n+++ conf/good.xml\n@@ -1,3 +1,3 @@\n <c>\n"
                              "-  <v>1</v>\n+  <v>2</v>\n </c>\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Each,
    ::testing::Values(
        EachCase{{"set", "--each", "conf/[ag]*.xml", "/c/v", "2"}, 0, "", {}, true},
        // The worst status wins: a file error (3) over a path that does not resolve (1).
        EachCase{{"set", "--no-create", "--each", "conf/*.xml", "/c/v", "2"},
                 3,
                 "",
                 {"broken", "lacks"},
                 true},
        EachCase{{"set", "--each", "--no-create", "conf/[agl]*.xml", "/c/v", "2"},
                 1,
                 "",
                 {"lacks"},
                 true},
        // A diff per file that would change, then the failure's status over the diffs' 5.
        EachCase{{"set", "--diff", "--each", "conf/[ag]*.xml", "/c/v", "2"},
                 5,
                 kAlsoDiff + kGoodDiff,
                 {},
                 false},
        EachCase{{"set", "--diff", "--no-create", "--each", "conf/*.xml", "/c/v", "2"},
                 3,
                 kAlsoDiff + kGoodDiff,
                 {"broken", "lacks"},
                 false},
        EachCase{{"set", "--diff", "--each", "conf/[ag]*.xml", "/c/v", "1"}, 0, "", {}, false},
        // run reads its script once; what a line prints is marked with its file.
        EachCase{{"run", "--each", "conf/*.xml", "-"},
                 3,
                 "conf/also.xml:2\nconf/good.xml:2\n",
                 {"broken", "lacks"},
                 true,
                 "set --no-create /c/v 2\nget /c/v\n"}));

} // namespace
} // namespace treskel::test
