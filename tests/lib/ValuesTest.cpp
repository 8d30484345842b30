// SPDX-License-Identifier: MIT
#include "TestSupport.h"
#include <treskel/Treskel.h>

#include <gtest/gtest.h>

namespace treskel {
namespace {

// Reads and writes values by path and compares the result with a node's XML or with the whole
// saved text. The fixture loads the sample family document anew for each test, so an edit in one
// never reaches the next; tests that need other content load over it or use a TTreskel of their
// own. Where nothing may change, the text saved before is compared with the text saved after.
// Errors stay silent until a test calls SetRaiseErrors(true), so the same refused write is first
// ignored and then thrown.
class ValuesTest : public ::testing::Test {
protected:
    void SetUp() override { treskel.LoadFromFile(test::FamilyFile()); }
    std::string Xml(const std::string& path) { return treskel.GetNodeXML(path); }
    std::string Saved() { return treskel.Document().SaveToXML(); }

    TTreskel treskel;
};

TEST(Variant, KindsTextAndEquality) {
    EXPECT_TRUE(Variant().IsNull());
    EXPECT_TRUE(Variant::Null().IsNull());
    EXPECT_TRUE(Variant("x").IsString());
    EXPECT_FALSE(Variant(25).IsString());
    EXPECT_EQ(Variant().ToString(), "");
    EXPECT_EQ(Variant(-25).ToString(), "-25");
    // Needs more than 32 bits, so a narrowing on the way to text would show.
    EXPECT_EQ(Variant(std::int64_t{1} << 40).ToString(), "1099511627776");
    EXPECT_EQ(Variant(0.1).ToString(), "0.1");
    EXPECT_EQ(Variant(true).ToString(), "true");
    EXPECT_EQ(Variant(std::string("text")).ToString(), "text");
    // The width of the integer type is not part of the kind, unlike number against string below.
    EXPECT_EQ(Variant(25), Variant(25L));
    EXPECT_FALSE(Variant(25) == Variant("25")); // same value, different kinds
    EXPECT_FALSE(Variant("") == Variant::Null());
}

TEST_F(ValuesTest, ReadsValuesAndCreatesNothing) {
    struct Case {
        const char* path;
        Variant value;
    };
    // A missing node, a missing attribute and an element with children all read as the empty
    // string, not as null; the two are unequal, so the expected "" tells them apart. The last
    // index is 2 to the power 31, one more than a signed 32-bit integer holds, and must read as a
    // missing node.
    const Case cases[] = {
        {"/Family/Father", "Orvald"},
        {"/Family/My/@Age", "25"},
        {"/Family/My", ""},
        {"/Family/Nobody", ""},
        {"/Family/Nobody/@Age", ""},
        {"/", ""},
        {"/xml", ""},
        {"/xml/@version", "1.0"},
        {"/Family/My/Child[2147483648]", ""},
    };
    const std::string before = Saved();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(treskel.GetValue(c.path), c.value);
        EXPECT_EQ(treskel.GetValueStr(c.path), c.value.ToString());
    }
    // Reading /Family/Nobody/@Age must not force its owner into being, as a write to such a path
    // does.
    EXPECT_FALSE(treskel.NodeExists("/Family/Nobody"));
    EXPECT_EQ(Saved(), before);
}

TEST_F(ValuesTest, PredicatesOnEveryKindOfNode) {
    treskel.LoadFromXML("<r empty=\"\"><t>x</t><cd><![CDATA[c]]></cd><e/><mixed>a<!--c-->b</mixed>"
                        "<pi><?target data?></pi></r>");
    struct Case {
        const char* path;
        bool exists, isValue, hasSubNodes, hasAttributes;
    };
    // An element is a value node when text or CDATA is all it holds: e has none and mixed has a
    // comment between its texts, so neither is one. That comment does not make mixed a node with
    // sub-nodes, while the processing instruction in pi does.
    const Case cases[] = {
        {"/", true, false, true, false},           {"/r", true, false, true, true},
        {"/r/@empty", true, true, false, false},   {"/r/t", true, true, false, false},
        {"/r/cd", true, true, false, false},       {"/r/e", true, false, false, false},
        {"/r/mixed", true, false, false, false},   {"/r/pi", true, false, true, false},
        {"/r/nobody", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(treskel.NodeExists(c.path), c.exists);
        EXPECT_EQ(treskel.IsValueNode(c.path), c.isValue);
        EXPECT_EQ(treskel.HasSubNodes(c.path), c.hasSubNodes);
        EXPECT_EQ(treskel.HasAttributes(c.path), c.hasAttributes);
    }
    // A value that exists but is empty reads as null, unlike the missing nodes of the test above.
    EXPECT_TRUE(treskel.GetValue("/r/@empty").IsNull());
    EXPECT_EQ(treskel.GetValueStr("/r/@empty"), "");
    EXPECT_EQ(treskel.GetValue("/r/cd"), Variant("c"));
    EXPECT_FALSE(treskel.NodeHasValue(XmlNode()));

    // The new value goes into the CDATA section that held the old one, so the form of the element
    // is kept.
    treskel.SetValue("/r/cd", "replaced");
    EXPECT_EQ(Xml("/r/cd"), "<cd><![CDATA[replaced]]></cd>");
    // Writing an empty text still leaves a value behind: e was no value node in the table and is
    // one now.
    treskel.SetValueStr("/r/e", "");
    EXPECT_TRUE(treskel.IsValueNode("/r/e"));
    EXPECT_TRUE(treskel.GetValue("/r/e").IsNull());

    TTreskel fresh; // the declaration is a structural child of the document node
    EXPECT_TRUE(fresh.HasSubNodes("/"));
}

TEST_F(ValuesTest, WritesCreateWhatIsMissing) {
    treskel.SetValue("/Family/Father/@Age", 60);
    EXPECT_EQ(treskel.GetValue("/Family/Father/@Age"), Variant("60"));
    // Null removes the attribute, whereas the empty string written to @Sex below keeps it.
    treskel.SetValue("/Family/Father/@Age", Variant::Null());
    EXPECT_FALSE(treskel.NodeExists("/Family/Father/@Age"));
    treskel.SetValue("/Family/Grandpa/@Age", Variant::Null()); // the owner is still forced
    EXPECT_TRUE(treskel.NodeExists("/Family/Grandpa"));
    EXPECT_FALSE(treskel.HasAttributes("/Family/Grandpa"));

    treskel.SetValue("/Family/Aunt/Wife", "Ada");
    EXPECT_EQ(treskel.FindNode("/Family").LastChild(), treskel.FindNode("/Family/Aunt"));
    // A created child stands on its own line one tab deeper than its parent: two tabs for Wife,
    // and one before the end tag of Aunt.
    EXPECT_EQ(Xml("/Family/Aunt"), "<Aunt>\n\t\t<Wife>Ada</Wife>\n\t</Aunt>");

    treskel.SetValueStr("/Family/Uncle/@Sex", "");
    EXPECT_TRUE(treskel.NodeExists("/Family/Uncle/@Sex"));
    EXPECT_TRUE(treskel.GetValue("/Family/Uncle/@Sex").IsNull());

    treskel.SetValue("/Family/My/@XMLNS", "plain"); // only lower-case xmlns is special
    EXPECT_EQ(treskel.GetValue("/Family/My/@XMLNS"), Variant("plain"));
}

TEST_F(ValuesTest, RefusedWritesChangeNothingAndReportOnlyWhenAsked) {
    const std::string before = Saved();
    // Refused in turn: a value for an element with child elements, an attribute on the document, a
    // second root, a name with a space and an index that is no number. The last path starts with
    // an Aunt that does not exist, so the unchanged save also shows that no part of a refused path
    // is left behind.
    const char* const refused[] = {"/Family/My", "/@Age", "/Other", "/Family/bad name",
                                   "/Family/Aunt/Child[abc]/@Age"};
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        EXPECT_NO_THROW(treskel.SetValue(path, "x"));
    }
    treskel.SetValue("/", "x");
    EXPECT_EQ(Saved(), before);

    treskel.SetRaiseErrors(true);
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        EXPECT_THROW(treskel.SetValue(path, "x"), Exception);
    }
    EXPECT_THROW(treskel.GetValue("/Family/Nobody"), Exception);
    // Writing to the document node is ignored rather than refused, so it does not throw even now.
    EXPECT_NO_THROW(treskel.SetValue("/", "x"));
    EXPECT_EQ(Saved(), before);
}

// An index on an attribute is read and ignored, by writes as by reads: both reach Age.
TEST_F(ValuesTest, AnAttributeIndexMeansTheAttribute) {
    treskel.SetValue("/Family/My/@Age[2]", 26);
    EXPECT_EQ(treskel.GetValue("/Family/My/@Age"), Variant("26"));
    EXPECT_EQ(treskel.GetValue("/Family/My/@Age[2]"), Variant("26"));
    // Father has no Age yet, so this covers creation: the new attribute is named without the
    // index.
    treskel.SetValue("/Family/Father/@Age[1]", 60);
    EXPECT_EQ(Xml("/Family/Father"), "<Father Age=\"60\">Orvald</Father>");
}

// Values read as XML makes them, whichever conversions a text needs: the load leaves out of
// its parse those the text gives nothing for, and must not leave out one it does.
TEST(LoadedValues, ReadAsXmlMakesThem) {
    struct Case {
        const char* xml;
        const char* path;
        const char* value;
    };
    // In attributes a literal tab or line break becomes a space, but a tab written as a reference
    // stays. CRLF counts as one line break, so p\r\nq gives "p q" with a single space, and in
    // element text both CRLF and a lone CR become \n. Several rows share one document whose
    // attribute and text need different conversions, so skipping one for the attribute must not
    // skip it for the text.
    const Case cases[] = {
        {"<r a=\"plain\">text</r>", "/r/@a", "plain"},
        {"<r a=\"plain\">text</r>", "/r", "text"},
        {"<r a=\"1&amp;2&#65;\">t&lt;u&#x42;</r>", "/r/@a", "1&2A"},
        {"<r a=\"1&amp;2&#65;\">t&lt;u&#x42;</r>", "/r", "t<uB"},
        {"<r a=\"x\ty\nz\"/>", "/r/@a", "x y z"},
        {"<r a=\"x&#9;y\"/>", "/r/@a", "x\ty"},
        {"<r a=\"p\r\nq\">l1\r\nl2\rl3</r>", "/r/@a", "p q"},
        {"<r a=\"p\r\nq\">l1\r\nl2\rl3</r>", "/r", "l1\nl2\nl3"},
        {"<r a=\"plain\">l1\r\nl2</r>", "/r", "l1\nl2"},
        {"<r a=\"x\ty\">1 &amp; 2</r>", "/r", "1 & 2"},
    };
    for (const Case& c : cases) {
        TTreskel loaded;
        loaded.LoadFromXML(c.xml);
        EXPECT_EQ(loaded.GetValue(c.path), Variant(c.value)) << c.xml << " " << c.path;
    }
}

// Namespace declarations are attributes: read, written, changed and removed as such.
TEST_F(ValuesTest, NamespaceDeclarationsAreAttributes) {
    TTreskel fresh;
    fresh.SetValue("/Family/@xmlns", "urn:family");
    EXPECT_EQ(fresh.GetNodeXML("/Family"), "<Family xmlns=\"urn:family\" />");
    fresh.SetValue("/Family/@xmlns", "urn:other");
    EXPECT_EQ(fresh.GetValue("/Family/@xmlns"), Variant("urn:other"));

    treskel.SetValue("/Family/My/@xmlns:p", "urn:p");
    treskel.SetValue("/Family/My/@xmlns:p", "urn:q");
    // The second write changed the declaration in place and did not add another My.
    EXPECT_EQ(treskel.FindNode("/Family").CountChildrenNamed("My"), 1u);
    EXPECT_EQ(treskel.GetValue("/Family/My/@xmlns:p"), Variant("urn:q"));
    treskel.SetValue("/Family/My/@xmlns:p", Variant::Null());
    EXPECT_FALSE(treskel.NodeExists("/Family/My/@xmlns:p"));

    // What a namespace-aware reader would refuse is refused, and changes nothing.
    treskel.SetValue("/Family/@xmlns:p", "urn:p");
    // The prefix must be declared before an element can use it, so the write above has to come
    // first.
    treskel.SetValue("/Family/p:Pet", "Rex");
    treskel.SetRaiseErrors(true);
    const std::string before = Saved();
    const std::pair<const char*, const char*> refused[] = {
        {"/Family/q:Pet", "prefix q is not declared"},
        {"/Family/My/@q:x", "prefix q is not declared"},
        {"/Family/@xmlns:xml", "Cannot bind prefix xml"},
        {"/Family/@xmlns:p", "empty namespace name"},
    };
    for (const auto& [path, reason] : refused) {
        SCOPED_TRACE(path);
        try {
            // Only the path ending in :p gets an empty value, since a prefix cannot be bound to an
            // empty name; the others get urn:x and fail for their prefix.
            treskel.SetValue(path, std::string(path).ends_with(":p") ? "" : "urn:x");
            ADD_FAILURE() << "expected an error";
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
        }
    }
    // Pet still uses p, so its declaration cannot go; the one on My could, as nothing used it.
    EXPECT_THROW(treskel.SetValue("/Family/@xmlns:p", Variant::Null()), Exception);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(treskel.GetValue("/Family/p:Pet"), Variant("Rex"));
}

TEST_F(ValuesTest, OperationsExpandTheirPathOnce) {
    treskel.ExpandPath("/Family//");
    // The double slash makes the path before it current, and later relative paths start there,
    // whether or not the node exists. Expanding twice within one call would start from the moved
    // path and give /Family/Aunt/Aunt.
    EXPECT_FALSE(treskel.NodeExists("Aunt//"));
    EXPECT_EQ(treskel.CurrentPath(), "/Family/Aunt");
    EXPECT_FALSE(treskel.NodeExists("/Family/Aunt"));

    treskel.ExpandPath("/Family/My//");
    EXPECT_EQ(Xml("Wife//"), "<Wife Age=\"23\">Cat</Wife>");
    EXPECT_EQ(treskel.CurrentPath(), "/Family/My/Wife");
    EXPECT_EQ(Xml("/Family/Nobody"), "");
    EXPECT_FALSE(treskel.NodeExists("/Family/Nobody"));
}

TEST_F(ValuesTest, TheFifteenWritesBuildTheSampleDocument) {
    TTreskel built;
    // Each relative path starts where the last double slash left off, so the order of the writes
    // matters. This one makes /Family current, and Mother then lands beside Father.
    built.SetValue("/Family//Father", "Orvald");
    built.SetValue("Mother", "Sunnet");
    built.SetValue("My//@Name/", "Mouse");
    built.SetValue("@Age", 25);
    built.SetValue("Wife//", "Cat");
    built.SetValue("@Age", 23);
    built.SetValue("../Child//", "Mouse II");
    built.SetValue("@Age", 1);
    // Indexes count from zero, so Child[1] is the second Child, after the one written without an
    // index.
    built.SetValue("../Child[1]//", "Mickey Mouse");
    built.SetValue("@Age", 15);
    built.SetValue("../Child[2]//", "Donald Duck");
    built.SetValue("@Age", 14);
    // Two steps up from /Family/My/Child[2] lead to /Family; Uncle then becomes current and takes
    // the remaining writes.
    built.SetValue("../../Uncle//@Age", 35);
    built.SetValue("@Sex", "Male");
    built.SetValue("Wife", "Brisa");
    EXPECT_EQ(built.CurrentPath(), "/Family/Uncle");
    EXPECT_EQ(built.Document().SaveToXML(), test::ReadFile(test::FamilyFile()));
}

TEST_F(ValuesTest, WritesDropTheNodeListsAndReadsKeepThem) {
    // Fills the cache first, so that there is something for the reads to keep and the write to
    // drop.
    treskel.GetNodeList("/Family");
    treskel.GetValue("/Family/Father");
    treskel.NodeExists("/Family/Father");
    treskel.GetNodeXML("/Family");
    EXPECT_TRUE(treskel.HasNodeListCache());
    // My has child elements, so the write is refused, silently because errors are not raised here.
    treskel.SetValue("/Family/My", "refused, but the lists go all the same");
    EXPECT_FALSE(treskel.HasNodeListCache());
}

} // namespace
} // namespace treskel
