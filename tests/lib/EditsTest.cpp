// SPDX-License-Identifier: MIT
#include "TestSupport.h"
#include <treskel/Treskel.h>

#include <gtest/gtest.h>

#include <functional>

namespace treskel {
namespace {

class EditsTest : public ::testing::Test {
protected:
    void SetUp() override { treskel.LoadFromFile(test::FamilyFile()); }
    std::string Xml(const std::string& path) { return treskel.GetNodeXML(path); }
    std::string Saved() { return treskel.Document().SaveToXML(); }

    TTreskel treskel;
};

TEST_F(EditsTest, SetNodeEmpty) {
    treskel.SetNodeEmpty("/Family/My");
    EXPECT_EQ(Xml("/Family/My"), "<My Name=\"Mouse\" Age=\"25\"></My>");

    treskel.SetNodeEmpty("/Family/Uncle/@Age");
    EXPECT_TRUE(treskel.NodeExists("/Family/Uncle/@Age"));
    EXPECT_TRUE(treskel.GetValue("/Family/Uncle/@Age").IsNull());

    treskel.SetNodeEmpty("/Family/Aunt");
    EXPECT_EQ(treskel.FindNode("/Family").LastChild(), treskel.FindNode("/Family/Aunt"));
    EXPECT_EQ(Xml("/Family/Aunt"), "<Aunt />");

    treskel.SetNodeEmpty("/");
    EXPECT_FALSE(treskel.FindNode("/").HasChildNodes());
}

TEST_F(EditsTest, EraseNode) {
    treskel.EraseNode("/Family/My/Child[1]");
    EXPECT_EQ(treskel.GetValue("/Family/My/Child[1]"), Variant("Donald Duck"));
    EXPECT_FALSE(treskel.NodeExists("/Family/My/Child[2]"));

    const std::string before = Saved();
    for (const char* path : {"/", "/Family/My/@Age", "/Family/Nobody", "/Family/ /My"})
        treskel.EraseNode(path);
    EXPECT_EQ(Saved(), before);

    treskel.EraseNode("/Family");
    EXPECT_EQ(Saved(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
}

TEST_F(EditsTest, PastingAnElementCopiesItsAttributesTextAndElements) {
    const std::string my = Xml("/Family/My");
    treskel.PasteXML("/Family/Mother", my);
    // Laid out as the file lays out its elements: Mother stands one tab deep.
    EXPECT_EQ(Xml("/Family/Mother"), "<Mother Name=\"Mouse\" Age=\"25\">\n"
                                     "\t\t<Wife Age=\"23\">Cat</Wife>\n"
                                     "\t\t<Child Age=\"1\">Mouse II</Child>\n"
                                     "\t\t<Child Age=\"15\">Mickey Mouse</Child>\n"
                                     "\t\t<Child Age=\"14\">Donald Duck</Child>\n"
                                     "\t</Mother>");
    EXPECT_EQ(Xml("/Family/My"), my);

    treskel.PasteXML("/Family/Mother", Xml("/Family/Father"));
    EXPECT_EQ(Xml("/Family/Mother"), "<Mother Name=\"Mouse\" Age=\"25\">Orvald</Mother>");

    // The element keeps its own tags as the file has them.
    treskel.PasteXML("/Family/Father", "<x empty=\"\" />");
    EXPECT_EQ(Xml("/Family/Father"), "<Father empty=\"\"></Father>");

    // Everything travels: text beside elements, CDATA sections, comments and processing
    // instructions.
    treskel.PasteXML("/Family/Father",
                     "<x>a<b>t</b><!--c--><![CDATA[d]]><?pi data?><e></e><f><![CDATA[g]]></f></x>");
    EXPECT_EQ(Xml("/Family/Father"), "<Father empty=\"\">a<b>t</b><!--c--><![CDATA[d]]><?pi "
                                     "data?><e /><f><![CDATA[g]]></f></Father>");
    treskel.PasteXML("/Family/Mother", "<p>a <b>b</b> c</p>");
    EXPECT_EQ(Xml("/Family/Mother"), "<Mother Name=\"Mouse\" Age=\"25\">a <b>b</b> c</Mother>");
}

TEST_F(EditsTest, PastingAWholeDocumentCopiesItsRootElement) {
    treskel.PasteXML("/Family/Father",
                     "<?xml version=\"1.0\"?>\n<!-- head -->\n<?pi x?>\n<Son Age=\"3\">Kid</Son>");
    EXPECT_EQ(Xml("/Family/Father"), "<Father Age=\"3\">Kid</Father>");
}

TEST_F(EditsTest, PastingTextWithoutARootElementChangesNothing) {
    const std::string before = Saved();
    for (const char* text : {"<!-- no element here -->", "", " \n\t", "<?pi x?>"}) {
        SCOPED_TRACE(text);
        treskel.PasteXML("/", text);
        treskel.PasteXML("/Family/Father", text);
        treskel.PasteXML("/Family/Aunt", text);
        EXPECT_EQ(Saved(), before);
    }
}

TEST_F(EditsTest, PastingTextThatIsNotXmlChangesNothing) {
    const std::string before = Saved();
    treskel.GetNodeList("/Family");
    treskel.PasteXML("/Family/My", "just some words on the clipboard");
    treskel.PasteXML("/Family/Nobody", "<a><b></a>");
    EXPECT_EQ(Saved(), before);
    EXPECT_TRUE(treskel.HasNodeListCache());

    treskel.SetRaiseErrors(true);
    EXPECT_THROW(treskel.PasteXML("/Family/My", "<a>"), Exception);
    EXPECT_EQ(Saved(), before);
}

TEST_F(EditsTest, PastingOntoTheDocumentReplacesTheWholeDocument) {
    const std::string pasted = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<?style sheet?>\n"
                               "<!--top-->\n"
                               "<Catalog>\n"
                               "\t<Book>mixed <b>text</b> stays</Book>\n"
                               "\t<!--inner comment stays too-->\n"
                               "</Catalog>\n";
    treskel.PasteXML("/", pasted);
    EXPECT_EQ(Saved(), pasted);
}

TEST_F(EditsTest, EditsExpandTheirPathOnce) {
    treskel.ExpandPath("/Family/My//");
    treskel.SetNodeEmpty("Wife//");
    EXPECT_EQ(treskel.CurrentPath(), "/Family/My/Wife");
    EXPECT_EQ(Xml("/Family/My/Wife"), "<Wife Age=\"23\"></Wife>");

    treskel.ExpandPath("/Family/My//");
    treskel.AssignNode(treskel.FindNode("/Family/Father"), "Wife//");
    EXPECT_EQ(treskel.CurrentPath(), "/Family/My/Wife");
    EXPECT_EQ(Xml("/Family/My/Wife"), "<Wife Age=\"23\">Orvald</Wife>");

    treskel.ExpandPath("/Family/My//");
    treskel.PasteXML("Wife//", "<w>Cat</w>");
    EXPECT_EQ(treskel.CurrentPath(), "/Family/My/Wife");
    EXPECT_EQ(Xml("/Family/My/Wife"), "<Wife Age=\"23\">Cat</Wife>");
}

// A copy looks its target up once: a predicate on a child that the copy replaces still means
// the node it found (or created) at first, and no second one is made.
TEST_F(EditsTest, CopiesLookTheirTargetUpOnce) {
    struct Case {
        std::function<void()> copy;
        std::string target; // the node afterwards, by index
        std::string xml;
    };
    const Case cases[] = {
        {[&] { treskel.PasteXML("/Family/My[Wife='Cat']", "<x a=\"1\"><y/></x>"); }, "/Family/My",
         "<My Name=\"Mouse\" Age=\"25\" a=\"1\">\n\t\t<y />\n\t</My>"},
        {[&] { treskel.PasteXML("/Family/Pet[name='Rex']", "<P kind=\"dog\"/>"); }, "/Family/Pet",
         "<Pet kind=\"dog\" />"},
        {[&] { treskel.AssignNode(treskel.FindNode("/Family/Father"), "/Family/My[Wife='Cat']"); },
         "/Family/My", "<My Name=\"Mouse\" Age=\"25\">Orvald</My>"},
    };
    for (const Case& c : cases) {
        treskel.LoadFromFile(test::FamilyFile());
        c.copy();
        EXPECT_EQ(Xml(c.target), c.xml);
        EXPECT_EQ(treskel.FindNode("/Family").ChildCount(), c.target == "/Family/Pet" ? 5u : 4u);
    }
}

TEST_F(EditsTest, RefusedCopiesReachTheCallerOfUnguardedEdits) {
    // Attributes cannot be copied onto an attribute, nor elements put under one; the attribute
    // is refused before it is emptied.
    const std::string before = Saved();
    EXPECT_THROW(treskel.AssignNode(treskel.FindNode("/Family/My"), "/Family/My/@Age"), Exception);
    EXPECT_NO_THROW(treskel.PasteXML("/Family/My/@Age", "<x a=\"1\"/>"));
    EXPECT_EQ(Saved(), before);
}

// A target that holds neither attributes nor child nodes takes only the text of a text
// element. Anything more is refused before the target is emptied or created.
TEST_F(EditsTest, PastesTheTargetCannotHoldChangeNothing) {
    treskel.LoadFromXML("<r a=\"1\"><?pi data?><t>text</t></r>");
    struct Case {
        const char* path;
        const char* text;
        const char* reason; // after: Cannot paste "ROOT" onto "PATH":
    };
    const Case cases[] = {
        {"/r/@a", "<x b=\"2\"/>", "an attribute takes only text, not attributes or elements"},
        {"/r/@a", "<x><y/></x>", "an attribute takes only text, not attributes or elements"},
        {"/r/@a", "<x><?pi y?></x>", "an attribute takes only text, not attributes or elements"},
        {"/r/@a", "<x b=\"2\">text</x>",
         "an attribute takes only text, not attributes or elements"},
        {"/r/@new", "<x b=\"2\"/>", "an attribute takes only text, not attributes or elements"},
        {"/r/n/@new", "<x><y/></x>", "an attribute takes only text, not attributes or elements"},
        {"/r/pi", "<x><y/></x>",
         "a processing instruction takes only text, not attributes or "
         "elements"},
        {"/r/t/#text", "<x b=\"2\"/>", "a text node takes only text, not attributes or elements"},
    };
    const std::string before = Saved();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.text);
        treskel.SetRaiseErrors(false);
        EXPECT_NO_THROW(treskel.PasteXML(c.path, c.text));
        EXPECT_EQ(Saved(), before);

        treskel.SetRaiseErrors(true);
        try {
            treskel.PasteXML(c.path, c.text);
            ADD_FAILURE() << "expected an error";
        } catch (const Exception& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("Cannot paste \"x\" onto \"") + c.path + "\": " + c.reason);
        }
        EXPECT_EQ(Saved(), before);
    }

    // What they can hold they take: a text element's text, or nothing from an empty element.
    treskel.PasteXML("/r/@a", "<x>2</x>");
    treskel.PasteXML("/r/pi", "<x>other</x>");
    EXPECT_EQ(Xml("/r"), "<r a=\"2\"><?pi other?><t>text</t></r>");
    treskel.PasteXML("/r/@a", "<x/>");
    EXPECT_EQ(Xml("/r/@a"), "a=\"\"");
}

// A paste or an assignment keeps every prefix declared: one that would bring a name whose
// prefix is declared neither in what it copies nor where it goes is refused before the target is
// emptied or created. Declarations in the copy come before the attributes that use them.
TEST_F(EditsTest, CopiesKeepEveryPrefixDeclared) {
    const char* const original = "<r xmlns:p=\"urn:p\"><x keep=\"1\"><old/></x><p:y/></r>";
    struct Case {
        const char* path;
        const char* text;
        const char* xml; // the target afterwards; "" when the paste is refused
    };
    const Case cases[] = {
        {"/r/x", "<t z:a=\"1\" xmlns:z=\"urn:z\"><z:c/></t>",
         "<x keep=\"1\" xmlns:z=\"urn:z\" z:a=\"1\"><z:c /></x>"},
        {"/r/x", "<t><p:c p:a=\"2\"/></t>", "<x keep=\"1\"><p:c p:a=\"2\" /></x>"},
        {"/r/new", "<t><q:c xmlns:q=\"urn:q\"/></t>", "<new><q:c xmlns:q=\"urn:q\" /></new>"},
        {"/r/x", "<t><w:c/></t>", ""},
        {"/r/x", "<t w:a=\"1\"/>", ""},
        {"/r/new/deep", "<t><w:c/></t>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.text);
        treskel.LoadFromXML(original);
        treskel.SetRaiseErrors(true);
        if (*c.xml) {
            treskel.PasteXML(c.path, c.text);
            EXPECT_EQ(Xml(c.path), c.xml);
            continue;
        }
        const std::string before = Saved();
        try {
            treskel.PasteXML(c.path, c.text);
            ADD_FAILURE() << "expected an error";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find("prefix w is not declared"), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(Saved(), before);
    }

    // A node of another document, whose prefix is declared above it there, not in it.
    TTreskel other;
    other.LoadFromXML("<s xmlns:w=\"urn:w\"><u><w:c/></u></s>");
    treskel.LoadFromXML(original);
    const std::string before = Saved();
    EXPECT_THROW(treskel.AssignNode(other.FindNode("/s/u"), "/r/x"), Exception);
    EXPECT_EQ(Saved(), before);
}

TEST_F(EditsTest, PastedTextIsReadInTheScopeOfItsTarget) {
    const char* const original = "<r xmlns:p=\"urn:p\"><x/><p:y/></r>";
    struct Case {
        const char* path;
        const char* text;
        const char* result; // the target afterwards, or what the refusal says
    };
    const Case cases[] = {
        // The source of a node whose prefix an ancestor declares, as the source pane shows it.
        {"/r/p:y", "<p:y k=\"1\"><p:z/></p:y>", "<p:y k=\"1\"><p:z /></p:y>"},
        // Two prefixes for one namespace, one bound only at the target.
        {"/r/x", "<t xmlns:b=\"urn:p\" p:k=\"1\" b:k=\"2\"/>", "are one name"},
        // The whole document: nothing is declared around it.
        {"/", "<p:r/>", "prefix p is not declared"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.text);
        treskel.LoadFromXML(original);
        treskel.SetRaiseErrors(true);
        const std::string before = Saved();
        try {
            treskel.PasteXML(c.path, c.text);
            EXPECT_EQ(Xml(c.path), c.result);
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.result), std::string::npos) << error.what();
            EXPECT_EQ(Saved(), before);
        }
    }
}

TEST_F(EditsTest, CopiesWithinOneDocumentTakeTheSourceAsItWas) {
    // The source inside the target: emptying the target must not lose it.
    treskel.AssignNode(treskel.FindNode("/Family/My/Wife"), "/Family/My");
    EXPECT_EQ(Xml("/Family/My"), "<My Name=\"Mouse\" Age=\"23\">Cat</My>");

    // The target inside the source: the copy is made once, not into itself again and again.
    CopyChildNodes(treskel.FindNode("/Family/Uncle"), treskel.FindNode("/Family/Uncle/Wife"));
    EXPECT_EQ(Xml("/Family/Uncle"), "<Uncle Age=\"35\" Sex=\"Male\">\n"
                                    "\t\t<Wife>Brisa<Wife>Brisa</Wife></Wife>\n"
                                    "\t</Uncle>");

    // The whole document into one of its elements: the declaration stays at the top.
    treskel.AssignNode(treskel.FindNode("/"), "/Family/Father");
    EXPECT_EQ(treskel.FindNode("/Family/Father/Family/My/@Age").Text(), "23");
    EXPECT_EQ(treskel.FindNode("/Family/Father/xml"), XmlNode());
}

// Each gives the absolute path of the node it made, moved or renamed, with its index among its
// new namesakes.
TEST_F(EditsTest, PlacingEditsGiveThePathOfTheirNode) {
    using enum TTreskelPlace;
    struct Case {
        const char* what;
        std::function<std::string()> edit;
        const char* path;
        const char* xml; // of the node at path afterwards
    };
    const Case cases[] = {
        {"element before a namesake",
         [&] { return treskel.InsertElement("/Family/My/Child[1]", Before, "Child"); },
         "/Family/My/Child[1]", "<Child />"},
        {"element inside", [&] { return treskel.InsertElement("/Family/My", Inside, "Pet"); },
         "/Family/My/Pet", "<Pet />"},
        {"root element of an empty document",
         [&] {
             treskel.EraseNode("/Family");
             return treskel.InsertElement("/", Inside, "New");
         },
         "/New", "<New />"},
        {"comment", [&] { return treskel.InsertComment("/Family/Father", After, " c "); },
         "/Family/#comment", "<!-- c -->"},
        {"renamed element", [&] { return treskel.RenameNode("/Family/Uncle", "Aunt"); },
         "/Family/Aunt", "<Aunt Age=\"35\" Sex=\"Male\">\n\t\t<Wife>Brisa</Wife>\n\t</Aunt>"},
        {"renamed attribute", [&] { return treskel.RenameNode("/Family/My/@Age", "Years"); },
         "/Family/My/@Years", "Years=\"25\""},
        {"moved up",
         [&] { return treskel.MoveNode("/Family/My/Child[2]", "/Family/My/Child", Before); },
         "/Family/My/Child", "<Child Age=\"14\">Donald Duck</Child>"},
        {"moved into another element",
         [&] { return treskel.MoveNode("/Family/My/Wife", "/Family/Uncle", Inside); },
         "/Family/Uncle/Wife[1]", "<Wife Age=\"23\">Cat</Wife>"},
        {"duplicated", [&] { return treskel.CopyNode("/Family/Father", "/Family/Father", After); },
         "/Family/Father[1]", "<Father>Orvald</Father>"},
        {"relative paths, expanded once each",
         [&] {
             treskel.ExpandPath("/Family//");
             return treskel.MoveNode("My//Wife", "Child[2]", Before);
         },
         "/Family/My/Wife", "<Wife Age=\"23\">Cat</Wife>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        treskel.LoadFromFile(test::FamilyFile());
        treskel.SetRaiseErrors(true);
        EXPECT_EQ(c.edit(), c.path);
        EXPECT_EQ(Xml(c.path), c.xml);
    }
    EXPECT_EQ(treskel.CurrentPath(), "/Family/My");
    EXPECT_EQ(treskel.GetValue("Child[1]"), Variant("Mickey Mouse")); // Wife went before it
}

// Moving a node to where it stands changes nothing, and says where it is.
TEST_F(EditsTest, MovingANodeWhereItStandsChangesNothing) {
    using enum TTreskelPlace;
    treskel.SetRaiseErrors(true);
    const std::string before = Saved();
    const std::uint64_t count = treskel.Document().ChangeCount();
    EXPECT_EQ(treskel.MoveNode("/Family/Mother", "/Family/Mother", Before), "/Family/Mother");
    EXPECT_EQ(treskel.MoveNode("/Family/Mother", "/Family/Mother", After), "/Family/Mother");
    EXPECT_EQ(treskel.MoveNode("/Family/Mother", "/Family/Father", After), "/Family/Mother");
    EXPECT_EQ(treskel.MoveNode("/Family/Mother", "/Family/My", Before), "/Family/Mother");
    EXPECT_EQ(treskel.MoveNode("/Family/Uncle", "/Family", Inside), "/Family/Uncle");
    EXPECT_EQ(treskel.RenameNode("/Family/My", "My"), "/Family/My");
    EXPECT_EQ(treskel.Document().ChangeCount(), count);
    EXPECT_EQ(Saved(), before);
}

TEST_F(EditsTest, PlacingEditsRefuseWithAReasonAndChangeNothing) {
    using enum TTreskelPlace;
    struct Case {
        std::function<std::string()> edit;
        const char* reason; // part of the message
    };
    const Case cases[] = {
        // Places that do not exist, or where the node cannot stand.
        {[&] { return treskel.InsertElement("/Family", Before, "X"); },
         "a document has one root element"},
        {[&] { return treskel.InsertElement("/Family/My/@Age", After, "X"); }, "no siblings"},
        {[&] { return treskel.InsertElement("/Family/My/@Age", Inside, "X"); }, "holds no nodes"},
        {[&] { return treskel.InsertElement("/", After, "X"); }, "beside the document node"},
        {[&] { return treskel.InsertComment("/xml", Before, "c"); }, "before the XML declaration"},
        {[&] { return treskel.InsertComment("/Family/Father/#text", Inside, "c"); },
         "only elements and the document hold child nodes"},
        {[&] { return treskel.MoveNode("/Family/My", "/Family", After); },
         "a document has one root element"},
        {[&] { return treskel.MoveNode("/Family/Father", "/Family/My/@Age", After); },
         "no siblings"},
        {[&] { return treskel.CopyNode("/Family", "/Family", After); },
         "a document has one root element"},
        // Names and text the node cannot have.
        {[&] { return treskel.InsertElement("/Family/My", Inside, "1st"); },
         "is not a valid XML element name"},
        {[&] { return treskel.InsertComment("/Family/Father", After, "a--b"); },
         "cannot hold \"--\""},
        {[&] { return treskel.InsertComment("/Family/Father", After, "dash-"); }, "end with \"-\""},
        {[&] { return treskel.RenameNode("/Family/My", "a b"); },
         "is not a valid XML element name"},
        {[&] { return treskel.RenameNode("/Family/My/@Age", "Name"); }, "already has one"},
        {[&] { return treskel.RenameNode("/Family/My", "p:My"); }, "prefix p is not declared"},
        {[&] { return treskel.RenameNode("/", "x"); }, "Cannot rename the document node"},
        {[&] { return treskel.RenameNode("/xml", "x"); }, "Cannot rename the XML declaration"},
        // Nodes that do not move or copy.
        {[&] { return treskel.MoveNode("/Family/My", "/Family/My/Wife", Inside); },
         "into itself or below itself"},
        {[&] { return treskel.MoveNode("/Family/My", "/Family/My", Inside); },
         "into itself or below itself"},
        {[&] { return treskel.MoveNode("/Family/My/@Age", "/Family/Father", After); },
         "an attribute has no place among child nodes"},
        {[&] { return treskel.MoveNode("/Family/Father/#text", "/Family/Mother", Inside); },
         "move the element that holds it"},
        {[&] { return treskel.CopyNode("/xml", "/Family/My", Inside); },
         "Cannot copy the XML declaration"},
        {[&] { return treskel.CopyNode("/", "/Family/My", Inside); },
         "Cannot copy the document node"},
        // Paths that do not resolve: nothing is created.
        {[&] { return treskel.InsertElement("/Family/Nobody", Inside, "X"); }, "Node"},
        {[&] { return treskel.MoveNode("/Family/My", "/Family/Nobody", Inside); }, "Node"},
        {[&] { return treskel.RenameNode("/Family/My/@Nothing", "X"); }, "Node"},
    };
    const std::string before = Saved();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        treskel.SetRaiseErrors(false);
        EXPECT_EQ(c.edit(), "");
        EXPECT_EQ(Saved(), before);

        treskel.SetRaiseErrors(true);
        try {
            c.edit();
            ADD_FAILURE() << "expected an error";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
        EXPECT_EQ(Saved(), before);
    }
}

// What a moved or copied node uses must stay declared where it lands; what it declares itself
// goes with it.
TEST_F(EditsTest, PlacedNodesKeepEveryPrefixDeclared) {
    using enum TTreskelPlace;
    treskel.LoadFromXML(
        "<r><a xmlns:p=\"urn:p\"><p:y/><q:z xmlns:q=\"urn:q\"><q:w/></q:z></a><b/></r>");
    treskel.SetRaiseErrors(true);
    const std::string before = Saved();
    EXPECT_THROW(treskel.MoveNode("/r/a/p:y", "/r/b", Inside), Exception);
    EXPECT_THROW(treskel.CopyNode("/r/a/p:y", "/r/b", After), Exception);
    EXPECT_THROW(treskel.RenameNode("/r/b", "p:b"), Exception);
    EXPECT_EQ(Saved(), before);

    // Into itself, with a prefix declared above it.
    EXPECT_EQ(treskel.CopyNode("/r/a/p:y", "/r/a/p:y", Inside), "/r/a/p:y/p:y");
    EXPECT_EQ(treskel.MoveNode("/r/a/q:z", "/r/b", Inside), "/r/b/q:z");
    EXPECT_EQ(treskel.RenameNode("/r/a", "p:a"), "/r/p:a"); // declared on itself
    EXPECT_EQ(treskel.RenameNode("/r/b/q:z/q:w", "q:v"), "/r/b/q:z/q:v");
}

TEST_F(EditsTest, EveryEditDropsTheNodeLists) {
    using enum TTreskelPlace;
    const std::function<void()> edits[] = {
        [&] { treskel.SetNodeEmpty("/Family/Father"); },
        [&] { treskel.EraseNode("/Family/Nobody"); },
        [&] { treskel.AssignNode(treskel.FindNode("/Family/Father"), "/Family/Mother"); },
        [&] { treskel.PasteXML("/Family/Father", "<a/>"); },
        [&] { treskel.InsertElement("/Family/Father", After, "a"); },
        [&] { treskel.InsertComment("/Family/Father", After, "a"); },
        [&] { treskel.RenameNode("/Family/Father", "Dad"); },
        [&] { treskel.MoveNode("/Family/Mother", "/Family/My", After); },
        [&] { treskel.CopyNode("/Family/Mother", "/Family/My", After); },
    };
    for (const auto& edit : edits) {
        treskel.GetNodeList("/Family");
        edit();
        EXPECT_FALSE(treskel.HasNodeListCache());
    }
}

TEST(Edits, DeepDocumentsCopyEraseAndEmptyWithoutRecursion) {
    constexpr int kDepth = 100000;
    std::string text;
    for (int i = 0; i < kDepth; ++i)
        text += "<d n=\"" + std::to_string(i) + "\">";
    for (int i = 0; i < kDepth; ++i)
        text += "</d>";
    TTreskel treskel;
    treskel.LoadFromXML("<r><target/><other/></r>");
    treskel.SetRaiseErrors(true);
    treskel.PasteXML("/r/target", text);

    std::string path = "/r/target";
    for (int i = 1; i < kDepth; ++i)
        path += "/d";
    EXPECT_EQ(treskel.GetValue(path + "/@n"), Variant(std::to_string(kDepth - 1)));

    CopyChildNodes(treskel.FindNode("/r/target"), treskel.FindNode("/r/other"));
    EXPECT_EQ(treskel.GetValue("/r/other/d/d/@n"), Variant("2"));
    // Past a thousand levels the tree is written without indentation, which would otherwise
    // grow with the square of the depth.
    EXPECT_LT(treskel.GetNodeXML("/r/other").size(), 4000000u);

    treskel.EraseNode("/r/target");
    treskel.SetNodeEmpty("/r/other");
    EXPECT_EQ(treskel.GetNodeXML("/r"), "<r><other/></r>");
}

} // namespace
} // namespace treskel
