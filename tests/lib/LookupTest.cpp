// SPDX-License-Identifier: MIT
#include "TestSupport.h"
#include <treskel/Treskel.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace treskel {
namespace {

class LookupTest : public ::testing::Test {
protected:
    void SetUp() override { treskel.LoadFromFile(test::FamilyFile()); }

    std::size_t ChildCount(const std::string& path) { return treskel.FindNode(path).ChildCount(); }

    TTreskel treskel;
};

struct FoundCase {
    std::string path;
    int kind; // 0: nothing found
    std::string name;
    std::string text;
};

TEST_F(LookupTest, FindNodeResolvesPaths) {
    const FoundCase cases[] = {
        {"/", kDocumentNode, "#document", ""},
        {"", kDocumentNode, "#document", ""},
        {"/Family/", kElementNode, "Family", ""},
        {"/Family/ My ", kElementNode, "My", ""},
        {"/Family/My/Child", kElementNode, "Child", "Mouse II"},
        {"/Family/My/Child[0]", kElementNode, "Child", "Mouse II"},
        {"/Family/My/Child[2]", kElementNode, "Child", "Donald Duck"},
        {"/Family/My/Child [1]", kElementNode, "Child", "Mickey Mouse"},
        {"/Family/My/Child[ 1 ]", kElementNode, "Child", "Mickey Mouse"},
        {"/Family/My/Child[+1]", kElementNode, "Child", "Mickey Mouse"},
        {"/Family/My/Child[3]", kNoNode, "", ""},
        {"/Family/My/Child[-1]", kNoNode, "", ""},
        {"/Family/My/@Age", kAttributeNode, "Age", "25"},
        {"/Family/My/@Age[5]", kAttributeNode, "Age", "25"},
        {"/Family/My/@Age/x", kNoNode, "", ""},
        {"/Family/My/@Age/@x", kNoNode, "", ""},
        {"/family", kNoNode, "", ""},
        {"/Family/ /My", kNoNode, "", ""},
        {"/xml", kProcessingInstructionNode, "xml", ""},
        {"/xml/@standalone", kAttributeNode, "standalone", "yes"},
        // A parent step goes up, from an attribute to its owner.
        {"/Family/My/Child/..", kElementNode, "My", ""},
        {"/Family/My/@Age/../Wife", kElementNode, "Wife", "Cat"},
        {"/..", kNoNode, "", ""},
        // Predicates: the first child of the name whose attribute, or whose child element's
        // text, has the value; they combine with indexes and attribute steps.
        {"/Family/My/Child[@Age='15']", kElementNode, "Child", "Mickey Mouse"},
        {"/Family/My/Child[@Age=\"14\"]", kElementNode, "Child", "Donald Duck"},
        {"/Family/My/Child[@Age='15']/@Age", kAttributeNode, "Age", "15"},
        {"/Family/My/ Child [@Age='15'] ", kElementNode, "Child", "Mickey Mouse"},
        {"/Family/My/Child[@Age='99']", kNoNode, "", ""},
        {"/Family/My/Child[@Sex='15']", kNoNode, "", ""},
        {"/Family/My/Child[@Age='']", kNoNode, "", ""},
        {"/Family/My/Wife[@Age='23']", kElementNode, "Wife", "Cat"},
        {"/Family/Uncle[@Sex='Male']/Wife", kElementNode, "Wife", "Brisa"},
        {"/Family[Father='Orvald']/Mother", kElementNode, "Mother", "Sunnet"},
        {"/Family[Father='orvald']/Mother", kNoNode, "", ""},
        // Any child of that name may carry the text, not only the first.
        {"/Family/My[Child='Donald Duck']/Child[1]", kElementNode, "Child", "Mickey Mouse"},
        {"/Family/My[Child='Donald Duck']/Child[@Age='14']", kElementNode, "Child", "Donald Duck"},
        // A child predicate compares what a read of the child gives: "" for one with element
        // children.
        {"/Family[My='']", kElementNode, "Family", ""},
        {"/Family[My='x']", kNoNode, "", ""},
        // Several predicates must all hold; an index after them counts the matches.
        {"/Family/My/Child[@Age='15'][.='Mickey Mouse']", kElementNode, "Child", "Mickey Mouse"},
        {"/Family/My/Child[@Age='15'][.='Donald Duck']", kNoNode, "", ""},
        {"/Family/My/Child[.='Donald Duck']", kElementNode, "Child", "Donald Duck"},
        {"/Family/My[Wife='Cat'][@Age='25']/Child[2]", kElementNode, "Child", "Donald Duck"},
        {"/Family/Uncle[@Sex='Male'] [@Age='35']/Wife", kElementNode, "Wife", "Brisa"},
        {"/Family/My/Child[@Age='15'][0]", kElementNode, "Child", "Mickey Mouse"},
        {"/Family/My/Child[@Age='15'][1]", kNoNode, "", ""},
        {"/Family/My/Child[.=''][0]", kNoNode, "", ""},
        {"/Family/My[@Name='Mouse']/Wife/@Age", kAttributeNode, "Age", "23"},
        {"/xml[@version='1.0']/@encoding", kAttributeNode, "encoding", "UTF-8"},
    };
    for (const FoundCase& c : cases) {
        SCOPED_TRACE(c.path);
        XmlNode node = treskel.FindNode(c.path);
        EXPECT_EQ(node.Kind(), c.kind);
        EXPECT_EQ(node.Name(), c.name);
        EXPECT_EQ(node.Text(), c.text);
    }
}

// A read and a write that may not create read a path alike: they reach the same node, or both
// fail, with the same error.
TEST_F(LookupTest, ReadsAndWritesWithoutCreatingReachTheSameNode) {
    struct Outcome {
        XmlNode node;
        std::string error;
    };
    auto outcome = [](const std::function<XmlNode()>& lookup) {
        try {
            return Outcome{lookup(), ""};
        } catch (const InvalidPathError&) {
            return Outcome{{}, "invalid"};
        } catch (const LookupError&) {
            return Outcome{{}, "lookup"};
        }
    };
    // A lookup finds nothing on a blank segment without an error, which is a failure too.
    auto missing = [](Outcome o) { return !o.node && o.error.empty() ? Outcome{{}, "lookup"} : o; };
    const char* const paths[] = {
        "/Family/Father",
        "/Family/My/Child[2]",
        "/Family/My/Child[3]",
        "/Family/My/Child[-1]",
        "/Family/My/@Age",
        "/Family/My/@Age[3]",
        "/Family/My/@Height",
        "/Family/My/@Age/x",
        "/Family/My/Child[@Age='15']",
        "/Family/My/Child[@Age='15'][1]",
        "/Family/My/Child[@Age='15'][.='Mickey Mouse']/@Age",
        "/Family[My='']/Father",
        "/Family/My/Child/../Wife",
        "/Family/ /My",
        "/Family/My/Child[1]x",
        "/Family/My/Child[1][2]",
        "/xml",
    };
    treskel.SetRaiseErrors(true);
    treskel.SetCreateMissing(false);
    int written = 0;
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const Outcome read = missing(outcome([&] { return treskel.FindNode(path); }));
        const Outcome write = missing(outcome([&] { return treskel.ForceNode(path); }));
        EXPECT_EQ(write.error, read.error);
        EXPECT_EQ(write.node, read.node);
        // A value written goes to that node and nowhere else.
        const std::uint64_t changes = treskel.Document().ChangeCount();
        if (treskel.NodeHasValue(read.node)) {
            const std::string value = "W" + std::to_string(++written);
            treskel.SetValue(path, value);
            EXPECT_EQ(read.node.Text(), value);
            EXPECT_EQ(treskel.Document().ChangeCount(), changes + 1);
        } else if (!read.node) {
            EXPECT_THROW(treskel.SetValue(path, "W"), PathError);
            EXPECT_EQ(treskel.Document().ChangeCount(), changes);
        }
    }
}

TEST_F(LookupTest, ForceNodeAppendsMissingNamesakesAfterAllChildren) {
    XmlNode node = treskel.ForceNode("/Family/My/Child[4]");
    ASSERT_TRUE(node);
    EXPECT_EQ(ChildCount("/Family/My"), 6u);
    EXPECT_EQ(node, treskel.FindNode("/Family/My").LastChild());
    EXPECT_EQ(node, treskel.FindNode("/Family/My/Child[4]"));
    EXPECT_TRUE(treskel.FindNode("/Family/My/Child[3]"));
}

TEST_F(LookupTest, ForceNodeFindsWhatExistsAndCreatesWhatIsMissing) {
    EXPECT_EQ(treskel.ForceNode("/Family/"), treskel.FindNode("/Family"));
    EXPECT_EQ(treskel.ForceNode("/"), treskel.FindNode(""));
    EXPECT_EQ(treskel.ForceNode(""), treskel.FindNode("/"));
    // @Age[3] is Age; blanks around an index go.
    EXPECT_EQ(treskel.ForceNode("/Family/My/Child[ 2 ]"), treskel.FindNode("/Family/My/Child[2]"));
    EXPECT_EQ(treskel.ForceNode("/Family/My/@Age[3]"), treskel.FindNode("/Family/My/@Age"));
    // A blank segment ends a forced walk at the node reached so far.
    EXPECT_EQ(treskel.ForceNode("/Family/ /My"), treskel.FindNode("/Family"));

    XmlNode age = treskel.ForceNode("/Family/Father/@Age");
    ASSERT_EQ(age.Kind(), kAttributeNode);
    EXPECT_EQ(age.Text(), "");
    EXPECT_EQ(age, treskel.FindNode("/Family/Father/@Age"));

    XmlNode son = treskel.ForceNode("/Family/Uncle/Son/Toy");
    ASSERT_TRUE(son);
    EXPECT_EQ(son.Parent(), treskel.FindNode("/Family/Uncle/Son"));
    EXPECT_EQ(son.Parent().Parent().LastChild(), son.Parent());
}

std::size_t CountElements(const XmlNode& node) {
    std::size_t count = node.Kind() == kElementNode ? 1 : 0;
    for (XmlNode child = node.FirstChild(); child; child = child.NextSibling())
        count += CountElements(child);
    return count;
}

// A forced path writes to the first match of a predicate; with none, it appends an element that
// carries the predicate's attribute or child element, and creates the rest below it. Each write
// is made twice: the second finds what the first created.
TEST_F(LookupTest, ForcedPredicatesWriteToTheFirstMatchOrAppendOne) {
    struct Case {
        std::string path;
        std::string value;
        std::string node; // the element the predicate addresses, as GetNodePath writes it
        std::string xml;  // that element afterwards
        std::size_t created;
    };
    const Case cases[] = {
        {"/Family/My/Child[@Age='15']/@Name", "Mickey", "/Family/My/Child[1]",
         "<Child Age=\"15\" Name=\"Mickey\">Mickey Mouse</Child>", 0},
        {"/Family/My[Wife='Cat']/@Age", "26", "/Family/My", "", 0},
        {"/Family/My/Child[@Age='7']", "Nemo", "/Family/My/Child[3]",
         "<Child Age=\"7\">Nemo</Child>", 1},
        {"/Family/My/Child[@Age=\"7\"]/@Name", "Nemo", "/Family/My/Child[3]",
         "<Child Age=\"7\" Name=\"Nemo\" />", 1},
        {"/Family/Aunt[Name='Ada']/Child[@Age='3']/@Name", "Bo", "/Family/Aunt",
         "<Aunt>\n\t\t<Name>Ada</Name>\n\t\t<Child Age=\"3\" Name=\"Bo\" />\n\t</Aunt>", 3},
        // An empty value matches only an empty attribute, and one is created.
        {"/Family/Uncle/Wife[@Age='']", "Brisa", "/Family/Uncle/Wife[1]",
         "<Wife Age=\"\">Brisa</Wife>", 1},
        {"/Family/Uncle/Son[Toy='']/@Age", "3", "/Family/Uncle/Son",
         "<Son Age=\"3\">\n\t\t\t<Toy></Toy>\n\t\t</Son>", 2},
        // With indexes and context steps.
        {"/Family/My/Child[2]/Toy[@kind='ball']", "red", "/Family/My/Child[2]/Toy",
         "<Toy kind=\"ball\">red</Toy>", 1},
        {"/Family/My//Child[@Age='15']/../Child[@Age='8']", "Nina", "/Family/My/Child[3]",
         "<Child Age=\"8\">Nina</Child>", 1},
        // "/", "//" and ".." inside the quotes are part of the value.
        {"/Family/Link[@href='http://a/b/../c//d']/@title", "t", "/Family/Link",
         "<Link href=\"http://a/b/../c//d\" title=\"t\" />", 1},
        {"/Family/Link[@href='..']", "up", "/Family/Link", "<Link href=\"..\">up</Link>", 1},
        // Several predicates: one element that carries them all; an index after them appends
        // matches until it exists.
        {"/Family/Rules/policy[@user='root'][@dest='y']/@allow", "yes", "/Family/Rules/policy",
         "<policy user=\"root\" dest=\"y\" allow=\"yes\" />", 2},
        {"/Family/My/Child[@Age='15'][1]", "Huey", "/Family/My/Child[3]",
         "<Child Age=\"15\">Huey</Child>", 1},
        {"/Family/List/string[.='b']", "b", "/Family/List/string", "<string>b</string>", 2},
        {"/Family/Aunt[@Age='40'][Name='Ada']/@Sex", "F", "/Family/Aunt",
         "<Aunt Age=\"40\" Sex=\"F\">\n\t\t<Name>Ada</Name>\n\t</Aunt>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        treskel.LoadFromFile(test::FamilyFile());
        const std::size_t before = CountElements(treskel.FindNode("/"));
        for (int time = 0; time < 2; ++time) {
            treskel.SetValue(c.path, c.value);
            EXPECT_EQ(CountElements(treskel.FindNode("/")), before + c.created);
        }
        EXPECT_EQ(treskel.GetValueStr(c.path), c.value);
        const XmlNode written = treskel.FindNode(treskel.ExpandPath(c.path));
        EXPECT_EQ(treskel.ExpandPath(treskel.GetNodePath(written)).rfind(c.node, 0), 0u);
        if (!c.xml.empty()) {
            EXPECT_EQ(treskel.GetNodeXML(c.node), c.xml);
        }
    }
}

// A predicate compares what a read gives: CDATA is text, and an element that holds more than
// text reads as "". So a write through a predicate finds the element a read shows.
TEST(Lookup, PredicatesCompareWhatAReadGives) {
    TTreskel treskel;
    treskel.LoadFromXML("<r><i><n><![CDATA[k]]></n></i><i><n>a<![CDATA[b]]></n></i>"
                        "<i><c>v<!--x--></c></i><s>a</s><s>b</s></r>");
    struct Case {
        std::string path;
        std::string found; // as GetNodePath writes it; "" for none
    };
    const Case cases[] = {
        {"/r/i[n='k']", "/r/i"},   {"/r/i[n='ab']", "/r/i[1]"}, {"/r/i[n='a']", ""},
        {"/r/i[c='']", "/r/i[2]"}, {"/r/i[c='v']", ""},         {"/r/s[.='b']", "/r/s[1]"},
        {"/r/i[.='k']", ""},       {"/r/i[.='']", "/r/i"},      {"/r/i[1]/n[.='ab']", "/r/i[1]/n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(treskel.GetNodePath(treskel.FindNode(c.path)), c.found);
    }
    EXPECT_EQ(treskel.GetValueStr("/r/i/n"), "k");
    EXPECT_EQ(treskel.GetValueStr("/r/i[2]/c"), "");
    treskel.SetValue("/r/i[n='k']/@v", 1);
    EXPECT_EQ(treskel.FindNode("/r").CountChildrenNamed("i"), 3u);
    EXPECT_EQ(treskel.GetNodeXML("/r/i"), "<i v=\"1\"><n><![CDATA[k]]></n></i>");
}

// Predicates no element can carry together match nothing, and a forced write refuses them
// before it creates anything, also on the way to them.
TEST_F(LookupTest, PredicatesNoElementCanCarryAreRefusedBeforeCreating) {
    const char* const paths[] = {
        "/Family/Aunt/p[@a='x'][@a='y']",
        "/Family/Aunt/p[.='x'][.='y']/@z",
        "/Family/Aunt/p[.='x'][c='y']",
    };
    const std::string before = treskel.Document().SaveToXML();
    treskel.SetRaiseErrors(true);
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        EXPECT_THROW(treskel.FindNode(path), LookupError);
        try {
            treskel.SetValue(path, "v");
            ADD_FAILURE() << "expected a PathError";
        } catch (const PathError& error) {
            EXPECT_NE(error.Reason().find("no element can carry both"), std::string::npos);
        }
        EXPECT_EQ(treskel.Document().SaveToXML(), before);
    }
}

// Every match: a step without an index goes to all its namesakes that pass its predicates, in
// document order, under every node the steps before reached.
TEST(Lookup, SelectNodesGivesEveryMatch) {
    TTreskel treskel;
    treskel.LoadFromXML("<r><a k='1'><b>x</b><b>y</b></a><c/><a><b>x</b><?b pi?></a></r>");
    struct Case {
        std::string path;
        std::vector<std::string> found; // as GetNodePath writes them
    };
    const Case cases[] = {
        {"/r/a/b", {"/r/a/b", "/r/a/b[1]", "/r/a[1]/b", "/r/a[1]/b[1]"}},
        {"/r/a/b[1]", {"/r/a/b[1]", "/r/a[1]/b[1]"}},
        {"/r/a/b[.='x']", {"/r/a/b", "/r/a[1]/b"}},
        {"/r/a[b='y']/b", {"/r/a/b", "/r/a/b[1]"}},
        {"/r/a[@k='1']/b[.='x'][0]", {"/r/a/b"}},
        {"/r/a/b/..", {"/r/a", "/r/a[1]"}},
        {"/r/a/@k", {"/r/a/@k"}},
        {"/r/a[1]", {"/r/a[1]"}},
        {"/r/c/b", {}},
        {"/r/a/b[.='z']", {}},
        {"/r/a/ /b", {}},
        {"/", {"/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> found;
        for (const XmlNode& node : treskel.SelectNodes(c.path))
            found.push_back(treskel.GetNodePath(node));
        EXPECT_EQ(found, c.found);
    }
    // The path is expanded once, against the context.
    EXPECT_EQ(treskel.SelectNodes("/r/a[1]//b").size(), 2u);
    EXPECT_EQ(treskel.CurrentPath(), "/r/a[1]");
    EXPECT_EQ(treskel.SelectNodes("../a/b").size(), 4u);
    // A malformed path matches nothing, or throws when errors are raised.
    EXPECT_TRUE(treskel.SelectNodes("/r/a[1][2]").empty());
    treskel.SetRaiseErrors(true);
    EXPECT_THROW(treskel.SelectNodes("/r/a[1][2]"), InvalidPathError);
    EXPECT_TRUE(treskel.SelectNodes("/r/nothing").empty());
}

// The first match is the first in document order among the children of that name, also on a
// node wide enough for the lookup to index its children, and after removals.
TEST_F(LookupTest, PredicatesFindTheFirstMatchAmongManySiblings) {
    std::string xml = "<r>";
    for (int i = 0; i < 200; ++i)
        xml += "<item id=\"" + std::to_string(i % 100) + "\"/><other id=\"" + std::to_string(i) +
               "\"/>";
    xml += "</r>";
    // The lookup looks at the first 32 children one by one, then indexes the rest.
    for (int id : {0, 15, 16, 31, 32, 99}) {
        SCOPED_TRACE(id);
        treskel.LoadFromXML(xml);
        const std::string path = "/r/item[@id='" + std::to_string(id) + "']";
        EXPECT_EQ(treskel.FindNode(path), treskel.FindNode("/r/item[" + std::to_string(id) + "]"));
        treskel.EraseNode(path);
        EXPECT_EQ(treskel.FindNode(path),
                  treskel.FindNode("/r/item[" + std::to_string(id + 99) + "]"));
    }
    EXPECT_EQ(treskel.FindNode("/r/other[@id='150']"), treskel.FindNode("/r/other[150]"));
    EXPECT_FALSE(treskel.FindNode("/r/item[@id='100']"));
}

TEST_F(LookupTest, NegativeIndexCreatesNothing) {
    EXPECT_FALSE(treskel.ForceNode("/Family/My/Child[-1]"));
    EXPECT_EQ(ChildCount("/Family/My"), 4u);
}

TEST_F(LookupTest, NamesCompareExactlyInAnyScript) {
    XmlNode node = treskel.ForceNode("/Family/家族/成員[1]/@名字");
    ASSERT_TRUE(node);
    EXPECT_EQ(node.Name(), "名字");
    EXPECT_EQ(treskel.FindNode("/Family/家族").ChildCount(), 2u);
    EXPECT_EQ(treskel.FindNode("/Family/家族/成員[1]/@名字"), node);
    EXPECT_FALSE(treskel.FindNode("/Family/家/成員"));
}

TEST_F(LookupTest, EveryKindOfChildCountsTowardsAnIndex) {
    treskel.LoadFromXML("<r><?Child pi?><Child>a</Child><!--c--><Child>b</Child></r>");
    EXPECT_EQ(treskel.FindNode("/r/Child").Kind(), kProcessingInstructionNode);
    EXPECT_EQ(treskel.FindNode("/r/Child[1]").Text(), "a");
    EXPECT_EQ(treskel.FindNode("/r/Child[2]").Text(), "b");
    EXPECT_EQ(FindNthChild(treskel.FindNode("/r"), "#comment", 0).Kind(), kCommentNode);
    EXPECT_FALSE(FindNthChild(XmlNode(), "Child", 0));
}

TEST_F(LookupTest, FailuresAreSilentUnlessErrorsAreRaised) {
    // A second root element and an invalid name are refused by the document layer.
    EXPECT_FALSE(treskel.ForceNode("/NewRoot"));
    EXPECT_FALSE(treskel.ForceNode("/Family/bad name"));
    EXPECT_FALSE(treskel.FindNode("/Family/Nobody"));
    EXPECT_FALSE(treskel.ForceNode("/@Age")); // no attributes on the document node

    // With errors raised, a path that does not resolve is a LookupError naming the path that was
    // looked up (expanded); what the document layer refuses on the way is a PathError.
    treskel.SetRaiseErrors(true);
    struct Case {
        std::function<void()> call;
        std::string path;
        std::string reason; // "" for a refusal of the document layer
    };
    const Case cases[] = {
        {[&] { treskel.FindNode("/Family/Nobody"); }, "/Family/Nobody", "Node 不存在."},
        {[&] { treskel.GetValue("/Family//Nobody/@Age"); }, "/Family/Nobody/@Age", "Node 不存在."},
        {[&] { treskel.GetNode("My/Child[-1]"); }, "/Family/My/Child[-1]", "Node 不存在."},
        {[&] { treskel.GetNodeList("Uncle/Son"); }, "/Family/Uncle/Son", "Node 不存在."},
        {[&] { treskel.GetNode("/NewRoot"); }, "/NewRoot", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            c.call();
            ADD_FAILURE() << "expected an error";
        } catch (const PathError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("讀取 XML Node \"" + c.path + "\" 時發生錯誤: \r", 0), 0u)
                << message;
            EXPECT_EQ(error.Path(), c.path);
            EXPECT_EQ(dynamic_cast<const LookupError*>(&error) != nullptr, !c.reason.empty());
            EXPECT_EQ(dynamic_cast<const InvalidPathError*>(&error), nullptr);
            if (!c.reason.empty()) {
                EXPECT_EQ(error.Reason(), c.reason);
            } else {
                EXPECT_FALSE(error.Reason().empty());
            }
        }
    }
    // A blank segment is not an error, even now.
    EXPECT_NO_THROW(EXPECT_FALSE(treskel.FindNode("/Family/ /My")));
}

// With CreateMissing off, every write to a path that does not resolve creates nothing: silently
// while errors are not raised, with a LookupError naming the path when they are. Paths that
// resolve are written as before; with CreateMissing on (the default) the missing ones are made.
TEST_F(LookupTest, WithoutCreateMissingWritesOnlyWhereSomethingExists) {
    using Write = std::function<void(TTreskel&, const std::string&)>;
    const std::pair<const char*, Write> writes[] = {
        {"SetValue", [](TTreskel& t, const std::string& path) { t.SetValue(path, "v"); }},
        {"SetNodeEmpty", [](TTreskel& t, const std::string& path) { t.SetNodeEmpty(path); }},
        {"PasteXML", [](TTreskel& t, const std::string& path) { t.PasteXML(path, "<x>t</x>"); }},
        {"AssignNode",
         [](TTreskel& t, const std::string& path) {
             t.AssignNode(t.FindNode("/Family/Father"), path);
         }},
        {"GetNode", [](TTreskel& t, const std::string& path) { t.GetNode(path); }},
    };
    struct Case {
        std::string path;
        bool resolves;
        // Forced, the path ends in an empty prefixed namespace declaration, which is refused:
        // only a write of a value creates something.
        bool onlyAValueCreates = false;
    };
    const Case cases[] = {
        {"/Family/Aunt/@Age", false},
        {"/Family/My/@Height", false},
        {"/Family/My/Child[5]", false},
        {"/Family/My/Child[@Age='99']/@Name", false},
        {"/Family//My[Wife='Dog']", false},
        {"/Family/My/@xmlns:p", false, true},
        {"/Family/My/Child[@Age='15']", true},
        {"/Family/My/@Age", true},
        {"/Family//Father", true},
    };
    for (const auto& [name, write] : writes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + c.path);
            for (bool raise : {false, true}) {
                treskel.LoadFromFile(test::FamilyFile());
                treskel.SetRaiseErrors(raise);
                treskel.SetCreateMissing(false);
                const std::string before = treskel.Document().SaveToXML();
                const std::string expanded = treskel.ExpandPath(c.path);
                if (c.resolves || !raise) {
                    EXPECT_NO_THROW(write(treskel, c.path));
                } else {
                    try {
                        write(treskel, c.path);
                        ADD_FAILURE() << "expected a LookupError";
                    } catch (const LookupError& error) {
                        EXPECT_EQ(error.Path(), expanded);
                    }
                }
                if (!c.resolves) {
                    EXPECT_EQ(treskel.Document().SaveToXML(), before);
                }
                EXPECT_FALSE(treskel.CreateMissing());
            }
            if (!c.resolves) {
                treskel.LoadFromFile(test::FamilyFile());
                treskel.SetRaiseErrors(false);
                treskel.SetCreateMissing(true);
                const std::string before = treskel.Document().SaveToXML();
                write(treskel, c.path);
                if (c.onlyAValueCreates && std::string(name) != "SetValue")
                    EXPECT_EQ(treskel.Document().SaveToXML(), before);
                else
                    EXPECT_NE(treskel.Document().SaveToXML(), before);
            }
        }
    }
}

// Bracket text that is neither a whole number nor one well-formed predicate makes the whole path
// invalid: no lookup reads or creates anything, also through the segments before the one at
// fault, and with errors raised the message names the path, the segment and what is wrong.
TEST_F(LookupTest, MalformedIndexesAndPredicatesAreRefusedAndCreateNothing) {
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"/Family/My/Child[abc]", "\"Child[abc]\": the index \"abc\" is not a whole number"},
        {"/Family/My/Child[1.9]", "\"Child[1.9]\": the index \"1.9\" is not a whole number"},
        {"/Family/My/Child[last()]",
         "\"Child[last()]\": the index \"last()\" is not a whole number"},
        {"/Family/My/Child[0x1]", "\"Child[0x1]\": the index \"0x1\" is not a whole number"},
        {"/Family/My/Child[+-1]", "\"Child[+-1]\": the index \"+-1\" is not a whole number"},
        {"/Family/My/Child[2147483648]",
         "\"Child[2147483648]\": the index \"2147483648\" is too large (the largest is "
         "2147483647)"},
        {"/Family/My/Child[-2147483649]",
         "\"Child[-2147483649]\": the index \"-2147483649\" is too small (the smallest is "
         "-2147483648)"},
        {"/Family/My/Child[]", "\"Child[]\": the brackets hold no index"},
        {"/Family/My/Child[ ]", "\"Child[ ]\": the brackets hold no index"},
        {"/Family/My/Child[1][x]", "\"Child[1][x]\": the index \"x\" is not a whole number"},
        {"/Family/My/Child[[1]]", "\"Child[[1]]\": the index \"[1\" is not a whole number"},
        {"/Family/My/Child[1]x[2]", "\"Child[1]x[2]\": \"x[2]\" follows the index"},
        // One index, after the predicates, and nothing after it: text after a "]" is a typo.
        {"/Family/My/Child[1][2]", "\"Child[1][2]\": a segment takes one index"},
        {"/Family/My/Child[1]x", "\"Child[1]x\": \"x\" follows the index"},
        {"/Family/My/Child[1]x='@'", "\"Child[1]x='@'\": \"x='@'\" follows the index"},
        {"/project/dependencies[0]@scope",
         "\"dependencies[0]@scope\": \"@scope\" follows the index"},
        {"/Family/My/@Age[abc]", "\"@Age[abc]\": the index \"abc\" is not a whole number"},
        {"/Family/My/@Age[1][2]", "\"@Age[1][2]\": a segment takes one index"},
        // Names are XML names, or the names the path of a node gives other kinds.
        {"/Family/bad name", "\"bad name\": \"bad name\" is not an XML name"},
        {"/Family/1st", "\"1st\": \"1st\" is not an XML name"},
        {"/Family/#other", "\"#other\": \"#other\" is not an XML name"},
        {"/Family/@ Age", "\"@ Age\": \" Age\" is not an XML name"},
        {"/Family/@", "\"@\": \"@\" names no attribute"},
        {"/Family/My/.", "\".\": \".\" is not an XML name"},
        {"/Family/My/[1]", "\"[1]\": the index follows no element name"},
        {"/Family/My/Child[1", "\"Child[1\": \"[\" is not closed"},
        {"/Family/My/Child]", "\"Child]\": \"]\" closes no \"[\""},
        // Segments before the invalid one would be created by a forced lookup; none is.
        {"/Family/Aunt/Son/Child[x]", "\"Child[x]\": the index \"x\" is not a whole number"},
        {"/Family/Aunt[one]/Son", "\"Aunt[one]\": the index \"one\" is not a whole number"},
        // Every segment counts, also one after a blank segment that ends a forced walk.
        {"/Family/ /Child[x]", "\"Child[x]\": the index \"x\" is not a whole number"},
        // Predicates: exactly [@name='value'], [@name="value"] or [name='value'].
        {"/Family/My/Child[@Age='7'", "\"Child[@Age='7'\": \"[\" is not closed"},
        {"/Family/My/Child[@Age='7]", "\"Child[@Age='7]\": the quote ' that opens the value is "
                                      "not closed"},
        {"/Family/My/Child[@Age=\"7]/x", "\"Child[@Age=\"7]/x\": the quote \" that opens the "
                                         "value is not closed"},
        {"/Family/My/Child[@Age='it's']", "\"Child[@Age='it's']\": the value holds a quote; a "
                                          "value in a path can hold neither ' nor \""},
        {"/Family/My/Child[@Age='a\"b']", "\"Child[@Age='a\"b']\": the value holds a quote; a "
                                          "value in a path can hold neither ' nor \""},
        {"/Family/My/Child[@Age=\"a'b\"]", "\"Child[@Age=\"a'b\"]\": the value holds a quote; a "
                                           "value in a path can hold neither ' nor \""},
        {"/Family/My/Child[@Age = '7']", "\"Child[@Age = '7']\": blanks stand around \"=\""},
        {"/Family/My/Child[@Age ='7']", "\"Child[@Age ='7']\": blanks stand around \"=\""},
        {"/Family/My/Child[Wife= 'Cat']", "\"Child[Wife= 'Cat']\": blanks stand around \"=\""},
        {"/Family/My/Child[@Age=' 7']", "\"Child[@Age=' 7']\": the value \" 7\" starts or ends "
                                        "with a blank"},
        {"/Family/My/Child[@Age='7 ']", "\"Child[@Age='7 ']\": the value \"7 \" starts or ends "
                                        "with a blank"},
        {"/Family/My/Child[@Age='7' ]", "\"Child[@Age='7' ]\": blanks stand around the value"},
        {"/Family/My/Child[ @Age='7']", "\"Child[ @Age='7']\": blanks stand between \"[\" and "
                                        "the predicate"},
        {"/Family/My/Child[@Age='7'x]", "\"Child[@Age='7'x]\": \"x\" stands between the value "
                                        "and \"]\""},
        {"/Family/My/Child[@Age=7]", "\"Child[@Age=7]\": the value must stand in quotes, '...' "
                                     "or \"...\""},
        {"/Family/My/Child[@Age]", "\"Child[@Age]\": the predicate gives no value: write "
                                   "[@Age='value']"},
        {"/Family/My/[@Age='7']", "\"[@Age='7']\": the predicate follows no element name"},
        {"/Family/My/Child[@='7']", "\"Child[@='7']\": the predicate names no attribute"},
        {"/Family/My/Child[='7']", "\"Child[='7']\": the predicate names no child element"},
        {"/Family/My/Child[@1st='7']", "\"Child[@1st='7']\": the attribute name \"1st\" is not "
                                       "an XML name"},
        {"/Family/My/Child[a+b='7']", "\"Child[a+b='7']\": the child element name \"a+b\" is "
                                      "not an XML name"},
        {"/Family/My/Child[@Age='7']x", "\"Child[@Age='7']x\": \"x\" follows the predicate"},
        {"/Family/My/Child[.]", "\"Child[.]\": the index \".\" is not a whole number"},
        {"/Family/My/Child[.='a' ]", "\"Child[.='a' ]\": blanks stand around the value"},
        {"/Family/My/Child[. ='a']", "\"Child[. ='a']\": blanks stand around \"=\""},
        {"/Family/My/Child[.]='a'", "\"Child[.]='a'\": the index \".\" is not a whole number"},
        // Predicates come first; the index after them counts their matches.
        {"/Family/My/Child[1][@Age='15']", "\"Child[1][@Age='15']\": the index comes last, after "
                                           "the predicates"},
        {"/Family/My/Child[@Age='15'][1][2]",
         "\"Child[@Age='15'][1][2]\": a segment takes one index"},
        {"/Family/My/@Age[@x='1']", "\"@Age[@x='1']\": a predicate selects elements, not "
                                    "attributes"},
        // Outside the quotes "/" separates segments, also inside the brackets.
        {"/Family/Aunt/Son[@Age='1'/x", "\"Son[@Age='1'\": \"[\" is not closed"},
    };
    const std::string before = treskel.Document().SaveToXML();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        treskel.SetRaiseErrors(false);
        EXPECT_FALSE(treskel.FindNode(c.path));
        EXPECT_FALSE(treskel.ForceNode(c.path));
        EXPECT_FALSE(treskel.GetNode(c.path));
        EXPECT_EQ(treskel.Document().SaveToXML(), before);

        treskel.SetRaiseErrors(true);
        const std::string message = "讀取 XML Node \"" + c.path + "\" 時發生錯誤: \r" + c.reason;
        for (bool force : {false, true}) {
            try {
                force ? treskel.ForceNode(c.path) : treskel.FindNode(c.path);
                ADD_FAILURE() << "expected an error, force " << force;
            } catch (const InvalidPathError& error) {
                EXPECT_EQ(std::string(error.what()), message);
                EXPECT_EQ(error.Path(), c.path);
                EXPECT_EQ(error.Reason(), c.reason);
            }
        }
        EXPECT_EQ(treskel.Document().SaveToXML(), before);
    }
}

TEST_F(LookupTest, AnIndexThatWouldAppendTooManyElementsIsRefused) {
    EXPECT_FALSE(treskel.ForceNode("/Family/Many[999999999]"));
    EXPECT_FALSE(treskel.ForceNode("/Family/Many[2147483647]"));
    EXPECT_EQ(ChildCount("/Family"), 4u);

    treskel.SetRaiseErrors(true);
    try {
        treskel.ForceNode("/Family/Many[100000]");
        FAIL() << "expected an error";
    } catch (const Exception& error) {
        EXPECT_NE(std::string(error.what()).find("more than 100000"), std::string::npos);
    }
    EXPECT_EQ(ChildCount("/Family"), 4u);

    // The limit itself is allowed, and lookups in so wide a node stay direct.
    XmlNode last = treskel.ForceNode("/Family/Many[99999]");
    ASSERT_TRUE(last);
    EXPECT_EQ(ChildCount("/Family"), 100004u);
    EXPECT_EQ(treskel.FindNode("/Family/Many[99999]"), last);
    EXPECT_EQ(treskel.FindNode("/Family/Uncle/@Sex").Text(), "Male");
}

} // namespace
} // namespace treskel
