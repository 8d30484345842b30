// SPDX-License-Identifier: MIT
// set, rm, empty and paste, and where their result goes.

#include "ToolRunner.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace treskel::test {
namespace {

struct EditCase {
    std::vector<std::string> edit;  // after the command, with family.xml as the file
    std::vector<std::string> check; // a reading command run afterwards, the same way
    std::string out;                // what the check prints
};

std::vector<std::string> OnFamily(std::vector<std::string> args) {
    args.insert(args.begin() + 1, "family.xml");
    return args;
}

void PrintTo(const EditCase& c, std::ostream* out) {
    *out << Joined(c.edit);
}

class EditCommands : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditCommands, SaveTheFileInPlace) {
    FamilyDir dir;
    const EditCase& c = GetParam();
    ToolResult edit = dir.Run(OnFamily(c.edit));
    ASSERT_EQ(edit.status, 0) << edit.err;
    EXPECT_EQ(edit.out, "");
    EXPECT_EQ(dir.Run(OnFamily(c.check)).out, c.out);
    EXPECT_EQ(dir.EntryCount(), 1u); // nothing left beside the file
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditCommands,
    ::testing::Values(
        // set creates what is missing, and a "//" moves the context for the pairs after it.
        EditCase{{"set", "/Family/Uncle/Son", "Tom", "/Family/Uncle/Son/@Age", "7"},
                 {"get", "/Family/Uncle/Son", "/Family/Uncle/Son/@Age"},
                 "Tom\n7\n"},
        EditCase{{"set", "/Family//Father", "Bo", "Mother", "Ann", "Mother/@x", ""},
                 {"xml", "/Family/Mother"},
                 "<Mother x=\"\">Ann</Mother>\n"},
        EditCase{{"set", "--int", "/Family/My/@Age", "026", "/Family/My/Wife", "-3"},
                 {"get", "/Family/My/@Age", "/Family/My/Wife"},
                 "26\n-3\n"},
        // rm removes an element with everything in it, or an attribute.
        EditCase{{"rm", "/Family/My/Child[1]"},
                 {"ls", "/Family/My"},
                 "@Name = 'Mouse'\n@Age = '25'\nWife = 'Cat'\nChild = 'Mouse II'\n"
                 "Child[1] = 'Donald Duck'\n"},
        EditCase{{"rm", "/Family//Uncle/@Sex"},
                 {"ls", "/Family/Uncle"},
                 "@Age = '35'\nWife = 'Brisa'\n"},
        // empty keeps an element's attributes, and an attribute with an empty value.
        EditCase{{"empty", "/Family/My"},
                 {"xml", "/Family/My"},
                 "<My Name=\"Mouse\" Age=\"25\"></My>\n"},
        EditCase{{"empty", "/Family/My/@Age"}, {"xml", "/Family/My/@Age"}, "Age=\"\"\n"},
        // paste fills the node (created when missing) from the root element of the text.
        EditCase{{"paste", "/Family/Mother", "<M a=\"1\"><x>2</x></M>"},
                 {"xml", "/Family/Mother"},
                 "<Mother a=\"1\">\n\t\t<x>2</x>\n\t</Mother>\n"},
        EditCase{
            {"paste", "/Family/Aunt", "<?pi?><Aunt>Ida</Aunt>"}, {"get", "/Family/Aunt"}, "Ida\n"},
        // --no-create writes where the path resolves, predicates included.
        EditCase{{"set", "--no-create", "/Family/My//Child[@Age='15']", "Mick", "Wife", "Kit"},
                 {"ls", "/Family/My"},
                 "@Name = 'Mouse'\n@Age = '25'\nWife = 'Kit'\nChild = 'Mouse II'\n"
                 "Child[1] = 'Mick'\nChild[2] = 'Donald Duck'\n"},
        EditCase{{"empty", "--no-create", "/Family/My[Wife='Cat']"},
                 {"xml", "/Family/My"},
                 "<My Name=\"Mouse\" Age=\"25\"></My>\n"},
        EditCase{{"paste", "--no-create", "/Family/Uncle/Wife", "<W a=\"1\">Ida</W>"},
                 {"xml", "/Family/Uncle/Wife"},
                 "<Wife a=\"1\">Ida</Wife>\n"},
        // A predicate that matches nothing appends an element that matches it.
        EditCase{{"set", "/Family/Uncle/Son[@name='Tom']/Toy", "ball"},
                 {"xml", "/Family/Uncle/Son[@name='Tom']"},
                 "<Son name=\"Tom\">\n\t\t\t<Toy>ball</Toy>\n\t\t</Son>\n"},
        // paste replaces the content of the node the predicate found or made, the child it
        // was found by included.
        EditCase{{"paste", "/Family/Pets/Pet[name='Rex']", "<P kind=\"dog\"/>"},
                 {"xml", "/Family/Pets"},
                 "<Pets>\n\t\t<Pet kind=\"dog\" />\n\t</Pets>\n"}));

// --all edits every match, creating nothing, in one save.
INSTANTIATE_TEST_SUITE_P(
    EveryMatch, EditCommands,
    ::testing::Values(EditCase{{"set", "--all", "/Family/My/Child/@Age", "9",
                                "/Family/Uncle[@Sex='Male']/@Age", "x"},
                               {"get", "--all", "/Family/My/Child/@Age", "/Family/Uncle/@Age"},
                               "9\n9\n9\nx\n"},
                      EditCase{{"set", "--all", "/Family/My/Child[@Age='15']", "Mick"},
                               {"get", "--all", "/Family/My/Child"},
                               "Mouse II\nMick\nDonald Duck\n"},
                      EditCase{{"rm", "--all", "/Family/My/Child"},
                               {"ls", "/Family/My"},
                               "@Name = 'Mouse'\n@Age = '25'\nWife = 'Cat'\n"},
                      EditCase{{"rm", "--all", "/Family/My/Child/@Age"},
                               {"xml", "/Family/My/Child[1]"},
                               "<Child>Mickey Mouse</Child>\n"},
                      EditCase{{"empty", "--all", "/Family/My/Child"},
                               {"get", "--all", "/Family/My/Child", "/Family/My/Child/@Age"},
                               "\n\n\n1\n15\n14\n"},
                      EditCase{{"paste", "--all", "/Family/My/Child", "<C kind=\"mouse\">m</C>"},
                               {"get", "--all", "/Family/My/Child[@kind='mouse']"},
                               "m\nm\nm\n"}));

// Every word is one value as it stands, brackets, commas and a leading "-" (after --)
// included.
INSTANTIATE_TEST_SUITE_P(
    VerbatimWords, EditCommands,
    ::testing::Values(
        EditCase{{"set", "/Family/Father", "['us']"}, {"get", "/Family/Father"}, "['us']\n"},
        EditCase{{"set", "/Family/Father", "[]"}, {"get", "/Family/Father"}, "[]\n"},
        EditCase{{"set", "/Family/Father", "[1,2]", "/Family/Mother", "a,b"},
                 {"get", "/Family/Father", "/Family/Mother"},
                 "[1,2]\na,b\n"},
        EditCase{{"set", "--", "/Family/Father", "-x", "/Family/Mother", "[-y]"},
                 {"get", "/Family/Father", "/Family/Mother"},
                 "-x\n[-y]\n"}));

// The same predicate written twice makes one element, found the second time.
TEST(EditCommands, APredicateCreatesOnceAndFindsAfterwards) {
    TempDir dir;
    WriteFile(dir.File("f.xml"), "<r>\n  <item id=\"1\"/>\n</r>\n");
    for (const char* value : {"1", "2"}) {
        ToolResult set = RunTool(dir.Path(), {"set", "f.xml", "/r/item[@id='7']/@v", value});
        ASSERT_EQ(set.status, 0) << set.err;
    }
    EXPECT_EQ(RunTool(dir.Path(), {"get", "f.xml", "/r/item[@id='7']/@v"}).out, "2\n");
    EXPECT_EQ(ReadFile(dir.File("f.xml")),
              "<r>\n  <item id=\"1\"/>\n  <item id=\"7\" v=\"2\" />\n</r>\n");
}

// An attribute default of the internal subset reads where the element does not write it, and
// goes into the file only once set; rm finds nothing written to remove.
TEST(EditCommands, DeclaredDefaultsReadAndAreWrittenOnceSet) {
    TempDir dir;
    const std::string text =
        "<!DOCTYPE r [<!ATTLIST img alt CDATA \"none\">]>\n<r><img/><img alt=\"x\"/></r>\n";
    WriteFile(dir.File("f.xml"), text);
    ToolResult read = RunTool(dir.Path(), {"get", "f.xml", "/r/img[0]/@alt", "/r/img[1]/@alt",
                                           "/r/img[@alt='none']/../img[1]/@alt"});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "none\nx\nx\n");
    EXPECT_EQ(RunTool(dir.Path(), {"ls", "f.xml", "/r/img[0]"}).out, "");

    ToolResult removed = RunTool(dir.Path(), {"rm", "f.xml", "/r/img[0]/@alt"});
    EXPECT_EQ(removed.status, 1);
    EXPECT_NE(removed.err.find("is not written in the file"), std::string::npos) << removed.err;
    EXPECT_EQ(ReadFile(dir.File("f.xml")), text);

    ToolResult set = RunTool(dir.Path(), {"set", "--no-create", "f.xml", "/r/img[0]/@alt", "y"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(ReadFile(dir.File("f.xml")), "<!DOCTYPE r [<!ATTLIST img alt CDATA \"none\">]>\n"
                                           "<r><img alt=\"y\"/><img alt=\"x\"/></r>\n");
}

TEST(EditCommands, OutputOptionLeavesTheFileAndWritesTheResultThere) {
    FamilyDir dir;
    ToolResult toFile = dir.Run({"set", "family.xml", "/Family/Father", "Bo", "-o", "out.xml"});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(ReadFile(dir.Family()), FamilyDir::Original());
    EXPECT_EQ(dir.Run({"get", "out.xml", "/Family/Father"}).out, "Bo\n");

    ToolResult toOutput = dir.Run({"rm", "family.xml", "/Family/My", "-o", "-"});
    ASSERT_EQ(toOutput.status, 0) << toOutput.err;
    EXPECT_EQ(ReadFile(dir.Family()), FamilyDir::Original());
    EXPECT_EQ(dir.Run({"ls", "-", "/Family"}, toOutput.out).out,
              "Father = 'Orvald'\nMother = 'Sunnet'\nUncle\n");
}

// Writing what is there already changes nothing: the file is not rewritten at all.
TEST(EditCommands, AnEditThatChangesNothingLeavesTheFileUntouched) {
    FamilyDir dir;
    const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.Family().c_str(), past, 0), 0);
    struct Case {
        std::vector<std::string> args;
        std::string script;
    };
    const Case cases[] = {
        {{"set", "family.xml", "/Family/Father", "Orvald"}, ""},
        {{"set", "family.xml", "/Family/My/@Age", "25"}, ""},
        // A value changed and put back.
        {{"run", "family.xml", "-"}, "set /Family/Father Bob\nset /Family/Father Orvald\n"},
        // An attribute removed and added again, written as it was.
        {{"run", "family.xml", "-"}, "rm /Family/My/@Age\nset /Family/My/@Age 25\n"},
        {{"paste", "family.xml", "/Family/Father", "<Father>Orvald</Father>"}, ""},
        // A node moved to where it stands, or given the name it has.
        {{"mv", "family.xml", "/Family/Mother", "/Family/Father", "--after"}, ""},
        {{"rename", "family.xml", "/Family/My/@Age", "Age"}, ""},
        // Moved down and back up again.
        {{"run", "family.xml", "-"},
         "mv /Family/Father /Family/Mother --after\nmv /Family/Father /Family/Mother --before\n"},
    };
    for (const auto& [args, script] : cases) {
        SCOPED_TRACE(Joined(args) + " " + script);
        ToolResult result = dir.Run(args, script);
        EXPECT_EQ(result.status, 0) << result.err;
        struct stat info {};
        ASSERT_EQ(::stat(dir.Family().c_str(), &info), 0);
        EXPECT_EQ(info.st_mtim.tv_sec, past[1].tv_sec);
        EXPECT_EQ(ReadFile(dir.Family()), FamilyDir::Original());
    }
}

TEST(EditCommands, ADocumentWithoutARootElementIsNeverWritten) {
    FamilyDir dir;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"rm", "family.xml", "/Family"},
          std::vector<std::string>{"rm", "family.xml", "/Family", "-o", "-"},
          std::vector<std::string>{"empty", "family.xml", "/"}}) {
        SCOPED_TRACE(Joined(args));
        ToolResult removed = dir.Run(args);
        EXPECT_EQ(removed.status, 4);
        EXPECT_NE(removed.err.find("no root element"), std::string::npos) << removed.err;
        EXPECT_EQ(removed.out, "");
        EXPECT_EQ(ReadFile(dir.Family()), FamilyDir::Original());
    }
}

TEST(EditCommands, StandardInputInStandardOutputOut) {
    FamilyDir dir;
    ToolResult edited = dir.Run({"set", "-", "/Family/Father", "Bo"}, FamilyDir::Original());
    ASSERT_EQ(edited.status, 0) << edited.err;
    EXPECT_EQ(edited.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0),
              0u);
    EXPECT_EQ(dir.Run({"get", "-", "/Family/Father", "/Family/Mother"}, edited.out).out,
              "Bo\nSunnet\n");

    ToolResult pasted =
        dir.Run({"paste", "family.xml", "/Family/Father", "-"}, "<F age=\"70\">Orvald</F>");
    ASSERT_EQ(pasted.status, 0) << pasted.err;
    EXPECT_EQ(dir.Run({"xml", "family.xml", "/Family/Father"}).out,
              "<Father age=\"70\">Orvald</Father>\n");

    // Empty input holds no root element: it is no document.
    ToolResult empty = dir.Run({"set", "-", "/a/b", "1"}, "");
    EXPECT_EQ(empty.status, 3);
    EXPECT_NE(empty.err.find("no root element"), std::string::npos) << empty.err;
    EXPECT_EQ(empty.out, "");
}

} // namespace
} // namespace treskel::test
