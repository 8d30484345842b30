// SPDX-License-Identifier: MIT
// insert, rename, mv and cp: each changes only the lines of what it edits, which diff shows.

#include "ToolRunner.h"

namespace treskel::test {
namespace {

struct PlaceCase {
    std::vector<std::string> args; // after the command, with family.xml as the file
    std::string diff;              // "diff original.xml family.xml" afterwards
    std::string script = "";       // standard input
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << Joined(c.args);
}

class PlaceCommands : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceCommands, ChangeOnlyTheEditedLines) {
    FamilyDir dir;
    WriteFile(dir.File("original.xml"), FamilyDir::Original());
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin() + 1, "family.xml");
    ToolResult edit = dir.Run(args, GetParam().script);
    ASSERT_EQ(edit.status, 0) << edit.err;
    EXPECT_EQ(edit.out, "");
    EXPECT_EQ(RunCommand(dir.Path(), {"/usr/bin/diff", "original.xml", "family.xml"}).out,
              GetParam().diff);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceCommands,
    ::testing::Values(
        PlaceCase{{"insert", "/Family/Mother", "Aunt", "--after"}, "4a5\n> \t<Aunt />\n"},
        PlaceCase{{"insert", "/Family/Uncle", "Son"}, "12a13\n> \t\t<Son />\n"},
        PlaceCase{{"insert", "/Family/My", "--comment", " kids ", "--before"},
                  "4a5\n> \t<!-- kids -->\n"},
        // The end tag follows the start tag; the attributes stay as written.
        PlaceCase{{"rename", "/Family/Uncle", "Aunt"},
                  "11c11\n< \t<Uncle Age=\"35\" Sex=\"Male\">\n---\n> \t<Aunt Age=\"35\" "
                  "Sex=\"Male\">\n13c13\n< \t</Uncle>\n---\n> \t</Aunt>\n"},
        PlaceCase{{"rename", "/Family/My/@Age", "Years"},
                  "5c5\n< \t<My Name=\"Mouse\" Age=\"25\">\n---\n> \t<My Name=\"Mouse\" "
                  "Years=\"25\">\n"},
        // Up among its siblings, and one level deeper, indented for where it lands.
        PlaceCase{{"mv", "/Family/Mother", "/Family/Father", "--before"},
                  "3d2\n< \t<Father>Orvald</Father>\n4a4\n> \t<Father>Orvald</Father>\n"},
        PlaceCase{{"mv", "/Family/My", "/Family/Uncle"},
                  "5,10d4\n< \t<My Name=\"Mouse\" Age=\"25\">\n< \t\t<Wife Age=\"23\">Cat</Wife>\n"
                  "< \t\t<Child Age=\"1\">Mouse II</Child>\n< \t\t<Child Age=\"15\">Mickey "
                  "Mouse</Child>\n< \t\t<Child Age=\"14\">Donald Duck</Child>\n< \t</My>\n"
                  "12a7,12\n> \t\t<My Name=\"Mouse\" Age=\"25\">\n> \t\t\t<Wife "
                  "Age=\"23\">Cat</Wife>\n> \t\t\t<Child Age=\"1\">Mouse II</Child>\n> "
                  "\t\t\t<Child Age=\"15\">Mickey Mouse</Child>\n> \t\t\t<Child "
                  "Age=\"14\">Donald Duck</Child>\n> \t\t</My>\n"},
        PlaceCase{{"cp", "/Family/My/Child", "/Family/My/Child", "--after"},
                  "7a8\n> \t\t<Child Age=\"1\">Mouse II</Child>\n"},
        // In a script, each path expands once, the context carrying from line to line.
        PlaceCase{{"run", "-"},
                  "2a3\n> \t<Auntie />\n",
                  "insert /Family//Mother Aunt --after\nrename Aunt Auntie\n"
                  "mv Auntie Father --before\n"}));

} // namespace
} // namespace treskel::test
