// SPDX-License-Identifier: MIT
// new: a document made from nothing; it never replaces what is there unless told to.

#include "ToolRunner.h"

namespace treskel::test {
namespace {

// The whole expected output of new for a root called items, compared byte for byte with both the
// file and standard output, so a change in spacing, quoting or the final newline fails these
// tests.
constexpr const char* kNew = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<items />\n";

TEST(New, WritesTheDeclarationAndTheRoot) {
    TempDir dir;
    ToolResult made = RunTool(dir.Path(), {"new", "list.xml", "items"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "");
    EXPECT_EQ(ReadFile(dir.File("list.xml")), kNew);
    // One entry means that list.xml is alone: no temporary or backup file stays beside it.
    EXPECT_EQ(dir.EntryCount(), 1u);
    // The new file takes edits like any other.
    ToolResult set = RunTool(dir.Path(), {"set", "list.xml", "/items/item/@id", "7"});
    // Neither item nor its id is in the new document, so set has to create both before get can
    // read the 7 back.
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(RunTool(dir.Path(), {"get", "list.xml", "/items/item/@id"}).out, "7\n");

    // With "-" for the file, the same document goes to standard output.
    ToolResult toOutput = RunTool(dir.Path(), {"new", "-", "items"});
    EXPECT_EQ(toOutput.status, 0) << toOutput.err;
    EXPECT_EQ(toOutput.out, kNew);
}

TEST(New, ForceReplacesAFile) {
    TempDir dir;
    // The old root differs from items, so any content left over would break the comparison with
    // kNew.
    WriteFile(dir.File("list.xml"), "<old/>\n");
    ToolResult made = RunTool(dir.Path(), {"new", "--force", "list.xml", "items"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(ReadFile(dir.File("list.xml")), kNew);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

struct RefusedCase {
    std::vector<std::string> args; // list.xml holds "<old/>", dir is a directory, link a
                                   // link to nowhere
    int status;
    // Looked for anywhere in standard error, so a case may give just the telling part.
    std::string message;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << Joined(c.args);
}

class NewRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(NewRefused, LeavesEverythingAsItWas) {
    TempDir dir;
    WriteFile(dir.File("list.xml"), "<old/>\n");
    std::filesystem::create_directory(dir.Path() / "dir");
    // The target does not exist, so a check that follows links would find nothing there; the link
    // itself has to count as existing.
    std::filesystem::create_symlink("nowhere.xml", dir.Path() / "link");
    const RefusedCase& c = GetParam();
    ToolResult result = RunTool(dir.Path(), c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(dir.File("list.xml")), "<old/>\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "dir"));
    // list.xml, dir and link make three; a stray other.xml, or a nowhere.xml written through the
    // link, would make four.
    EXPECT_EQ(dir.EntryCount(), 3u); // nothing new beside them
}

// The expected status tells the kinds of refusal apart: 2 for a missing argument, 3 for a file
// that is in the way or absent, 4 for a bad element name. --force does not extend to directories.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewRefused,
    ::testing::Values(
        RefusedCase{{"new", "list.xml", "items"},
                    3,
                    "treskel: list.xml: exists already; nothing was written (--force replaces it)"},
        RefusedCase{{"new", "link", "items"}, 3, "link: exists already"},
        RefusedCase{{"new", "dir", "items"}, 3, "dir: is a directory"},
        RefusedCase{{"new", "--force", "dir", "items"}, 3, "dir: is a directory"},
        RefusedCase{{"new", "other.xml", "a b"}, 4, "\"a b\" is not a valid XML element name"},
        RefusedCase{{"new", "other.xml", "1st"}, 4, "not a valid XML element name"},
        RefusedCase{{"new", "other.xml", "a/b"}, 4, "not a valid XML element name"},
        RefusedCase{{"new", "other.xml"}, 2, "ROOT is required"},
        // Every other command fails on a missing file: a typo creates nothing.
        RefusedCase{{"set", "other.xml", "/r/a", "1"}, 3, "other.xml"},
        RefusedCase{{"run", "other.xml", "-"}, 3, "other.xml"}));

} // namespace
} // namespace treskel::test
