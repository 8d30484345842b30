// SPDX-License-Identifier: MIT
// Input written to hurt: each case gives a clear error or the documented neutral result, in
// bounded time and memory, and leaves the object usable.

#include "TestSupport.h"
#include <treskel/Treskel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

namespace treskel {
namespace {

// Feeds malformed, oversized and oddly built XML, paths and values to a TTreskel or an
// XmlDocument, then checks the error text, what is read back and what a save gives. Tables of
// cases run in a loop under SCOPED_TRACE, which names the case when an expectation fails. Loading
// throws on bad XML whatever the error setting, while path reads and writes that fail are silent
// until SetRaiseErrors(true), so a test must choose the mode its expectations need. Tests share no
// object; inside a test each load replaces the document before it, so the order of loads and edits
// matters.
std::string Nested(int depth, const std::string& inner = "") {
    std::string text;
    // Each level costs seven characters, three for the opening tag and four for the closing one,
    // so a depth of 100,000 reserves 700,000 plus the inner text and the loops never reallocate.
    text.reserve(static_cast<std::size_t>(depth) * 7 + inner.size());
    for (int i = 0; i < depth; ++i)
        text += "<d>";
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += "</d>";
    return text;
}

// The root holds one short reference, so the document stays small and only expansion makes it
// grow. The helper has to declare e9: without it the load would fail as an undefined entity, and
// the table's "makes it larger than" would not match.
std::string EntityBomb() {
    return "<!DOCTYPE bomb [" + treskel::test::NestedEntityDeclarations("e", "&e", "boom", '"') +
           "]><bomb>&e9;</bomb>";
}

TEST(HostileInput, LoadingRefusesWhatIsNotWellFormedXml) {
    struct Case {
        const char* what;
        std::string text;
        const char* error; // a part of the message
    };
    const Case cases[] = {
        {"truncated", "<Family><Father>Orv", "line 1"},
        {"mismatched tags", "<a><b></a></b>", "mismatch"},
        {"two root elements", "<a/><b/>", "a second root element"},
        {"invalid element name", "<1a/>", "line 1, column 2"},
        {"invalid attribute name", "<a 1b=\"x\"/>", "line 1"},
        {"undefined entity", "<a>\n  &nobody;</a>", "line 2, column 3"},
        {"undefined entity in an attribute", "<a b=\"&x;\"/>", "\"&x;\" is not defined"},
        {"bare ampersand", "<a>fish & chips</a>", "does not start a reference"},
        {"entity expansion bomb", EntityBomb(), "makes it larger than"},
        {"entity referring to itself", "<!DOCTYPE a [<!ENTITY e \"x&e;\">]><a>&e;</a>",
         "refers to itself"},
        {"entity putting \"<\" into an attribute",
         "<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a x=\"&e;\"/>", "into an attribute value"},
        {"external entity naming a local file",
         "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>",
         "external entities are never read"},
        {"NUL byte", std::string("<a>x\0y</a>", 10), "the character 0 is not allowed"},
        {"control character", "<a>\x01</a>", "the character 1 is not allowed"},
        // Forbidden bytes wherever they stand: each part of a document is read its own way.
        {"control character in a long text", "<a>" + std::string(40, 'x') + "\x02</a>",
         "the character 2 is not allowed in XML at line 1, column 44"},
        {"control character in an attribute value", "<a b=\"xy\x1Fz\"/>",
         "the character 31 is not allowed in XML at line 1, column 9"},
        {"broken UTF-8 in a long attribute value", "<a b=\"" + std::string(20, 'x') + "\xC3(\"/>",
         "does not begin a valid UTF-8"},
        {"U+FFFE in text", "<a>x\xEF\xBF\xBEy</a>", "U+FFFE is not allowed"},
        {"control character in a comment", "<a><!-- \x07 --></a>",
         "the character 7 is not allowed"},
        {"broken UTF-8 in a comment after the root", "<a/><!-- \xFF -->",
         "does not begin a valid UTF-8"},
        {"control character in a processing instruction", "<a><?p \x0B?></a>",
         "the character 11 is not allowed"},
        {"control character in a CDATA section", "<a><![CDATA[\x0C]]></a>",
         "the character 12 is not allowed"},
        {"control character in the document type", "<!DOCTYPE a [<!-- \x1B -->]><a/>",
         "the character 27 is not allowed"},
        {"broken UTF-8 in an entity's value", "<!DOCTYPE a [<!ENTITY e \"\xE4\xB8\">]><a/>",
         "does not begin a valid UTF-8"},
        {"control character between attributes", "<a b='1'\x01c='2'/>", "at line 1, column 9"},
        {"broken UTF-8 in a name", "<a\xFF/>", "at line 1, column 3"},
        {"reference to a forbidden character", "<a>&#0;</a>", "XML allows at line 1, column 4"},
        {"reference to a surrogate", "<a b='&#xD800;'/>", "XML allows at line 1, column 7"},
        {"reference in the declaration", "<?xml version=\"1&#xDFec;\"?><a/>",
         "the XML version \"1&#xDFec;\" is not 1.x at line 1, column 6"},
        // What the parser itself would let through.
        {"comment holding --", "<a><!-- a -- b --></a>", "a comment cannot hold \"--\""},
        {"comment ending in -", "<a><!-- a ---></a>", "a comment cannot end with \"-\""},
        {"]]> in text", "<a>x ]]> y</a>",
         "\"]]>\" cannot stand in text (write ]]&gt;) at line 1, column 6"},
        {"< in an attribute value", "<a b=\"x<y\"/>", "\"<\" cannot stand in an attribute value"},
        {"declaration without a version", "<?xml encoding=\"UTF-8\"?><a/>",
         "the XML declaration must give its version first"},
        {"declaration out of order",
         "<?xml version=\"1.0\" standalone=\"no\" encoding=\"UTF-8\"?><a/>",
         "version, encoding and standalone, in that order"},
        {"standalone neither yes nor no", "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>",
         "standalone must be \"yes\" or \"no\""},
        {"version that is not 1.x", "<?xml version=\"2.0\"?><a/>", "is not 1.x"},
        {"declaration in capitals", "<?XML version=\"1.0\"?><a/>", "\"XML\" is reserved"},
        {"reserved instruction name", "<a><?xMl x?></a>", "\"xMl\" is reserved"},
        {"white space before the declaration", " <?xml version=\"1.0\"?><a/>",
         "the XML declaration is not at the start"},
        {"comment before the declaration", "<!--c--><?xml version=\"1.0\"?><a/>",
         "the XML declaration is not at the start"},
        {"name with a character names cannot hold",
         "<a\xC3\x97"
         "b/>",
         "goes on with a character XML does not allow in names"},
        {"name with a character names cannot hold after its prefix",
         "<p:a\xC3\x97"
         "b/>",
         "the name \"p:a\" goes on with a character XML does not allow in names"},
        {"name starting with a character that cannot start one",
         "<\xC2\xB7"
         "a/>",
         "does not start with a valid name"},
        {"character reference after the root element", "<a/>&#32;",
         "a reference stands outside the root element"},
        {"character reference before the root element", "&#32;<a/>",
         "a reference stands outside the root element"},
        {"entity whose text is not balanced",
         "<!DOCTYPE a [<!ENTITY e \"</foo><foo>\">]><a><foo>&e;</foo></a>",
         "the entity \"&e;\" is not well-formed where it is used"},
        {"entity text read twice", "<!DOCTYPE a [<!ENTITY e \"&#38;\">]><a>&e;#97;</a>",
         "\"&\" does not start a reference"},
        {"unused entity naming a forbidden character", "<!DOCTYPE a [<!ENTITY e \"&#0;\">]><a/>",
         "does not name a character XML allows"},
        {"unused entity with a bare ampersand", "<!DOCTYPE a [<!ENTITY e \"a & b\">]><a/>",
         "\"&\" does not start a reference"},
        {"unused entity with a parameter-entity reference",
         "<!DOCTYPE a [<!ENTITY e \"%p;\">]><a/>", "parameter-entity reference cannot stand"},
        {"undefined entity inside an entity", "<!DOCTYPE a [<!ENTITY e \"&x;\">]><a>&e;</a>",
         "\"&x;\" is not defined"},
        {"unparsed entity in content",
         "<!DOCTYPE a [<!NOTATION n SYSTEM \"n\"><!ENTITY e SYSTEM \"f\" NDATA n>]><a>&e;</a>",
         "is unparsed data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTreskel treskel;
        treskel.LoadFromFile(test::FamilyFile());
        try {
            treskel.LoadFromXML(c.text);
            ADD_FAILURE() << "loaded";
        } catch (const Exception& error) {
            std::string message = error.what();
            EXPECT_NE(message.find(c.error), std::string::npos) << message;
            EXPECT_EQ(message.find("root:"), std::string::npos) << "a local file was read";
        }
        // Usable afterwards: it holds the empty default document and takes new content.
        treskel.SetValue("/Fresh/@ok", 1);
        EXPECT_EQ(treskel.GetValueStr("/Fresh/@ok"), "1");
    }
}

// Text beyond ASCII is checked sixteen bytes at a time from its first such byte: a fault is found
// where it stands at every place of a block (before the first block ends, across the boundary,
// and in the second), and a character that runs into the next block is whole, in text, in an
// attribute value and in a comment. The places: after an ASCII run of 0 to 33 bytes, behind
// nothing or behind a two-byte character that starts the block.
TEST(HostileInput, TextBeyondAsciiIsCheckedWhereverItStandsInABlock) {
    struct Context {
        const char* before;
        const char* after;
        std::size_t columns; // of before
    };
    const Context contexts[] = {
        {"<r>", "</r>", 3}, {"<r a=\"", "\"/>", 6}, {"<r><!--", "--></r>", 7}};
    struct Fault {
        const char* bytes;
        const char* reason;
    };
    const char* const broken = "does not begin a valid UTF-8 character";
    const Fault faults[] = {
        {"\x80", broken},             // a continuation byte alone
        {"\xFF", broken},             // no character begins with it
        {"\xC1\xBF", broken},         // overlong
        {"\xE0\x9F\xBF", broken},     // overlong U+07FF
        {"\xED\xA0\x80", broken},     // U+D800, a surrogate
        {"\xF0\x8F\xBF\xBF", broken}, // overlong U+FFFF
        {"\xF4\x90\x80\x80", broken}, // beyond U+10FFFF
        {"\xF5\x80\x80\x80", broken}, // no character begins with F5
        {"\xE4\xB8"
         "a",
         broken},                         // cut short by ASCII
        {"\xE4\xB8\xE4\xB8\xAD", broken}, // cut short by the next character
        {"\xEF\xBF\xBE", "the character U+FFFE is not allowed in XML"},
        {"\xEF\xBF\xBF", "the character U+FFFF is not allowed in XML"},
        {"\x01", "the character 1 is not allowed in XML"},
    };
    const char* const allowed[] = {
        "\xC3\xA9",         // U+00E9
        "\xE4\xB8\xAD",     // U+4E2D
        "\xED\x9F\xBF",     // U+D7FF, just below the surrogates
        "\xEE\x80\x80",     // U+E000, just above them
        "\xEF\xBF\xBD",     // U+FFFD, just below U+FFFE
        "\xF0\x9F\x98\x80", // U+1F600
        "\xF4\x8F\xBF\xBF", // U+10FFFF
    };
    TTreskel treskel;
    for (const Context& context : contexts) {
        for (const std::string lead : {"", "\xC3\xA9"}) {
            for (std::size_t place = 0; place < 34; ++place) {
                const std::string start = context.before + lead + std::string(place, 'a');
                const std::string end = std::string(20, 'b') + context.after;
                const std::size_t column = context.columns + (lead.empty() ? 0 : 1) + place + 1;
                for (const Fault& fault : faults) {
                    SCOPED_TRACE(::testing::PrintToString(start + fault.bytes));
                    try {
                        treskel.LoadFromXML(start + fault.bytes + end);
                        ADD_FAILURE() << "loaded";
                    } catch (const Exception& error) {
                        const std::string expected = std::string(fault.reason) +
                                                     " at line 1, column " + std::to_string(column);
                        EXPECT_NE(std::string(error.what()).find(expected), std::string::npos)
                            << error.what();
                    }
                }
                for (const char* character : allowed) {
                    const std::string text = start + character + end;
                    SCOPED_TRACE(::testing::PrintToString(text));
                    treskel.LoadFromXML(text);
                    EXPECT_EQ(treskel.Document().SaveToXML(), text);
                }
            }
        }
    }
}

TEST(HostileInput, EntitiesDeclaredInTheDocumentTypeAreExpanded) {
    TTreskel treskel;
    // The declaration inside the comment must not count. The value of quote holds double quotes
    // and is used in an attribute delimited by double quotes: quotes that come from an entity are
    // data and do not end the value.
    treskel.LoadFromXML("<!DOCTYPE a [\n"
                        "  <!ENTITY name \"fran&#231;ais\">\n"
                        "  <!-- <!ENTITY name \"ignored\"> -->\n"
                        "  <!ENTITY quote '\"&name;\"'>\n"
                        "  <!ENTITY markup \"<b>&name;</b>\">\n"
                        "]>\n"
                        "<a lang=\"&quote;\">&name; &markup;</a>");
    EXPECT_EQ(treskel.GetValueStr("/a/@lang"), "\"français\"");
    EXPECT_EQ(treskel.GetValueStr("/a/b"), "français");
    // The first text node joins the expanded name and the blank after it, and ends where the text
    // of markup starts the element b.
    EXPECT_EQ(treskel.FindNode("/a/#text").Text(), "français ");
    // The document type is kept, so the saved document declares what it always did.
    EXPECT_NE(treskel.Document().SaveToXML().find("<!ENTITY markup"), std::string::npos);
}

// Texts from 16 MB on are scanned while the parser reads them: faults anywhere in them are
// found all the same, and entities in them are expanded.
TEST(HostileInput, LargeTextsAreCheckedAsSmallOnesAre) {
    std::string body;
    // The body alone reaches 16 MB, so every document built from it is over the size at which
    // scanning moves into the parse, whatever is put around it.
    while (body.size() < (16u << 20))
        body += "<item n=\"1\">text</item>\n";
    const std::string lines = std::to_string(std::count(body.begin(), body.end(), '\n') + 2);
    struct Case {
        std::string text;
        std::string error; // empty: it loads
    };
    // Each fault or entity comes after the whole body, so a scan that stopped early would miss it.
    const Case cases[] = {
        {"<r>\n" + body + "<!-- a -- b --></r>", "a comment cannot hold \"--\" at line " + lines},
        {"<r>\n" + body + "<a></b></r>", "mismatch: \"a\" is closed by \"b\" at line " + lines},
        {"<r>\n" + body + "<a>\xFF</a></r>", "does not begin a valid UTF-8 character"},
        {"<!DOCTYPE r [<!ENTITY e \"entity\">]>\n<r>\n" + body + "<a>&e;</a></r>", ""},
        {"<r>\n" + body + "<a>x <b/> </a></r>", ""},
    };
    for (const Case& c : cases) {
        // Traces the expected error and not the text, which would print 16 MB on a failure. The
        // rows that load have an empty trace.
        SCOPED_TRACE(c.error);
        TTreskel treskel;
        try {
            treskel.LoadFromXML(c.text);
            EXPECT_EQ(c.error, "");
            EXPECT_EQ(treskel.Document().SaveToXML(), c.text);
        } catch (const Exception& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
            // An empty string is found in any message, so the check above passes for a row that
            // should have loaded. This one makes that refusal a failure.
            EXPECT_NE(c.error, "");
        }
    }
    TTreskel treskel;
    // The positions 3 and 4 are tied to the order of the table: add new rows at its end, or change
    // them here too.
    treskel.LoadFromXML(cases[3].text);
    EXPECT_EQ(treskel.GetValueStr("/r/a"), "entity");
    treskel.LoadFromXML(cases[4].text);
    EXPECT_EQ(treskel.GetNodeXML("/r/a"), "<a>x <b/> </a>");
    // The text "x ", the element b and the single blank after it: white space counts as a child of
    // its own here.
    EXPECT_EQ(treskel.FindNode("/r/a").ChildCount(), 3u);
}

TEST(HostileInput, WellFormedDocumentsThatLookOddLoad) {
    TTreskel treskel;
    // With errors raised, a lookup that finds nothing throws and ends the test at once.
    treskel.SetRaiseErrors(true);
    // References are not read inside a CDATA section, also not inside an entity's text.
    treskel.LoadFromXML("<!DOCTYPE a [<!ENTITY e \"<![CDATA[&foo;]]>\">]><a>&e;</a>");
    // No entity foo is declared, so reading the reference would have refused the document. Its
    // literal text shows that the CDATA section was recognised inside the entity's text.
    EXPECT_EQ(treskel.FindNode("/a/#cdata-section").Text(), "&foo;");
}

// A document type that names an external subset, or refers to parameter entities, may declare
// entities elsewhere, which are never read: unless the document is standalone, a reference to an
// entity its internal subset does not declare is kept as written. It reads as written, comes
// back byte for byte, stays through edits elsewhere, and a write never makes one.
TEST(HostileInput, EntitiesDeclaredOutsideTheFileAreKeptAsWritten) {
    const std::string xhtml =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
        "<p title=\"x&nbsp;y\">a&nbsp;b &copy; 2026</p>\n<p>other</p>\n</html>\n";
    struct Case {
        std::string text;
        std::size_t kept; // references kept; none when the load is refused
        bool loads;
    };
    // The first document counts 3, one reference in the title and two in the paragraph. A declared
    // entity is expanded and not counted, as with d in the third row, yet the save still has to
    // give back its reference as it was written.
    const Case cases[] = {
        {xhtml, 3, true},
        {"<!DOCTYPE a SYSTEM \"a.dtd\"><a>&e;</a>", 1, true},
        {"<!DOCTYPE a SYSTEM \"a.dtd\" [<!ENTITY d \"D\">]><a>&d;&e;</a>", 1, true},
        {"<!DOCTYPE a [<!ENTITY % pe \"\">%pe;]><a>&undeclared;</a>", 1, true},
        {"<?xml version=\"1.0\" standalone=\"yes\"?><!DOCTYPE a SYSTEM \"a.dtd\"><a>&e;</a>", 0,
         false},
        // Also from the text of a declared entity, in content and in an attribute value.
        {"<?xml version=\"1.0\" standalone=\"yes\"?>"
         "<!DOCTYPE a SYSTEM \"a.dtd\" [<!ENTITY d \"&e;\">]><a>&d;</a>",
         0, false},
        {"<?xml version=\"1.0\" standalone=\"yes\"?>"
         "<!DOCTYPE a SYSTEM \"a.dtd\" [<!ENTITY d \"&e;\">]><a b=\"&d;\"/>",
         0, false},
        {"<!DOCTYPE a [<!ENTITY d \"D\">]><a>&e;</a>", 0, false},
        {"<a>&nbsp;</a>", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XmlDocument document;
        if (!c.loads) {
            // Only the refusal is checked. There is no document to save or count afterwards, so
            // the loop moves on.
            EXPECT_THROW(document.LoadFromXML(c.text), Exception);
            continue;
        }
        document.LoadFromXML(c.text);
        EXPECT_EQ(document.KeptEntityReferences(), c.kept);
        EXPECT_EQ(document.SaveToXML(), c.text);
    }

    TTreskel treskel;
    treskel.LoadFromXML(xhtml);
    EXPECT_EQ(treskel.GetValueStr("/html/p"), "a&nbsp;b &copy; 2026");
    EXPECT_EQ(treskel.GetValueStr("/html/p/@title"), "x&nbsp;y");
    // A predicate compares what a read gives, so a kept reference is matched by its written form.
    EXPECT_EQ(treskel.FindNode("/html/p[.='a&nbsp;b &copy; 2026']"), treskel.FindNode("/html/p"));
    // Indexes count from 0, so this is the second paragraph, the one holding "other".
    treskel.SetValue("/html/p[1]", "changed");
    treskel.SetValue("/html/p/@title", "x&nbsp;y"); // the value it has: nothing changes
    std::string expected = xhtml;
    expected.replace(expected.find("other"), 5, "changed");
    EXPECT_EQ(treskel.Document().SaveToXML(), expected);
    // The paragraph reads differently from this value, so it is really written, and the ampersand
    // becomes plain text, saved as &amp;. The title of the same element was not rewritten and
    // keeps its reference.
    treskel.SetValue("/html/p", "a&nbsp;b");
    EXPECT_NE(treskel.Document().SaveToXML().find("<p title=\"x&nbsp;y\">a&amp;nbsp;b</p>"),
              std::string::npos);
}

TEST(HostileInput, LongChainsOfEntitiesExpandWithoutRecursion) {
    // 40,000 entities, each referring to the next: about 1 MB.
    constexpr int kLength = 40000;
    std::string text = "<!DOCTYPE r [\n<!ENTITY e0 \"end\">\n";
    // Starts at 1 because e0 ends the chain: e1 refers to e0, and so on up to e39999.
    for (int i = 1; i < kLength; ++i)
        text += "<!ENTITY e" + std::to_string(i) + " \"&e" + std::to_string(i - 1) + ";\">\n";
    // The last entity is used in an attribute and in content, so both kinds of expansion follow
    // the full chain down to "end". One stack frame per entity would need tens of thousands of
    // them.
    text += "]>\n<r a=\"&e" + std::to_string(kLength - 1) + ";\">&e" + std::to_string(kLength - 1) +
            ";</r>";
    TTreskel treskel;
    treskel.LoadFromXML(text);
    EXPECT_EQ(treskel.GetValueStr("/r"), "end");
    EXPECT_EQ(treskel.GetValueStr("/r/@a"), "end");
}

TEST(HostileInput, ReferencesWhereTheyAreNotReadAreText) {
    TTreskel treskel;
    // Character references in an entity's value are replaced when it is declared, so e holds "&x",
    // which starts no complete reference. Expanding it in the comment, the CDATA section or the
    // instruction would therefore refuse the document, and loading at all shows that it was left
    // alone.
    treskel.LoadFromXML("<!DOCTYPE a [<!ENTITY e \"&#38;x\">]><a><!-- &e; --><![CDATA[&e;]]>"
                        "<?pi &e;?>&amp;&#38;&#x26;&lt;&gt;&quot;&apos;</a>");
    // Three spellings of the ampersand come first, then the other four predefined entities, all
    // joined into one text node.
    EXPECT_EQ(treskel.FindNode("/a/#text").Text(), "&&&<>\"'");
    EXPECT_EQ(treskel.FindNode("/a/#cdata-section").Text(), "&e;");
}

TEST(HostileInput, HugeDeepAndWideInputStaysUsable) {
    TTreskel treskel;
    treskel.SetRaiseErrors(true);

    // 100,000 levels of nesting.
    treskel.LoadFromXML(Nested(100000, "<leaf>v</leaf>"));
    // Kept for the mixed document below, which has the same depth and element name. Index 0 is
    // left out of a node's path, so the path read back equals this string.
    std::string deepPath;
    for (int i = 0; i < 100000; ++i)
        deepPath += "/d";
    EXPECT_EQ(treskel.GetValueStr(deepPath + "/leaf"), "v");
    EXPECT_EQ(treskel.GetNodePath(treskel.FindNode(deepPath + "/leaf")), deepPath + "/leaf");
    treskel.SetValue(deepPath + "/leaf", "w");
    EXPECT_NO_THROW(treskel.Document().SaveToXML());
    // Removes 99,999 nested elements and the leaf in one call, while the root stays.
    treskel.EraseNode("/d/d");
    EXPECT_FALSE(treskel.NodeExists("/d/d"));

    // 100,000 levels of mixed content, each keeping the white space after its child, from a
    // file: the white space is found again level by level, not by a walk down for each level.
    std::string mixed;
    // Text, child and trailing blank at every level. The innermost element holds the comment in
    // place of a child, which gives the form expected from GetNodeXML below.
    for (int i = 0; i < 100000; ++i)
        mixed += "<d>t";
    mixed += "<!--c-->";
    for (int i = 0; i < 100000; ++i)
        mixed += " </d>";
    test::TempDir dir;
    test::WriteFile(dir.File("mixed.xml"), mixed);
    treskel.LoadFromFile(dir.File("mixed.xml"));
    EXPECT_EQ(treskel.GetNodeXML(deepPath), "<d>t<!--c--> </d>");
    EXPECT_EQ(treskel.FindNode("/d").LastChild().Text(), " ");

    // A 50 MB attribute value.
    const std::string big(50u << 20, 'v');
    treskel.LoadFromXML("<a big=\"" + big + "\"/>");
    // Compares sizes only, so a failure prints two numbers and not two values of 50 MB.
    EXPECT_EQ(treskel.GetValueStr("/a/@big").size(), big.size());

    // A path of 1 MB, as one name and as many segments.
    const std::string longName(1u << 20, 'n');
    // The name is valid but no such child exists, so with errors raised the read throws. The write
    // after it creates the element.
    EXPECT_THROW(treskel.GetValue("/a/" + longName), Exception);
    treskel.SetValue("/a/" + longName, "x");
    EXPECT_EQ(treskel.GetValueStr("/a/" + longName), "x");
    std::string manySegments = "/a";
    // Each round adds two characters, so the path ends with 524,287 steps named s, and the write
    // below has to create an element for each.
    while (manySegments.size() < (1u << 20))
        manySegments += "/s";
    treskel.SetValue(manySegments, "bottom");
    EXPECT_EQ(treskel.GetValueStr(manySegments), "bottom");
    treskel.EraseNode("/a/s");
    EXPECT_FALSE(treskel.NodeExists("/a/s"));
}

TEST(HostileInput, AbsurdIndexesAndNulBytesInPathsAndValues) {
    TTreskel treskel;
    treskel.LoadFromFile(test::FamilyFile());
    const std::string before = treskel.Document().SaveToXML();
    // The length is needed: built from the literal alone, the string would be empty and the NUL
    // cases would test ordinary names and values.
    const std::string nul("\0", 1);

    struct Case {
        const char* what;
        std::function<void()> action;
    };
    // The largest int is a readable index that matches nothing here, and writing to it would mean
    // appending billions of children. One more is not an index at all. That write also goes
    // through New, which does not exist, so the comparison below shows that no step on the way was
    // created.
    const Case cases[] = {
        {"largest index, read", [&] { treskel.GetValue("/Family/My/Child[2147483647]"); }},
        {"largest index, write", [&] { treskel.SetValue("/Family/My/Child[2147483647]", 1); }},
        {"index beyond an int, read", [&] { treskel.GetValue("/Family/My/Child[2147483648]"); }},
        {"index beyond an int, write",
         [&] { treskel.SetValue("/Family/New/Child[2147483648]", 1); }},
        {"negative index, write", [&] { treskel.SetValue("/Family/My/Child[-1]", 1); }},
        {"NUL in an element name", [&] { treskel.SetValue("/Family/Fa" + nul + "ther", 1); }},
        {"NUL in an attribute name", [&] { treskel.SetValue("/Family/@A" + nul + "B", 1); }},
        {"NUL in a value", [&] { treskel.SetValue("/Family/Father", "Orv" + nul + "ald"); }},
        {"NUL in pasted text", [&] { treskel.PasteXML("/Family/My", "<a>" + nul + "</a>"); }},
    };
    // Every action runs in both modes on the same object. Comparing the saved text after each one
    // ties a stray change to the case that made it.
    for (bool raise : {false, true}) {
        treskel.SetRaiseErrors(raise);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (raise ? ", raising" : ""));
            if (raise)
                EXPECT_THROW(c.action(), Exception);
            else
                EXPECT_NO_THROW(c.action());
            EXPECT_EQ(treskel.Document().SaveToXML(), before);
        }
    }
    // The loop ends with errors raised, and the reads below would throw instead of giving their
    // neutral value.
    treskel.SetRaiseErrors(false);
    // A lookup that dropped the NUL would reach Father and give its text.
    EXPECT_EQ(treskel.GetValue("/Family/Fa" + nul + "ther"), Variant(""));
    // An index beyond a 32-bit int is no index at all, not the first child.
    EXPECT_EQ(treskel.GetValue("/Family/My/Child[2147483648]"), Variant(""));
    EXPECT_EQ(treskel.GetValue("/Family/My/Child[-1]"), Variant(""));
}

} // namespace
} // namespace treskel
