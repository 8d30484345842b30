// SPDX-License-Identifier: MIT
// Where the tool's edits go: through a link to the file it names, into a device, and under a
// file-size limit.

#include "ToolRunner.h"

#include <sys/stat.h>

namespace treskel::test {
namespace {

TEST(SaveTarget, AnEditThroughALinkChangesTheFileItNames) {
    TempDir dir;
    std::filesystem::create_directory(dir.Path() / "data");
    WriteFile(dir.File("data/family.xml"), FamilyDir::Original());
    std::filesystem::create_symlink("data/family.xml", dir.Path() / "link.xml");

    ToolResult edit = RunTool(dir.Path(), {"set", "link.xml", "/Family/Father", "Bo"});
    EXPECT_EQ(edit.status, 0) << edit.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "link.xml"));
    EXPECT_EQ(std::filesystem::read_symlink(dir.Path() / "link.xml"), "data/family.xml");
    EXPECT_EQ(RunTool(dir.Path(), {"get", "data/family.xml", "/Family/Father"}).out, "Bo\n");
    EXPECT_EQ(dir.EntryCount(), 2u);
}

TEST(SaveTarget, OutputIntoANullDevice) {
    FamilyDir dir;
    const std::string null = DeviceNode(dir, "null", 3);
    ToolResult edit = dir.Run({"set", "family.xml", "/Family/Father", "Bo", "-o", null});
    EXPECT_EQ(edit.status, 0) << edit.err;
    EXPECT_EQ(edit.err, "");
    EXPECT_TRUE(std::filesystem::is_character_file(null));
    EXPECT_EQ(ReadFile(dir.Family()), FamilyDir::Original());
}

// Past the limit the tool is not ended by SIGXFSZ: the save fails as any other.
TEST(SaveTarget, AFileSizeLimitIsAFileError) {
    TempDir dir;
    std::string big = "<r>";
    for (int i = 0; i < 1000; ++i)
        big += "<i>" + std::to_string(i) + "</i>";
    big += "</r>";
    WriteFile(dir.File("big.xml"), big);
    ToolResult edit = RunCommand(dir.Path(), {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" \"$@\"",
                                              TRESKEL_CLI, "set", "big.xml", "/r/@x", "1"});
    EXPECT_EQ(edit.status, 3) << edit.err;
    EXPECT_NE(edit.err.find("Cannot write \"big.xml\": File too large"), std::string::npos)
        << edit.err;
    EXPECT_EQ(ReadFile(dir.File("big.xml")), big);
    EXPECT_EQ(dir.EntryCount(), 1u); // no big.xml.XXXXXX
}

} // namespace
} // namespace treskel::test
