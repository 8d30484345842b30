// SPDX-License-Identifier: MIT
// get and ls with --json and -0: values holding newlines, quotes, backslashes, control
// characters and other scripts come out unambiguous.

#include "ToolRunner.h"

namespace treskel::test {
namespace {

// a: a newline; q: quotes, a backslash, a tab and a carriage return; u: two-, three- and
// four-byte UTF-8 and DEL; e: empty; n: elements only; @t: an empty attribute.
constexpr const char* kOdd = "<r t=\"\">\n"
                             "  <a>x&#10;y</a>\n"
                             "  <q>say \"hi\" \\ back&#9;tab&#13;cr</q>\n"
                             "  <u>\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x98\x80\x7f</u>\n"
                             "  <e/>\n"
                             "  <n><k/></n>\n"
                             "</r>\n";

struct FormatCase {
    std::vector<std::string> args; // after the command: odd.xml is the file
    std::string out;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << Joined(c.args);
}

class Formats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formats, PrintEachValueWhole) {
    TempDir dir;
    WriteFile(dir.File("odd.xml"), kOdd);
    ToolResult result = RunTool(dir.Path(), GetParam().args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, GetParam().out);
    EXPECT_EQ(result.err, "");
}

using namespace std::string_literals; // NUL inside the expected output

INSTANTIATE_TEST_SUITE_P(
    Get, Formats,
    ::testing::Values(
        FormatCase{{"get", "--json", "odd.xml", "/r/a", "/r/q", "/r/u", "/r/e", "/r/n", "/r/@t"},
                   "[\"x\\u000ay\",\"say \\\"hi\\\" \\\\ back\\u0009tab\\u000dcr\","
                   "\"\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x98\x80\x7f\",null,null,\"\"]\n"},
        FormatCase{{"get", "--json", "--all", "odd.xml", "/r/n/k", "/r/a"},
                   "[null,\"x\\u000ay\"]\n"},
        FormatCase{{"get", "-0", "odd.xml", "/r/a", "/r/e", "/r/q"},
                   "x\ny\0\0say \"hi\" \\ back\ttab\rcr\0"s},
        FormatCase{{"get", "--null", "--all", "odd.xml", "/r/a"}, "x\ny\0"s}));

INSTANTIATE_TEST_SUITE_P(
    Ls, Formats,
    ::testing::Values(
        FormatCase{{"ls", "--json", "odd.xml", "/r"},
                   "[{\"name\":\"@t\",\"path\":\"/r/@t\",\"value\":\"\"},"
                   "{\"name\":\"a\",\"path\":\"/r/a\",\"value\":\"x\\u000ay\"},"
                   "{\"name\":\"q\",\"path\":\"/r/q\",\"value\":\"say \\\"hi\\\" \\\\ "
                   "back\\u0009tab\\u000dcr\"},"
                   "{\"name\":\"u\",\"path\":\"/r/u\",\"value\":\"\xc3\xa9 \xe6\xbc\xa2 "
                   "\xf0\x9f\x98\x80\x7f\"},"
                   "{\"name\":\"e\",\"path\":\"/r/e\"},{\"name\":\"n\",\"path\":\"/r/n\"}]\n"},
        FormatCase{{"ls", "--json", "odd.xml", "/r/e"}, "[]\n"},
        // -0 prints a caption as it is; without it, on one line.
        FormatCase{{"ls", "-0", "odd.xml", "/r"},
                   "@t = ''\0a = 'x\ny'\0q = 'say \"hi\" \\ back\ttab\rcr'\0"
                   "u = '\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x98\x80\x7f'\0e\0n\0"s},
        FormatCase{{"ls", "-0", "--paths", "odd.xml", "/r/n"}, "/r/n/k\0"s},
        FormatCase{{"ls", "odd.xml", "/r"},
                   "@t = ''\na = 'x\\ny'\nq = 'say \"hi\" \\ back\\ttab\\rcr'\n"
                   "u = '\xc3\xa9 \xe6\xbc\xa2 \xf0\x9f\x98\x80\\x7f'\ne\nn\n"}));

// In a script, a line's JSON goes where its output goes; a failing get prints nothing, not
// half an array.
TEST(Formats, JsonInAScriptAndOnFailure) {
    TempDir dir;
    WriteFile(dir.File("odd.xml"), kOdd);
    ToolResult script = RunTool(dir.Path(), {"run", "odd.xml", "-"}, "get --json /r/a\n");
    EXPECT_EQ(script.status, 0) << script.err;
    EXPECT_EQ(script.out, "[\"x\\u000ay\"]\n");
    ToolResult missing = RunTool(dir.Path(), {"get", "--json", "odd.xml", "/r/a", "/r/z"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    ToolResult both = RunTool(dir.Path(), {"get", "--json", "-0", "odd.xml", "/r/a"});
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("excludes"), std::string::npos) << both.err;
}

} // namespace
} // namespace treskel::test
