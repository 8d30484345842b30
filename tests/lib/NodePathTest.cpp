// SPDX-License-Identifier: MIT
#include "NodeWalk.h"
#include "TestSupport.h"
#include <treskel/Treskel.h>

#include <gtest/gtest.h>

#include <functional>

namespace treskel {
namespace {

// Checks the path text that GetNodePath gives for a node under several contexts, and that
// ExpandPath and FindNode lead from that text back to the same node. The context is state held by
// the TTreskel object; this helper moves it by expanding a path that ends in the "//" marker. For
// "/" it names an attribute of the root, whose parent then becomes the context. A failed ASSERT
// here ends only the helper, not the calling test.
void SetContext(TTreskel& treskel, const std::string& context) {
    treskel.ExpandPath(context == "/" ? "/@Lang//" : context + "//");
    ASSERT_EQ(treskel.CurrentPath(), context);
}

TEST(NodePath, AbsolutePathsOfEveryKindOfNode) {
    TTreskel treskel;
    treskel.LoadFromXML("<Family a=\"1\"><Child/>text<Child/><!--c--><?Child pi?><Child/>"
                        "<家族 名=\"x\"/></Family>");
    XmlNode family = treskel.FindNode("/Family");
    struct Case {
        XmlNode node;
        const char* path;
    };
    // Indexes count from zero among siblings of one name and the first is left out, so the
    // elements at child positions 0, 2 and 5 become Child, Child[1] and Child[3].
    const Case cases[] = {
        {treskel.FindNode("/"), "/"},
        {XmlNode(), ""},
        {family, "/Family"},
        {family.ChildAt(0), "/Family/Child"},
        {family.ChildAt(1), "/Family/#text"},
        {family.ChildAt(2), "/Family/Child[1]"},
        {family.ChildAt(3), "/Family/#comment"},
        {family.ChildAt(4), "/Family/Child[2]"}, // a processing instruction named Child counts
        {family.ChildAt(5), "/Family/Child[3]"},
        {family.FirstAttribute(), "/Family/@a"},
        {family.LastChild().FirstAttribute(), "/Family/家族/@名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(treskel.GetNodePath(c.node), c.path);
    }
}

TEST(NodePath, PathsUnderTheContextAreRelative) {
    TTreskel treskel;
    treskel.LoadFromXML("<Family><Father/><My><Child/><Child/></My><Child/><Children/></Family>");
    struct Case {
        const char* context;
        const char* nodePath;
        const char* path;
    };
    const Case cases[] = {
        {"/Family", "/Family/Father", "Father"},
        {"/Family", "/Family/My/Child[1]", "My/Child[1]"},
        {"/Family", "/Family", ""},
        {"/Family", "/", "/"},
        {"/Family/Child", "/Family/Children", "/Family/Children"}, // only at a "/" boundary
        {"/", "/", ""},
        {"/", "/Family/Father", "/Family/Father"},
        {"/Family/My/Child[0]", "/Family/My/Child", "/Family/My/Child"}, // never written so
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.context) + " " + c.nodePath);
        SetContext(treskel, c.context);
        XmlNode node = treskel.FindNode(c.nodePath);
        // An empty node also gives an empty path, so without this check a failed lookup could pass
        // the rows that expect "".
        ASSERT_TRUE(node);
        EXPECT_EQ(treskel.GetNodePath(node), c.path);
        EXPECT_EQ(treskel.CurrentPath(), c.context); // reading a path moves nothing
    }
}

TEST(NodePath, EveryNodeResolvesBackToItselfUnderAnyContext) {
    // A document of a realistic size with every kind of node and repeated names.
    std::string text = "<?xml version=\"1.0\"?><!--top--><Catalog xmlns:x=\"urn:x\">";
    for (int i = 0; i < 300; ++i) {
        text += "<Book id=\"" + std::to_string(i) + "\" x:lang=\"en\"><Title>T" +
                std::to_string(i) +
                "</Title><!--note-->mixed<Author>A</Author><Author>B</Author>"
                "<?render fast?><![CDATA[raw]]></Book>";
        if (i % 7 == 0)
            text += "<Shelf n=\"" + std::to_string(i) + "\"/>";
    }
    text += "</Catalog>";
    TTreskel treskel;
    treskel.LoadFromXML(text);
    const std::vector<XmlNode> nodes = test::AllNodes(treskel.Document());
    // Keeps a nearly empty walk from passing the loops below. Each Book brings 13 nodes,
    // attributes and text included, so 300 of them make 3900.
    ASSERT_GT(nodes.size(), 3000u);
    // The empty context has to come first: the rounds share one object, and this round relies on
    // the context it starts with. Shelf[3] counts from zero, so it is the one with n="21".
    for (const char* context : {"", "/", "/Catalog", "/Catalog/Book[17]", "/Catalog/Shelf[3]"}) {
        SCOPED_TRACE(context);
        if (*context)
            SetContext(treskel, context);
        for (const XmlNode& node : nodes) {
            std::string path = treskel.GetNodePath(node);
            // A relative path must be expanded before the lookup. Under "/Catalog" the Catalog
            // element itself gives "", which expands to "/Catalog" again.
            ASSERT_EQ(treskel.FindNode(treskel.ExpandPath(path)), node) << path;
            ASSERT_EQ(treskel.CurrentPath(), context);
        }
    }
}

TEST(NodePath, AnAttributeOfAnotherDocumentHasNoPath) {
    TTreskel treskel;
    treskel.LoadFromXML("<a x=\"1\"/>");
    TTreskel other;
    other.LoadFromXML("<a x=\"1\"/>");
    EXPECT_EQ(treskel.GetNodePath(other.FindNode("/a/@x")), "");
    EXPECT_EQ(treskel.GetNodePath(treskel.FindNode("/a/@x")), "/a/@x");
}

TEST(NodePath, DeepDocumentsDoNotExhaustTheStack) {
    constexpr int kDepth = 100000;
    std::string text;
    for (int i = 0; i < kDepth; ++i)
        text += "<d>";
    text += "<leaf at=\"bottom\"/>";
    for (int i = 0; i < kDepth; ++i)
        text += "</d>";
    TTreskel treskel;
    treskel.LoadFromXML(text);

    // Goes down node by node, so the path under test plays no part in finding the leaf.
    XmlNode leaf = treskel.FindNode("/d").FirstChild();
    while (leaf.FirstChild())
        leaf = leaf.FirstChild();
    XmlNode attribute = leaf.FirstAttribute();
    std::string path = treskel.GetNodePath(attribute);
    // Each level adds the two characters "/d", so the length is 200000 plus the 9 of "/leaf/@at".
    EXPECT_EQ(path.size(), 2u * kDepth + std::string("/leaf/@at").size());
    EXPECT_EQ(treskel.FindNode(path), attribute);
    EXPECT_EQ(treskel.GetValue(path), Variant("bottom"));
}

} // namespace
} // namespace treskel
