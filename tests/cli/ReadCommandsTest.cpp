// SPDX-License-Identifier: MIT
// get, path, ls, tree and xml on the sample document.

#include "ToolRunner.h"

namespace treskel::test {
namespace {

struct ReadCase {
    std::vector<std::string> args; // after the command, with family.xml as the file
    std::string out;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << Joined(c.args);
}

class ReadCommands : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadCommands, PrintExactly) {
    FamilyDir dir;
    const ReadCase& c = GetParam();
    std::vector<std::string> args = c.args;
    args.insert(args.begin() + 1, "family.xml");
    ToolResult result = dir.Run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(dir.Family()), FamilyDir::Original()); // reading never saves
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCommands,
    ::testing::Values(
        // get: values one per line; an element without a value and an empty value print "".
        ReadCase{{"get", "/Family/Father", "/Family/My/@Age", "/Family/My/Child[2]"},
                 "Orvald\n25\nDonald Duck\n"},
        ReadCase{{"get", "/Family/My", "/Family//Mother", "Uncle/Wife"}, "\nSunnet\nBrisa\n"},
        // get --all: every match of each path, in document order.
        ReadCase{{"get", "--all", "/Family/My/Child", "/Family/Father"},
                 "Mouse II\nMickey Mouse\nDonald Duck\nOrvald\n"},
        ReadCase{
            {"get", "--all", "/Family//My/Child[@Age='15']/@Age", "My/Wife/@Age", "My/Child[2]"},
            "15\n23\nDonald Duck\n"},
        ReadCase{{"get", "--all", "/Family/My/Child/../@Name"}, "Mouse\n"},
        // path: canonical and absolute, whatever the context and the form of the index.
        ReadCase{{"path", "/Family//My/Child[0]"}, "/Family/My/Child\n"},
        ReadCase{{"path", "/Family/My//Child[2]/@Age"}, "/Family/My/Child[2]/@Age\n"},
        ReadCase{{"path", "/Family/My/../Uncle/ Wife "}, "/Family/Uncle/Wife\n"},
        ReadCase{{"path", "/"}, "/\n"},
        // Predicates: the first match; path gives its indexes.
        ReadCase{{"get", "/Family/My/Child[@Age='15']", "/Family[Father='Orvald']/My/@Age"},
                 "Mickey Mouse\n25\n"},
        ReadCase{{"path", "/Family/My[Wife='Cat']//Child[@Age=\"14\"]/@Age"},
                 "/Family/My/Child[2]/@Age\n"},
        // ls: captions as the editor shows them, "/" by default, or the item paths.
        ReadCase{{"ls"}, "xml\nFamily\n"},
        ReadCase{{"ls", "/Family/My"},
                 "@Name = 'Mouse'\n@Age = '25'\nWife = 'Cat'\nChild = 'Mouse II'\n"
                 "Child[1] = 'Mickey Mouse'\nChild[2] = 'Donald Duck'\n"},
        ReadCase{{"ls", "--paths", "/Family//Uncle"},
                 "/Family/Uncle/@Age\n/Family/Uncle/@Sex\n/Family/Uncle/Wife\n"},
        ReadCase{{"ls", "/Family/Father"}, ""},
        // tree: everything below, two spaces a level.
        ReadCase{{"tree", "/Family/Uncle"}, "@Age = '35'\n@Sex = 'Male'\nWife = 'Brisa'\n"},
        ReadCase{{"tree", "/Family/My"},
                 "@Name = 'Mouse'\n@Age = '25'\nWife = 'Cat'\n  @Age = '23'\n"
                 "Child = 'Mouse II'\n  @Age = '1'\nChild[1] = 'Mickey Mouse'\n  @Age = '15'\n"
                 "Child[2] = 'Donald Duck'\n  @Age = '14'\n"},
        ReadCase{{"tree"},
                 "xml\n  @version = '1.0'\n  @encoding = 'UTF-8'\n  @standalone = 'yes'\n"
                 "Family\n  Father = 'Orvald'\n  Mother = 'Sunnet'\n  My\n"
                 "    @Name = 'Mouse'\n    @Age = '25'\n    Wife = 'Cat'\n      @Age = '23'\n"
                 "    Child = 'Mouse II'\n      @Age = '1'\n"
                 "    Child[1] = 'Mickey Mouse'\n      @Age = '15'\n"
                 "    Child[2] = 'Donald Duck'\n      @Age = '14'\n"
                 "  Uncle\n    @Age = '35'\n    @Sex = 'Male'\n    Wife = 'Brisa'\n"},
        // xml: the node's XML text.
        ReadCase{{"xml", "/Family/Uncle"},
                 "<Uncle Age=\"35\" Sex=\"Male\">\n\t\t<Wife>Brisa</Wife>\n\t</Uncle>\n"},
        ReadCase{{"xml", "/Family/My/@Name"}, "Name=\"Mouse\"\n"}));

// A path that does not resolve: status 1, nothing on standard output (not even the values of
// the paths before it), and a message naming the file and the path.
TEST(ReadCommands, PathThatDoesNotResolveFailsWithStatus1) {
    FamilyDir dir;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"get", "family.xml", "/Family/Father", "/Family/Nobody"},
             {"get", "family.xml", "/Family/ /Father"}, // a blank segment finds nothing
             {"path", "family.xml", "/Family/My/Child[3]"},
             {"ls", "family.xml", "/family"},
             {"tree", "family.xml", "/Family/My/@Nobody"},
             {"xml", "family.xml", "/Family/Uncle/Son"},
             {"get", "family.xml", "/Family/My/Child[@Age='99']"}}) {
        ToolResult result = dir.Run(args);
        EXPECT_EQ(result.status, 1) << args[0] << " " << args[2];
        EXPECT_EQ(result.out, "") << args[0];
        EXPECT_NE(result.err.find("family.xml: \"" + args.back() + "\" does not resolve"),
                  std::string::npos)
            << result.err;
    }
}

// Captions and listed paths stay on one line whatever the values hold; get prints values as
// they are.
TEST(ReadCommands, ControlCharactersInCaptionsAreShownEscaped) {
    TempDir dir;
    WriteFile(dir.File("a.xml"), "<a><b>two\nlines&#9;tab</b></a>");
    EXPECT_EQ(RunTool(dir.Path(), {"ls", "a.xml", "/a"}).out, "b = 'two\\nlines\\ttab'\n");
    EXPECT_EQ(RunTool(dir.Path(), {"get", "a.xml", "/a/b"}).out, "two\nlines\ttab\n");
}

} // namespace
} // namespace treskel::test
