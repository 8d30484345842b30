// SPDX-License-Identifier: MIT
#include "TestSupport.h"
#include "io/AtomicFile.h"
#include <treskel/Treskel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace treskel {
namespace {

// The text has no line break at its end, while a saved empty document does, so comparisons with
// saved output add one.
const char* const kEmptyDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// Checks what an object holds after construction, after Clear and after a failed guarded load: the
// declaration alone, no context, no cached node lists, tab indentation. The ASSERT inside ends
// only this helper, so a test that calls it goes on after a failure.
void ExpectFreshState(TTreskel& treskel) {
    XmlNode documentNode = treskel.FindNode("/");
    ASSERT_EQ(documentNode.ChildCount(), 1u);
    XmlNode declaration = documentNode.FirstChild();
    EXPECT_EQ(declaration.Kind(), kProcessingInstructionNode);
    EXPECT_EQ(declaration.Name(), "xml");
    // The declaration's parts are read as attributes of its node, and joining them into a list
    // makes their order part of the check.
    std::vector<std::string> pseudoAttributes;
    for (XmlNode a = declaration.FirstAttribute(); a; a = a.NextAttribute())
        pseudoAttributes.push_back(a.Name() + "=" + a.Text());
    EXPECT_EQ(pseudoAttributes,
              (std::vector<std::string>{"version=1.0", "encoding=UTF-8", "standalone=yes"}));
    EXPECT_EQ(treskel.CurrentPath(), "");
    EXPECT_FALSE(treskel.HasNodeListCache());
    EXPECT_EQ(treskel.Document().SaveToXML(), std::string(kEmptyDocument) + "\n");
    EXPECT_EQ(treskel.Document().NodeIndentStr(), "\t");
}

TEST(Document, NewAndClearedObjectsAreEmptyWithTheDefaultDeclaration) {
    TTreskel treskel;
    ExpectFreshState(treskel);

    // Fills the tree, the context and the node lists first, so that Clear has something of each to
    // drop.
    treskel.LoadFromFile(test::FamilyFile());
    treskel.ExpandPath("/Family//");
    treskel.ForceNode("/Family/Extra");
    treskel.Clear();
    ExpectFreshState(treskel);
    // Clearing an object that is already empty must change nothing, and the same holds below for
    // dropping node lists when none are cached.
    treskel.Clear();
    ExpectFreshState(treskel);
    treskel.ClearNodeLists();
    treskel.ClearNodeLists();
    ExpectFreshState(treskel);
}

TEST(Document, LoadsAndSavesTheSampleFileUnchanged) {
    test::TempDir dir;
    TTreskel treskel;
    treskel.LoadFromFile(test::FamilyFile());
    EXPECT_EQ(treskel.FindNode("/Family/Uncle/Wife").Text(), "Brisa");
    treskel.SaveToFile(dir.File("copy.xml"));
    EXPECT_EQ(test::ReadFile(dir.File("copy.xml")), test::ReadFile(test::FamilyFile()));
}

TEST(Document, LoadingAMissingFileLeavesTheEmptyDocument) {
    TTreskel treskel;
    treskel.LoadFromFile(test::FamilyFile());
    treskel.ExpandPath("/Family//");
    // With errors not raised, a failed load still throws away the family document and its context.
    // LoadFromFileAtomically is the call that keeps them.
    treskel.LoadFromFile("/no/such/file.xml");
    ExpectFreshState(treskel);

    treskel.SetRaiseErrors(true);
    try {
        treskel.LoadFromFile("/no/such/file.xml");
        FAIL() << "expected an error";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "File \"/no/such/file.xml\" not exists.");
    }
}

// A name that leads to no file says so: missing or a path through a file does not exist; a
// directory is told as one.
TEST(Document, LoadingANameThatIsNoFileSaysWhy) {
    test::TempDir dir;
    test::WriteFile(dir.File("file.xml"), "<a/>");
    const std::string folder = dir.Path().string();
    // Pairs a name with the whole message expected for it. The message quotes the name as it was
    // given, so the folder with a trailing slash keeps the slash.
    const std::pair<std::string, std::string> cases[] = {
        {dir.File("missing.xml"), "File \"" + dir.File("missing.xml") + "\" not exists."},
        {dir.File("file.xml") + "/inside.xml",
         "File \"" + dir.File("file.xml") + "/inside.xml\" not exists."},
        {folder, "\"" + folder + "\" is a directory, not a file."},
        {folder + "/", "\"" + folder + "/\" is a directory, not a file."},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        // The switch for raising errors is left as constructed: an atomic load throws without it.
        TTreskel treskel;
        try {
            treskel.LoadFromFileAtomically(name);
            // ADD_FAILURE lets the remaining names run, where FAIL would end the test at the first
            // one that loads.
            ADD_FAILURE() << "loaded";
        } catch (const Exception& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

// A thread that opens a FIFO for writing and hands its descriptor to write, which may go on
// until a write fails: SIGPIPE is held, a reader that gave up is no reason to end the tests.
std::thread FifoWriter(const std::string& fifo, std::function<void(int out)> write) {
    return std::thread([fifo, write = std::move(write)] {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        int out = ::open(fifo.c_str(), O_WRONLY);
        write(out);
        ::close(out);
    });
}

// Files that do not tell their size are read to their end: a FIFO whose writer writes in
// pieces, a /proc file (which tells 0).
TEST(Document, LoadingReadsPipesAndProcFilesToTheEnd) {
    test::TempDir dir;
    const std::string fifo = dir.File("pipe.xml");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer = FifoWriter(fifo, [](int out) {
        for (std::string_view part : {"<a>", "<b/>", "</a>\n"}) {
            if (::write(out, part.data(), part.size()) < 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    TTreskel treskel;
    treskel.SetRaiseErrors(true);
    EXPECT_NO_THROW(treskel.LoadFromFileAtomically(fifo));
    writer.join();
    EXPECT_EQ(treskel.Document().SaveToXML(), "<a><b/></a>\n");

    EXPECT_EQ(std::string(ReadFileBytes("/proc/self/cmdline").View()),
              test::ReadFile("/proc/self/cmdline"));
}

// A device or a stream with no end is not read to it when its first bytes are no XML: the load
// is refused at once with the parse's reason, and the writer of a FIFO sees its reader go.
TEST(Document, LoadingAStreamWhoseFirstBytesAreNoXmlStopsThere) {
    TTreskel treskel;
    treskel.SetRaiseErrors(true);
    try {
        treskel.LoadFromFileAtomically("/dev/zero");
        ADD_FAILURE() << "loaded";
    } catch (const Exception& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Cannot parse \"/dev/zero\": ", 0), 0u)
            << error.what();
    }

    test::TempDir dir;
    const std::string fifo = dir.File("endless.xml");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer = FifoWriter(fifo, [](int out) {
        const std::string block(1 << 16, '\x7F');
        while (::write(out, block.data(), block.size()) > 0) {
        }
    });
    EXPECT_THROW(treskel.LoadFromFileAtomically(fifo), Exception);
    writer.join();
    EXPECT_EQ(treskel.Document().SaveToXML(), TTreskel().Document().SaveToXML());
}

TEST(Document, LoadingAFileThatDoesNotParseReportsWhereOnlyWhenAsked) {
    test::TempDir dir;
    test::WriteFile(dir.File("bad.xml"), "<a>\n  <b>\n</a>\n");
    TTreskel treskel;
    treskel.LoadFromFile(dir.File("bad.xml"));
    ExpectFreshState(treskel);

    treskel.SetRaiseErrors(true);
    try {
        treskel.LoadFromFile(dir.File("bad.xml"));
        FAIL() << "expected an error";
    } catch (const Exception& error) {
        std::string message = error.what();
        EXPECT_NE(message.find(dir.File("bad.xml")), std::string::npos) << message;
        EXPECT_NE(message.find("line 3, column 3"), std::string::npos) << message;
    }
}

TEST(Document, AnAtomicLoadKeepsEverythingWhenItFails) {
    test::TempDir dir;
    test::WriteFile(dir.File("bad.xml"), "<a>\n  <b>\n</a>\n");
    TTreskel treskel;
    treskel.LoadFromFile(test::FamilyFile());
    treskel.ExpandPath("/Family//");
    // The pointer is kept to show later that the failed loads left the cached list itself in
    // place, not just an equal one built again.
    TTreskelNodeList* list = treskel.GetNodeList("/Family");
    const std::string before = treskel.Document().SaveToXML();

    EXPECT_THROW(treskel.LoadFromFileAtomically(dir.File("bad.xml")), Exception);
    EXPECT_THROW(treskel.LoadFromFileAtomically(dir.File("missing.xml")), Exception);
    EXPECT_EQ(treskel.Document().SaveToXML(), before);
    EXPECT_EQ(treskel.CurrentPath(), "/Family");
    EXPECT_EQ(treskel.GetNodeList("/Family"), list);

    test::WriteFile(dir.File("good.xml"), "<good/>");
    // Only a load that succeeds replaces the tree, and then the context and the node lists go with
    // it.
    treskel.LoadFromFileAtomically(dir.File("good.xml"));
    EXPECT_EQ(treskel.Document().SaveToXML(), "<good/>");
    EXPECT_EQ(treskel.CurrentPath(), "");
    EXPECT_FALSE(treskel.HasNodeListCache());
}

TEST(Document, ALoadReportsHowFarItHasComeAndCanBeCancelled) {
    test::TempDir dir;
    // An item line is 26 bytes, so reaching 24 MiB takes about 968,000 of them. A file this large
    // gives progress several reports to make, which the count and order checks below need.
    std::string text = "<r>\n";
    while (text.size() < (24u << 20))
        text += "  <item n=\"1\">text</item>\n";
    text += "</r>\n";
    test::WriteFile(dir.File("large.xml"), text);

    std::vector<double> reported;
    XmlDocument loaded;
    loaded.LoadFromFile(dir.File("large.xml"), [&](double done) {
        reported.push_back(done);
        return true;
    });
    ASSERT_GE(reported.size(), 3u);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_GE(reported.front(), 0.0);
    // The end of the checks is told as 1, also for a small file, checked on one thread.
    EXPECT_EQ(reported.back(), 1.0);
    std::vector<double> small;
    XmlDocument().LoadFromFile(test::FamilyFile(), [&](double done) {
        small.push_back(done);
        return true;
    });
    ASSERT_FALSE(small.empty());
    EXPECT_EQ(small.back(), 1.0);

    // Another thread's load becomes the document; the context and node lists start anew.
    TTreskel treskel;
    treskel.LoadFromFile(test::FamilyFile());
    treskel.ExpandPath("/Family//");
    // Taking the document moves it: afterwards the target saves the large text and the source has
    // no root element.
    treskel.TakeLoadedDocument(loaded);
    EXPECT_EQ(treskel.CurrentPath(), "");
    EXPECT_EQ(treskel.GetValueStr("/r/item[3]"), "text");
    EXPECT_EQ(treskel.Document().SaveToXML(), text);
    EXPECT_FALSE(loaded.DocumentElement());

    // Cancelled while reading, or while checking the text: nothing changes.
    for (double stopAt : {0.0, 0.5}) {
        SCOPED_TRACE(stopAt);
        // The callback cancels by returning false. With 0.0 the first report already does so,
        // since no report is below zero; with 0.5 the load runs until a report reaches one half.
        EXPECT_THROW(treskel.LoadFromFileAtomically(dir.File("large.xml"),
                                                    [&](double done) { return done < stopAt; }),
                     LoadCancelled);
        EXPECT_EQ(treskel.GetValueStr("/r/item[3]"), "text");
    }
}

TEST(Document, LoadFromXmlRaisesWhateverTheSwitchSays) {
    TTreskel treskel;
    EXPECT_THROW(treskel.LoadFromXML("<a><b></a>"), Exception);
    treskel.LoadFromXML("<a>x</a>");
    EXPECT_EQ(treskel.FindNode("/a").Text(), "x");
    EXPECT_FALSE(treskel.FindNode("/xml")); // the text had no declaration
}

TEST(Document, CreateFromTakesXmlTextOrAFileName) {
    test::TempDir dir;
    // The blanks at both ends belong to the file name. The case without them finds no file, which
    // shows that a name is not trimmed.
    std::string blanks = dir.File(" padded name.xml ");
    test::WriteFile(blanks, "<fromFile/>");

    struct Case {
        std::string source;
        std::string rootName; // empty: the object holds the empty default document
    };
    // Text whose first character after white space is "<" is taken as XML, so its faults raise.
    // Anything else is taken as a file name, and a name that leads nowhere gives the default
    // document.
    const Case cases[] = {
        {"<a/>", "a"},
        {" \n\t<b/>", "b"},
        {"<xml >", ""},                           // does not parse: see below
        {" \n\t<?xml version=\"1.0\"?><b/>", ""}, // nothing may stand before the declaration
        {test::FamilyFile(), "Family"},
        {blanks, "fromFile"},
        {dir.File("padded name.xml"), ""},
        {"not xml and no file", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        if (c.source == "<xml >" || c.source.find("<?xml") != std::string::npos) {
            EXPECT_THROW(TTreskel::CreateFrom(c.source), Exception);
            continue;
        }
        auto treskel = TTreskel::CreateFrom(c.source);
        XmlNode root = treskel->Document().DocumentElement();
        // Where the object holds only the default declaration there is no root, and the name of a
        // missing node reads as empty.
        EXPECT_EQ(root.Name(), c.rootName);
        EXPECT_EQ(treskel->CurrentPath(), "");
        EXPECT_FALSE(treskel->RaiseErrors());
    }

    auto fromFile = TTreskel::CreateFrom(test::FamilyFile());
    TTreskel loaded;
    loaded.LoadFromFile(test::FamilyFile());
    EXPECT_EQ(fromFile->Document().SaveToXML(), loaded.Document().SaveToXML());
}

TEST(Document, SaveErrorsReachTheCallerAndKeepTheOldFile) {
    test::TempDir dir;
    TTreskel treskel;
    treskel.LoadFromFile(test::FamilyFile());
    treskel.SetRaiseErrors(false); // saving has no guard: the switch plays no part
    EXPECT_THROW(treskel.SaveToFile(dir.File("missing/dir/x.xml")), Exception);
    EXPECT_THROW(treskel.SaveToFile(dir.Path().string()), Exception);
    // Neither failed save may leave a file behind in the folder, not even a temporary one.
    EXPECT_EQ(dir.EntryCount(), 0u);

    // A document without a root element would not load again: it is not written.
    const std::string file = dir.File("family.xml");
    treskel.SaveToFile(file);
    const std::string saved = test::ReadFile(file);
    treskel.EraseNode("/Family");
    try {
        treskel.SaveToFile(file);
        ADD_FAILURE() << "saved";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("no root element"), std::string::npos);
    }
    // The refused save must leave the bytes of the earlier one, and the entry count shows that
    // nothing was left beside it.
    EXPECT_EQ(test::ReadFile(file), saved);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

} // namespace
} // namespace treskel
