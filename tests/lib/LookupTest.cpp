#include "TestSupport.h"
#include "Treskel.h"

#include <gtest/gtest.h>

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
        {"/Family/My/Child[x]", kElementNode, "Child", "Mouse II"},
        {"/Family/My/Child[3]", kNoNode, "", ""},
        {"/Family/My/Child[-1]", kNoNode, "", ""},
        {"/Family/My/Child[1]x", kNoNode, "", ""},
        {"/Family/My/Child[99999999999]", kElementNode, "Child", "Mouse II"},
        {"/Family/My/@Age", kAttributeNode, "Age", "25"},
        {"/Family/My/@Age[5]", kAttributeNode, "Age", "25"},
        {"/Family/My/@Age/x", kNoNode, "", ""},
        {"/Family/My/@Age/@x", kNoNode, "", ""},
        {"/family", kNoNode, "", ""},
        {"/Family/ /My", kNoNode, "", ""},
        {"/xml", kProcessingInstructionNode, "xml", ""},
        {"/xml/@standalone", kAttributeNode, "standalone", "yes"},
    };
    for (const FoundCase& c : cases) {
        SCOPED_TRACE(c.path);
        XmlNode node = treskel.FindNode(c.path);
        EXPECT_EQ(node.Kind(), c.kind);
        EXPECT_EQ(node.Name(), c.name);
        EXPECT_EQ(node.Text(), c.text);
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
    // Child[1]x is Child[1]; @Age[3] is Age.
    EXPECT_EQ(treskel.ForceNode("/Family/My/Child[1]x"), treskel.FindNode("/Family/My/Child[1]"));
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

    treskel.SetRaiseErrors(true);
    try {
        treskel.FindNode("/Family/Nobody");
        FAIL() << "expected an error";
    } catch (const Exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "讀取 XML Node \"/Family/Nobody\" 時發生錯誤: \rNode 不存在.");
    }
    try {
        treskel.GetNode("/NewRoot");
        FAIL() << "expected an error";
    } catch (const Exception& error) {
        std::string message = error.what();
        EXPECT_EQ(message.rfind("讀取 XML Node \"/NewRoot\" 時發生錯誤: \r", 0), 0u) << message;
        EXPECT_NE(message.find("one root element"), std::string::npos) << message;
    }
    // A blank segment is not an error, even now.
    EXPECT_NO_THROW(EXPECT_FALSE(treskel.FindNode("/Family/ /My")));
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
