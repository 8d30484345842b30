#include "TestSupport.h"
#include <treskel/Treskel.h>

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
        {"/Family/My/Child[ 1 ]", kElementNode, "Child", "Mickey Mouse"},
        {"/Family/My/Child[+1]", kElementNode, "Child", "Mickey Mouse"},
        {"/Family/My/Child[1][2]", kElementNode, "Child", "Donald Duck"},
        {"/Family/My/Child[3]", kNoNode, "", ""},
        {"/Family/My/Child[-1]", kNoNode, "", ""},
        {"/Family/My/Child[1]x", kNoNode, "", ""},
        {"/Family/My/@Age", kAttributeNode, "Age", "25"},
        {"/Family/My/@Age[5]", kAttributeNode, "Age", "25"},
        {"/Family/My/@Age[abc]", kAttributeNode, "Age", "25"},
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
    // Child[1]x is Child[1]; @Age[3] is Age; blanks around an index go.
    EXPECT_EQ(treskel.ForceNode("/Family/My/Child[1]x"), treskel.FindNode("/Family/My/Child[1]"));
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

// Bracket text that is not a whole number makes the whole path invalid: no lookup reads or
// creates anything, also through the segments before the one at fault, and with errors raised
// the message names the segment and what is wrong with it.
TEST_F(LookupTest, IndexesThatAreNotWholeNumbersAreRefusedAndCreateNothing) {
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"/Family/My/Child[abc]", "\"Child[abc]\": the index \"abc\" is not a whole number"},
        {"/Family/My/Child[1.9]", "\"Child[1.9]\": the index \"1.9\" is not a whole number"},
        {"/Family/My/Child[last()]",
         "\"Child[last()]\": the index \"last()\" is not a whole number"},
        {"/Family/My/Child[@name=\"x\"]",
         "\"Child[@name=\"x\"]\": the index \"@name=\"x\"\" is not a whole number"},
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
        {"/Family/My/Child[1]x[2]", "\"Child[1]x[2]\": \"x\" stands between two indexes"},
        {"/Family/My/Child[1", "\"Child[1\": \"[\" is not closed"},
        {"/Family/My/Child]", "\"Child]\": \"]\" closes no \"[\""},
        // Segments before the invalid one would be created by a forced lookup; none is.
        {"/Family/Aunt/Son/Child[x]", "\"Child[x]\": the index \"x\" is not a whole number"},
        {"/Family/Aunt[one]/Son", "\"Aunt[one]\": the index \"one\" is not a whole number"},
        // Every segment counts, also one after a blank segment that ends a forced walk.
        {"/Family/ /Child[x]", "\"Child[x]\": the index \"x\" is not a whole number"},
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
