// A save that cannot complete reports why and leaves the file it would have replaced byte for
// byte as it was, with no temporary file left beside it.

#include "TestSupport.h"
#include "Treskel.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace treskel {
namespace {

const std::string kOldContent = "<old>content the user cannot afford to lose</old>\n";

// A document far larger than the little room the failing cases leave.
XmlDocument& BigDocument() {
    static XmlDocument document;
    if (!document.DocumentElement()) {
        XmlNode root = document.DocumentNode().AppendElement("big");
        for (int i = 0; i < 2000; ++i)
            root.AppendElement("item").SetValue(std::string(500, 'x'));
    }
    return document;
}

// Runs save in a child process (for limits that must not touch the test process) and tells
// whether it failed with an error.
bool SaveFailsInChild(const std::function<void()>& prepare, const std::string& target) {
    pid_t child = fork();
    if (child == 0) {
        prepare();
        try {
            BigDocument().SaveToFile(target);
        } catch (const Exception&) {
            _exit(0);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A small file system of its own (root only), or nothing when it cannot be made.
class SmallMount {
public:
    explicit SmallMount(const std::filesystem::path& where) : where_(where) {
        std::filesystem::create_directory(where_);
        mounted_ =
            geteuid() == 0 && mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
    }
    ~SmallMount() {
        if (mounted_)
            umount(where_.c_str());
    }
    bool Mounted() const { return mounted_; }
    bool MakeReadOnly() {
        return mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    }

private:
    std::filesystem::path where_;
    bool mounted_ = false;
};

void ExpectOldFileWhole(const std::filesystem::path& directory, const std::string& file) {
    EXPECT_EQ(test::ReadFile(file), kOldContent);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory))
        ++entries;
    EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
}

TEST(SaveSafety, AFailedSaveKeepsTheOldFile) {
    test::TempDir dir;

    {
        SCOPED_TRACE("past the file-size limit");
        const std::string file = dir.File("limited/doc.xml");
        std::filesystem::create_directory(dir.Path() / "limited");
        test::WriteFile(file, kOldContent);
        auto limit = [] {
            std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of a signal
            rlimit small{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &small);
        };
        EXPECT_TRUE(SaveFailsInChild(limit, file));
        ExpectOldFileWhole(dir.Path() / "limited", file);
    }
    {
        SCOPED_TRACE("onto a directory");
        const std::filesystem::path target = dir.Path() / "adirectory";
        std::filesystem::create_directory(target);
        test::WriteFile(target / "inside.xml", kOldContent);
        EXPECT_THROW(BigDocument().SaveToFile(target.string()), Exception);
        ExpectOldFileWhole(target, (target / "inside.xml").string());
    }
    {
        SCOPED_TRACE("disk full");
        SmallMount small(dir.Path() / "full");
        if (!small.Mounted()) {
            std::cout << "disk full: skipped, no small file system can be mounted here\n";
        } else {
            const std::string file = dir.File("full/doc.xml");
            test::WriteFile(file, kOldContent);
            EXPECT_THROW(BigDocument().SaveToFile(file), Exception);
            ExpectOldFileWhole(dir.Path() / "full", file);
        }
    }
    {
        SCOPED_TRACE("read-only directory");
        const std::filesystem::path readOnly = dir.Path() / "readonly";
        SmallMount small(readOnly);
        const std::string file = (readOnly / "doc.xml").string();
        test::WriteFile(file, kOldContent);
        bool protectedDirectory = false;
        if (small.Mounted()) {
            protectedDirectory = small.MakeReadOnly(); // root ignores permission bits
        } else if (geteuid() != 0) {
            std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_exec);
            protectedDirectory = true;
        }
        if (!protectedDirectory) {
            std::cout << "read-only directory: skipped, it cannot be made read-only here\n";
        } else {
            try {
                BigDocument().SaveToFile(file);
                ADD_FAILURE() << "saved into a read-only directory";
            } catch (const Exception& error) {
                EXPECT_NE(std::string(error.what()).find(file), std::string::npos);
            }
            ExpectOldFileWhole(readOnly, file);
            if (!small.Mounted())
                std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
        }
    }
}

} // namespace
} // namespace treskel
