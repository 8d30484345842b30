// SPDX-License-Identifier: MIT
// A save writes the file the user named, as the user sees it. A save that cannot complete
// reports why and leaves the file it would have replaced byte for byte as it was, with no
// temporary file left beside it.

#include "TestSupport.h"
#include "io/AtomicFile.h"
#include <treskel/Treskel.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <grp.h>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>

namespace treskel {
namespace {

namespace fs = std::filesystem;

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

// A small document, and the text that a save of it writes.
XmlDocument& SmallDocument() {
    static XmlDocument document;
    if (!document.DocumentElement())
        document.LoadFromXML("<new>content</new>\n");
    return document;
}
std::string SmallText() {
    return SmallDocument().SaveToXML();
}

// Runs body in a child process (for limits, identities and signals that must not touch the
// test process) and returns what it returned, or which signal ended it.
std::string RunInChild(const std::function<std::string()>& body) {
    int ends[2];
    if (::pipe(ends) != 0)
        return "no pipe";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        std::string outcome;
        try {
            outcome = body();
        } catch (const std::exception& error) {
            outcome = error.what();
        }
        ssize_t written = ::write(ends[1], outcome.data(), outcome.size());
        ::_exit(written == static_cast<ssize_t>(outcome.size()) ? 0 : 1);
    }
    ::close(ends[1]);
    std::string outcome;
    char buffer[512];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        outcome.append(buffer, static_cast<std::size_t>(got));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return std::string("ended by ") + strsignal(WTERMSIG(status));
    return outcome;
}

// Notes on the signals that a failed write raises when the save left them held back or
// pending: either would end the process later.
std::string SignalsLeft() {
    sigset_t held, pending;
    pthread_sigmask(SIG_BLOCK, nullptr, &held);
    sigpending(&pending);
    std::string left;
    for (int signal : {SIGXFSZ, SIGPIPE}) {
        if (sigismember(&held, signal))
            left += std::string(" [held back: ") + strsignal(signal) + "]";
        if (sigismember(&pending, signal))
            left += std::string(" [pending: ") + strsignal(signal) + "]";
    }
    return left;
}

// Runs prepare and then a save of the big document in a child process, and tells how it went:
// "saved", the error message, or the signal that ended it.
std::string SaveInChild(const std::function<void()>& prepare, const std::string& target) {
    return RunInChild([&] {
        prepare();
        std::string outcome = "saved";
        try {
            BigDocument().SaveToFile(target);
        } catch (const Exception& error) {
            outcome = error.what();
        }
        return outcome + SignalsLeft();
    });
}

// A small file system of its own (root only), or nothing when it cannot be made.
class SmallMount {
public:
    explicit SmallMount(const fs::path& where) : where_(where) {
        fs::create_directory(where_);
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
    fs::path where_;
    bool mounted_ = false;
};

void ExpectOldFileWhole(const fs::path& directory, const std::string& file) {
    EXPECT_EQ(test::ReadFile(file), kOldContent);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory))
        ++entries;
    EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
}

TEST(SaveSafety, AFailedSaveKeepsTheOldFile) {
    test::TempDir dir;

    for (bool ignored : {true, false}) {
        // Whether SIGXFSZ is ignored or would end the process, the write fails with EFBIG.
        SCOPED_TRACE(ignored ? "past the file-size limit, SIGXFSZ ignored"
                             : "past the file-size limit");
        const fs::path limited = dir.Path() / (ignored ? "ignored" : "limited");
        fs::create_directory(limited);
        const std::string file = (limited / "doc.xml").string();
        test::WriteFile(file, kOldContent);
        auto limit = [ignored] {
            if (ignored)
                std::signal(SIGXFSZ, SIG_IGN);
            rlimit small{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &small);
        };
        EXPECT_EQ(SaveInChild(limit, file), "Cannot write \"" + file + "\": File too large");
        ExpectOldFileWhole(limited, file);
    }
    {
        SCOPED_TRACE("onto a directory");
        const fs::path target = dir.Path() / "adirectory";
        fs::create_directory(target);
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
        const fs::path readOnly = dir.Path() / "readonly";
        SmallMount small(readOnly);
        const std::string file = (readOnly / "doc.xml").string();
        test::WriteFile(file, kOldContent);
        bool protectedDirectory = false;
        if (small.Mounted()) {
            protectedDirectory = small.MakeReadOnly(); // root ignores permission bits
        } else if (geteuid() != 0) {
            fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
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
                fs::permissions(readOnly, fs::perms::owner_all);
        }
    }
}

// The names under dir, links not followed, relative to it.
std::set<std::string> NamesUnder(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        names.insert(entry.path().lexically_relative(dir).string());
    return names;
}

mode_t CurrentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

struct LinkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links; // name, text ("@" the directory)
    std::string saved;                                      // the name the save is given
    std::string written; // the file that gets the content; data/real.xml is there already
};

TEST(SaveSafety, ASaveThroughALinkWritesTheFileItLeadsTo) {
    const LinkCase cases[] = {
        {"a link", {{"link.xml", "data/real.xml"}}, "link.xml", "data/real.xml"},
        {"a chain, each link relative to its own directory",
         {{"link.xml", "data/second.xml"}, {"data/second.xml", "real.xml"}},
         "link.xml",
         "data/real.xml"},
        {"an absolute link", {{"link.xml", "@/data/real.xml"}}, "link.xml", "data/real.xml"},
        {"a link in a linked directory",
         {{"alias", "data"}, {"data/link.xml", "real.xml"}},
         "alias/link.xml",
         "data/real.xml"},
        {"a link to a missing file", {{"link.xml", "data/new.xml"}}, "link.xml", "data/new.xml"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        fs::create_directory(dir.Path() / "data");
        test::WriteFile(dir.Path() / "data/real.xml", kOldContent);
        std::vector<std::pair<std::string, std::string>> links;
        for (auto [name, text] : c.links) {
            if (text.starts_with('@'))
                text = dir.Path().string() + text.substr(1);
            fs::create_symlink(text, dir.Path() / name);
            links.emplace_back(name, text);
        }
        const bool created = !fs::exists(dir.Path() / c.written);
        std::set<std::string> names = NamesUnder(dir.Path());
        names.insert(c.written);

        SmallDocument().SaveToFile(dir.File(c.saved));
        EXPECT_EQ(test::ReadFile(dir.Path() / c.written), SmallText());
        for (const auto& [name, text] : links) {
            EXPECT_TRUE(fs::is_symlink(dir.Path() / name)) << name;
            EXPECT_EQ(fs::read_symlink(dir.Path() / name).string(), text) << name;
        }
        EXPECT_EQ(NamesUnder(dir.Path()), names);
        if (created) {
            struct stat made {};
            ::stat(dir.File(c.written).c_str(), &made);
            EXPECT_EQ(made.st_mode & 07777, 0666 & ~CurrentUmask());
        }
    }
}

TEST(SaveSafety, AFileWithOtherNamesIsRefused) {
    test::TempDir dir;
    const std::string file = dir.File("a.xml");
    test::WriteFile(file, kOldContent);
    fs::create_hard_link(file, dir.Path() / "b.xml");
    try {
        SmallDocument().SaveToFile(file);
        ADD_FAILURE() << "replaced a file that has other names";
    } catch (const Exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write \"" + file +
                      "\": it has 2 names (hard links); replacing it would leave the other names "
                      "with the old content");
    }
    EXPECT_EQ(test::ReadFile(file), kOldContent);
    EXPECT_EQ(test::ReadFile(dir.Path() / "b.xml"), kOldContent);
    EXPECT_EQ(NamesUnder(dir.Path()), (std::set<std::string>{"a.xml", "b.xml"}));
}

struct AttributeCase {
    const char* name;
    mode_t mode;
    bool rootOnly; // a mode that only root may write through
};

// As root, the file first goes to another user and group, whom the save must not take it from.
TEST(SaveSafety, AReplacedFileKeepsItsOwnerGroupModeAndAttributes) {
    const AttributeCase cases[] = {
        {"mode 0640", 0640, false},
        {"set-user-ID, which a change of owner clears", 04750, false},
        {"read-only, which root writes as the system lets it", 0444, true},
    };
    const bool root = ::geteuid() == 0;
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rootOnly && !root) {
            std::cout << c.name << ": skipped, not root\n";
            continue;
        }
        test::TempDir dir;
        const std::string file = dir.File("doc.xml");
        test::WriteFile(file, kOldContent);
        if (root) {
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const bool hasAttribute = ::setxattr(file.c_str(), "user.treskel", "1", 1, 0) == 0;
        if (!hasAttribute)
            std::cout << "extended attribute: not checked, the file system refuses it\n";
        struct stat before {};
        ::stat(file.c_str(), &before);

        SmallDocument().SaveToFile(file);
        struct stat after {};
        ::stat(file.c_str(), &after);
        EXPECT_NE(after.st_ino, before.st_ino); // replaced, not written over
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        if (hasAttribute) {
            char value[8] = {};
            EXPECT_EQ(::getxattr(file.c_str(), "user.treskel", value, sizeof value), 1);
            EXPECT_STREQ(value, "1");
        }
        EXPECT_EQ(test::ReadFile(file), SmallText());
        EXPECT_EQ(dir.EntryCount(), 1u);
    }
}

// The directory lets the user replace the file, but the file does not let the user write it.
TEST(SaveSafety, AFileTheUserMayNotWriteIsRefused) {
    test::TempDir dir;
    fs::permissions(dir.Path(), fs::perms::all); // open to the other user
    const std::string file = dir.File("doc.xml");
    test::WriteFile(file, kOldContent);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto asAnotherUser = [] {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
    };
    EXPECT_EQ(SaveInChild(asAnotherUser, file), "Cannot write \"" + file + "\": Permission denied");
    ExpectOldFileWhole(dir.Path(), file);
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// Devices, FIFOs and descriptors named through /proc take the content as it is written; they
// are never removed or replaced.
TEST(SaveSafety, DevicesFifosAndDescriptorsAreWrittenInto) {
    {
        SCOPED_TRACE("a FIFO");
        test::TempDir dir;
        const std::string fifo = dir.File("pipe");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Open for reading first, so that the save need not wait for a reader.
        int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        SmallDocument().SaveToFile(fifo);
        char buffer[4096];
        ssize_t got = ::read(reader, buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0))),
                  SmallText());
        ::close(reader);
        EXPECT_TRUE(fs::is_fifo(fifo));
        EXPECT_EQ(dir.EntryCount(), 1u);
    }
    {
        SCOPED_TRACE("a FIFO that nobody reads any more");
        test::TempDir dir;
        const std::string fifo = dir.File("pipe");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::string outcome = RunInChild([&] {
            int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            AtomicFileWriter writer(fifo);
            ::close(reader);
            std::string result = "written";
            try {
                writer.Write(SmallText());
            } catch (const Exception& error) {
                result = error.what();
            }
            return result + SignalsLeft();
        });
        EXPECT_EQ(outcome, "Cannot write \"" + fifo + "\": Broken pipe");
        EXPECT_TRUE(fs::is_fifo(fifo));
    }
    {
        SCOPED_TRACE("a file in /proc");
        // Written into, as the system takes it: a process's name keeps 15 bytes. Such a file
        // cannot be flushed, which is no failure: there is nothing to make durable.
        std::string outcome = RunInChild([] {
            std::string result;
            try {
                SmallDocument().SaveToFile("/proc/self/comm");
            } catch (const Exception& error) {
                result = std::string(error.what()) + "; ";
            }
            return result + test::ReadFile("/proc/self/comm");
        });
        EXPECT_EQ(outcome, SmallText().substr(0, 15) + "\n");
    }
    {
        SCOPED_TRACE("a null device");
        test::TempDir dir;
        const std::string null = test::DeviceNode(dir, "null", 3);
        const std::set<std::string> names = NamesUnder(dir.Path());
        SmallDocument().SaveToFile(null);
        EXPECT_TRUE(fs::is_character_file(null));
        EXPECT_EQ(NamesUnder(dir.Path()), names);
    }
    {
        SCOPED_TRACE("a full device");
        test::TempDir dir;
        const std::string full = test::DeviceNode(dir, "full", 7);
        const std::set<std::string> names = NamesUnder(dir.Path());
        try {
            SmallDocument().SaveToFile(full);
            ADD_FAILURE() << "wrote into a full device";
        } catch (const Exception& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot write \"" + full + "\": No space left on device");
        }
        EXPECT_TRUE(fs::is_character_file(full));
        EXPECT_EQ(NamesUnder(dir.Path()), names);
    }
    {
        // As a shell's redirection opens it: /dev/fd/N, or a link to /proc/self/fd/N as
        // /dev/stdout is.
        test::TempDir dir;
        const std::string out = dir.File("out.xml");
        test::WriteFile(out, kOldContent + kOldContent);
        int descriptor = ::open(out.c_str(), O_WRONLY);
        ASSERT_GE(descriptor, 0);
        const std::string number = std::to_string(descriptor);
        fs::create_symlink("/proc/self/fd/" + number, dir.Path() / "stdout");
        struct stat before {};
        ::stat(out.c_str(), &before);
        for (const std::string& name : {"/dev/fd/" + number, dir.File("stdout")}) {
            SCOPED_TRACE(name);
            SmallDocument().SaveToFile(name);
            EXPECT_EQ(test::ReadFile(out), SmallText());
            struct stat after {};
            ::stat(out.c_str(), &after);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_TRUE(fs::is_symlink(dir.Path() / "stdout"));
            EXPECT_EQ(NamesUnder(dir.Path()), (std::set<std::string>{"out.xml", "stdout"}));
            test::WriteFile(out, kOldContent + kOldContent);
        }
        ::close(descriptor);
    }
}

// SIGHUP, SIGINT and SIGTERM during a save take their usual effect once the temporary file is
// gone; a program that ignores them goes on saving. Either way the dispositions are as before.
TEST(SaveSafety, ASignalDuringASaveLeavesTheOldFileWhole) {
    for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        test::TempDir dir;
        const std::string file = dir.File("doc.xml");
        test::WriteFile(file, kOldContent);
        std::string outcome = RunInChild([&] {
            AtomicFileWriter writer(file);
            writer.Write("<new>");
            ::kill(::getpid(), signal);
            return std::string("went on");
        });
        EXPECT_EQ(outcome, std::string("ended by ") + strsignal(signal));
        ExpectOldFileWhole(dir.Path(), file);
    }
    {
        SCOPED_TRACE("ignored");
        test::TempDir dir;
        const std::string file = dir.File("doc.xml");
        test::WriteFile(file, kOldContent);
        std::string outcome = RunInChild([&] {
            std::signal(SIGTERM, SIG_IGN);
            AtomicFileWriter writer(file);
            writer.Write("<new>");
            ::kill(::getpid(), SIGTERM);
            writer.Write("</new>");
            writer.Commit();
            return std::string("saved");
        });
        EXPECT_EQ(outcome, "saved");
        EXPECT_EQ(test::ReadFile(file), "<new></new>");
        EXPECT_EQ(dir.EntryCount(), 1u);
    }
    {
        SCOPED_TRACE("handled by the program, arriving again and again as saves start and end");
        test::TempDir dir;
        const std::string file = dir.File("doc.xml");
        test::WriteFile(file, kOldContent);
        std::string outcome = RunInChild([&] {
            static std::atomic<int> heard{0};
            struct sigaction own {};
            own.sa_handler = [](int) { heard.fetch_add(1); };
            sigemptyset(&own.sa_mask);
            own.sa_flags = SA_RESTART;
            ::sigaction(SIGTERM, &own, nullptr);
            // Sent to the process: a thread of it that does not hold the signal back takes it,
            // the sender too while the save holds it back.
            std::atomic<bool> done{false};
            std::thread sender([&] {
                while (!done)
                    ::kill(::getpid(), SIGTERM);
            });
            for (int i = 0; i < 2000; ++i) {
                AtomicFileWriter writer(file);
                writer.Write("<new/>");
            }
            done = true;
            sender.join();
            struct sigaction now {};
            ::sigaction(SIGTERM, nullptr, &now);
            return std::string(heard > 0 ? "heard" : "never heard") +
                   (now.sa_handler == own.sa_handler ? "" : ", its action gone");
        });
        EXPECT_EQ(outcome, "heard");
        ExpectOldFileWhole(dir.Path(), file);
    }
    {
        SCOPED_TRACE("dispositions after a save");
        test::TempDir dir;
        struct sigaction before[3], after[3];
        const int signals[] = {SIGHUP, SIGINT, SIGTERM};
        for (int i = 0; i < 3; ++i)
            ::sigaction(signals[i], nullptr, &before[i]);
        SmallDocument().SaveToFile(dir.File("doc.xml"));
        for (int i = 0; i < 3; ++i) {
            ::sigaction(signals[i], nullptr, &after[i]);
            EXPECT_EQ(after[i].sa_handler, before[i].sa_handler) << strsignal(signals[i]);
        }
    }
}

// A save holds signals back while it writes and gives the thread its own mask back after, what
// the thread held back itself included, whether the save succeeded or a write failed.
TEST(SaveSafety, ASaveLeavesTheSignalMaskAsItFoundIt) {
    const std::vector<int> kWatched{SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGXFSZ};
    for (const std::vector<int>& ownHeld :
         {std::vector<int>{}, std::vector<int>{SIGPIPE, SIGTERM}}) {
        for (bool failing : {false, true}) {
            SCOPED_TRACE(std::to_string(ownHeld.size()) + " held back by the thread" +
                         (failing ? ", past the file-size limit" : ""));
            test::TempDir dir;
            const std::string file = dir.File("doc.xml");
            test::WriteFile(file, kOldContent);
            std::string outcome = RunInChild([&] {
                sigset_t held;
                sigemptyset(&held);
                for (int signal : ownHeld)
                    sigaddset(&held, signal);
                ::pthread_sigmask(SIG_SETMASK, &held, nullptr);
                if (failing) {
                    rlimit small{4096, 4096};
                    setrlimit(RLIMIT_FSIZE, &small);
                }
                std::string result = "saved";
                try {
                    BigDocument().SaveToFile(file);
                } catch (const Exception& error) {
                    result = error.what();
                }
                sigset_t after;
                ::pthread_sigmask(SIG_BLOCK, nullptr, &after);
                for (int signal : kWatched) {
                    if (sigismember(&after, signal) != sigismember(&held, signal))
                        result += std::string(" [mask changed: ") + strsignal(signal) + "]";
                }
                sigset_t pending;
                sigpending(&pending);
                for (int signal : kWatched) {
                    if (sigismember(&pending, signal))
                        result += std::string(" [pending: ") + strsignal(signal) + "]";
                }
                return result;
            });
            EXPECT_EQ(outcome, failing ? "Cannot write \"" + file + "\": File too large" : "saved");
            if (failing)
                ExpectOldFileWhole(dir.Path(), file);
        }
    }
}

} // namespace
} // namespace treskel
