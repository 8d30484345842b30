// SPDX-License-Identifier: MIT
#include "Canonical.h"
#include "TestSupport.h"
#include <treskel/XmlDom.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace treskel {
namespace {

using test::Canonical;

// Loads text into a fresh document, checks that it saves back byte for byte, and returns the
// canonical form of its tree. A file with the same text must give the same.
std::string RoundTrip(const std::string& text) {
    XmlDocument document;
    document.LoadFromXML(text);
    // An unedited document saves as the text it read, so this comparison alone would not show how
    // the text was divided into nodes. The canonical form below is what reveals which white space
    // became content. EXPECT is used because a fatal ASSERT cannot stand in a function that
    // returns a value.
    EXPECT_EQ(document.SaveToXML(), text);
    const std::string canonical = Canonical(document);
    test::TempDir dir;
    test::WriteFile(dir.File("text.xml"), text);
    // A second, separate document is used, so nothing left from the first load can make the file
    // load pass.
    XmlDocument fromFile;
    fromFile.LoadFromFile(dir.File("text.xml"));
    EXPECT_EQ(fromFile.SaveToXML(), text) << "loaded from a file";
    EXPECT_EQ(Canonical(fromFile), canonical) << "loaded from a file";
    return canonical;
}

// The error that loading text gives; loading a file with the same text must give the same,
// but for the name of the source.
std::string ParseError(const std::string& text) {
    // A generic lambda lets both loaders run through the same catch, each on a fresh document. A
    // load that succeeds gives "no error", which none of the texts expected in the tests below
    // contain, so an accepted bad text still fails its test.
    auto errorOf = [](auto load) -> std::string {
        XmlDocument document;
        try {
            load(document);
        } catch (const Exception& error) {
            return error.what();
        }
        return "no error";
    };
    const std::string message = errorOf([&](XmlDocument& d) { d.LoadFromXML(text); });
    test::TempDir dir;
    const std::string file = dir.File("text.xml");
    test::WriteFile(file, text);
    std::string fromFile = errorOf([&](XmlDocument& d) { d.LoadFromFile(file); });
    // The file message names its source as the path in double quotes, where the text message has
    // the bare words XML text. The replaced length is the path plus 2 for the two quotes. If the
    // quoted path does not occur, the message stays as it is and the comparison below reports the
    // difference.
    if (const std::size_t origin = fromFile.find("\"" + file + "\""); origin != std::string::npos)
        fromFile.replace(origin, file.size() + 2, "XML text");
    EXPECT_EQ(fromFile, message) << "loaded from a file";
    return message;
}

TEST(XmlDom, KeepsEveryKindOfNodeThroughALoadAndASave) {
    // The text is already in canonical layout: tabs for indentation, a blank before the slash of
    // an empty element and a line feed at the end. That is why the canonical form can be compared
    // with the text itself.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!DOCTYPE 家族 SYSTEM \"family.dtd\">\n"
                             "<?style sheet=\"a.css\"?>\n"
                             "<!-- family -->\n"
                             "<家族 名=\"値\">\n"
                             "\t<成員><![CDATA[a < b]]></成員>\n"
                             "\t<?note keep me?>\n"
                             "\t<p>Hello <b>world</b> !</p>\n"
                             "\t<empty />\n"
                             "\t<space>  </space>\n"
                             "</家族>\n";
    EXPECT_EQ(RoundTrip(text), text);

    XmlDocument document;
    document.LoadFromXML(text);
    std::vector<int> kinds;
    // Walks the top level in document order: the declaration and the style instruction both give
    // 7, the document type 10, the comment 8 and the root element 1. The line breaks between them
    // give no nodes, or there would be more than five entries.
    for (XmlNode child = document.DocumentNode().FirstChild(); child; child = child.NextSibling())
        kinds.push_back(child.Kind());
    EXPECT_EQ(kinds, (std::vector<int>{7, 10, 7, 8, 1}));
    // The document type answers to "#doctype" and not to the name it declares. Otherwise the
    // lookup on the next line, which asks for the first top-level child with the root's name,
    // would find it before the root element.
    EXPECT_EQ(document.DocumentNode().ChildAt(1).Name(), "#doctype");
    EXPECT_EQ(document.DocumentNode().NthChildNamed("家族", 0), document.DocumentElement());
    // The first child of the root is the element 成員, not the line feed and tab before it, so
    // indentation makes no node here. The child of that element is the CDATA section, which stays
    // distinct from plain text.
    EXPECT_EQ(document.DocumentElement().FirstChild().FirstChild().Kind(), kCDataNode);
}

TEST(XmlDom, IndentationIsLayoutButOtherWhiteSpaceIsContent) {
    struct Case {
        const char* text;
        // The expected canonical form. What SaveToXML returns is compared with the text itself
        // inside RoundTrip, so this column shows how the tree was understood, not what an unedited
        // save writes.
        const char* saved;
    };
    // An element that holds text keeps the blanks between its children; one without text loses
    // them and gets a line for each child. So "<a><b/> <c/></a>" is split over lines, while in
    // "<a>x <b/> y</a>" the text x keeps both blanks. An element holding nothing but blanks keeps
    // them too, and one with only comments and instructions stays on one line. With xml:space,
    // "preserve" keeps blanks below it until "default" turns that off again.
    const Case cases[] = {
        {"<a>\n   <b/>\n  <c>x</c>\n</a>", "<a>\n\t<b />\n\t<c>x</c>\n</a>\n"},
        {"<a>  </a>", "<a>  </a>\n"},
        {"<a><b/> <c/></a>", "<a>\n\t<b />\n\t<c />\n</a>\n"},
        {"<a>x <b/> y</a>", "<a>x <b /> y</a>\n"},
        {"<a xml:space=\"preserve\"> <b/> </a>", "<a xml:space=\"preserve\"> <b /> </a>\n"},
        {"<a xml:space=\"preserve\"><c xml:space=\"default\"> <b/> </c></a>",
         "<a xml:space=\"preserve\"><c xml:space=\"default\"><b /></c></a>\n"},
        {"<r><a id=\"1\" xml:space=\"preserve\"> <b/> </a></r>",
         "<r>\n\t<a id=\"1\" xml:space=\"preserve\"> <b /> </a>\n</r>\n"},
        // Mixed content at several depths, each level put back after the levels below it.
        {"<r><p>a<q>b<s>c<t/> </s> <u/></q> </p></r>",
         "<r>\n\t<p>a<q>b<s>c<t /> </s> <u /></q> </p>\n</r>\n"},
        {"<p>Text <b>bold</b></p>", "<p>Text <b>bold</b></p>\n"},
        {"<r><p><b>x</b> y</p><q><i/><!--c--></q></r>",
         "<r>\n\t<p><b>x</b> y</p>\n\t<q>\n\t\t<i />\n\t\t<!--c-->\n\t</q>\n</r>\n"},
        {"<r><only><!--c--><?pi?></only></r>", "<r>\n\t<only><!--c--><?pi?></only>\n</r>\n"},
        // White space beside markup, kept where the element keeps white space.
        {"<a> <!--c--> </a>", "<a> <!--c--> </a>\n"},
        {"<p> <b>x</b>y</p>", "<p> <b>x</b>y</p>\n"},
        {"<p>y<b>x</b> </p>", "<p>y<b>x</b> </p>\n"},
        {"<p><![CDATA[x]]> <b/></p>", "<p><![CDATA[x]]> <b /></p>\n"},
        {"<p>y<b/> <i/>z</p>", "<p>y<b /> <i />z</p>\n"},
        {"<r>\n <p>y<b/><i/>z</p>\n</r>", "<r>\n\t<p>y<b /><i />z</p>\n</r>\n"},
        // Found backwards from what follows, over end tags: nested, and past white space
        // that was put back, with nothing after the root element.
        {"<r><p>t<q>u<!--c-->\n </q> </p></r>", "<r>\n\t<p>t<q>u<!--c-->\n </q> </p>\n</r>\n"},
        {"<p>t<b>x<?i?> </b> <i/></p>", "<p>t<b>x<?i?> </b> <i /></p>\n"},
        {"<p>t<!-->c--> </p>", "<p>t<!-->c--> </p>\n"}, // "-->" inside "<!-->c"
        // Attributes whose names start alike, or with bytes that share a bucket ("C", "é").
        {"<a C='1' é='2' Ca='3' éa='4' z='5' xmlns:z='urn:z' z:z='6'/>",
         "<a C=\"1\" é=\"2\" Ca=\"3\" éa=\"4\" z=\"5\" xmlns:z=\"urn:z\" z:z=\"6\" />\n"},
        {"<p>t<b>x<?i?>\r\n</b\n>\r\n</p  >", "<p>t<b>x<?i?>\n</b>\n</p>\n"},
        // A character reference is text, also when it stands for white space.
        {"<a> <c/>&#9; \r<?a?> </a>", "<a> <c />\t \n<?a?> </a>\n"},
        {"\n\n<a/>\n\n", "<a />\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // RoundTrip also loads each text from a file, so each case covers both ways of loading.
        EXPECT_EQ(RoundTrip(c.text), c.saved);
    }
}

TEST(XmlDom, ParseErrorsNameTheReasonLineAndColumn) {
    struct Case {
        const char* text;
        // A part of the message that must occur; the position is included only where the case is
        // about it.
        const char* expected;
    };
    const Case cases[] = {
        {"<a>\n  <b>\n</a>", "line 3, column 3"},
        {"<a/>\n<b/>", "a second root element at line 2, column 2"},
        {"<a/>\ntext", "text outside the root element at line 2, column 1"},
        {"<a x='1' x='2'/>", "attribute \"x\" appears twice"},
        {"<a/><?xml version='1.0'?>", "the XML declaration is not at the start"},
        {"<名前>\n  <1abc/></名前>", "line 2, column 4"},
        {"<a>", "element \"a\" is not closed at line 1, column 2"},
        {"<a>\n<b\nx='1' x='2'/></a>", "appears twice at line 2, column 2"},
        {"<a b='1' c='2' bb='3' é='4' b='5'/>", "attribute \"b\" appears twice"},
        {"<a a0='' a1='' a2='' a3='' a4='' a5='' a6='' a7='' a8='' a9='' b0='' b1='' b2='' b3='' "
         "b4='' b5='' b6='' a7=''/>",
         "attribute \"a7\" appears twice"},
        {"<a\n/>\n<b\n/>", "a second root element at line 3, column 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string message = ParseError(c.text);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the prefix. The file variant has passed the same form through the
        // replacement in ParseError.
        EXPECT_EQ(message.rfind("Cannot parse XML text: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
    // Nothing at all, white space alone, a comment alone and a declaration alone are each refused:
    // a document needs a root element, whatever else it holds.
    for (const char* text : {"", "  \n", "<!-- c -->", "<?xml version=\"1.0\"?>\n"})
        EXPECT_NE(ParseError(text).find("no root element"), std::string::npos) << text;
}

TEST(XmlDom, AFailedLoadKeepsTheDocument) {
    XmlDocument document;
    document.LoadFromXML("<kept/>");
    // One load fails while parsing and the other because the file cannot be read. Neither may
    // touch the tree that is already there, so a load has to succeed before it replaces anything.
    EXPECT_THROW(document.LoadFromXML("<broken>"), Exception);
    EXPECT_THROW(document.LoadFromFile("/no/such/file.xml"), Exception);
    EXPECT_EQ(document.DocumentElement().Name(), "kept");
}

TEST(XmlDom, RefusesWhatXmlCannotHold) {
    XmlDocument document;
    // Each child of the root serves its own group of cases: mixed has text beside an element,
    // parent an element child, two a pair of comments, and t plain text.
    document.LoadFromXML("<r><mixed>a<b/></mixed><parent><c/></parent><two><!--x--><!--y--></two>"
                         "<t>text</t></r>");
    XmlNode root = document.DocumentElement();
    // Serves both as the source of a copy that may not stand under the document and as a target
    // that can hold neither attributes nor elements.
    XmlNode text = root.ChildNamed("t").FirstChild();
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    // The value with a NUL is built with an explicit length of 3, since a plain literal would end
    // at the NUL and be the harmless "a". In the broken UTF-8 case the byte C3 opens a two-byte
    // sequence, but the bracket after it cannot continue one. The last two cases follow from XML
    // itself, where a comment may not contain two hyphens in a row or end in one.
    const Case cases[] = {
        {"invalid element name", [&] { root.AppendElement("1abc"); }},
        {"blank in a name", [&] { root.AppendElement("a b"); }},
        {"empty name", [&] { root.AppendElement(""); }},
        {"invalid attribute name", [&] { root.SetAttribute("a=b", "x"); }},
        {"second root element", [&] { document.DocumentNode().AppendElement("other"); }},
        {"text under the document", [&] { document.DocumentNode().AppendCopy(text); }},
        {"attribute on the document", [&] { document.DocumentNode().SetAttribute("a", "1"); }},
        {"attribute on text", [&] { text.CreateAttribute("a"); }},
        {"element under text", [&] { text.AppendElement("a"); }},
        {"value of an element with element children",
         [&] { root.ChildNamed("parent").SetValue("x"); }},
        {"value of mixed content", [&] { root.ChildNamed("mixed").SetValue("x"); }},
        {"value of an element with two children", [&] { root.ChildNamed("two").SetValue("x"); }},
        {"control character in a value", [&] { root.ChildNamed("t").SetValue("a\x01"); }},
        {"NUL in an attribute value", [&] { root.SetAttribute("a", std::string("a\0b", 3)); }},
        {"broken UTF-8", [&] { root.SetAttribute("a", "\xC3("); }},
        {"comment holding --", [&] { root.ChildNamed("two").FirstChild().SetValue("a -- b"); }},
        {"comment ending in -", [&] { root.ChildNamed("two").FirstChild().SetValue("a -"); }},
    };
    const std::string before = document.SaveToXML();
    // All cases share one document. Since each edit must throw and leave no trace, a single
    // comparison after the loop is enough to catch an edit that was made in part before it was
    // refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.edit(), Exception);
    }
    EXPECT_EQ(document.SaveToXML(), before);
}

TEST(XmlDom, ARefusedValueNamesWhatIsInTheWay) {
    struct Case {
        const char* xml;
        // Only the end of the message; the part that names the element is the same for all cases
        // and is put before it below.
        const char* reason;
    };
    // Nodes are named by kind, in the singular for one and the plural for more: two comments and
    // an instruction give "comments and a processing instruction". As soon as text stands beside
    // something else the reason is mixed content instead, and a CDATA section counts as text for
    // this.
    const Case cases[] = {
        {"<a><!--c--></a>", "it holds a comment"},
        {"<a><?p x?></a>", "it holds a processing instruction"},
        {"<a><b/></a>", "it holds an element child"},
        {"<a><b/><c/><!--c--></a>", "it holds element children and a comment"},
        {"<a><!--c--><!--d--><?p?></a>", "it holds comments and a processing instruction"},
        {"<a><b/><!--c--><?p?></a>",
         "it holds an element child, a comment and a processing instruction"},
        {"<a>x<b/></a>", "it holds mixed content: text beside an element child"},
        {"<a><![CDATA[x]]><!--c--></a>", "it holds mixed content: text beside a comment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        XmlDocument document;
        document.LoadFromXML(c.xml);
        try {
            document.DocumentElement().SetValue("v");
            // Reached only when SetValue returns normally. It records a failure without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << "not refused";
        } catch (const Exception& error) {
            // The whole message is compared, not a part of it, so wording added before or after
            // the reason would fail as well.
            EXPECT_EQ(error.what(),
                      "Cannot set the value of element \"a\": " + std::string(c.reason));
        }
        EXPECT_EQ(document.SaveToXML(), c.xml);
    }
}

TEST(XmlDom, NodeValuesAndAttributes) {
    XmlDocument document;
    document.LoadFromXML("<r a=\"\"><t>x</t><e/><cd><![CDATA[c]]></cd><w> </w></r>");
    XmlNode root = document.DocumentElement();

    // An empty attribute reads as Null, just like the root, which has only element children and so
    // no text of its own. A single blank is a value, as the child w shows.
    EXPECT_TRUE(root.AttributeNamed("a").Value().IsNull());
    EXPECT_EQ(root.ChildNamed("t").Value(), Variant("x"));
    EXPECT_TRUE(root.Value().IsNull());
    EXPECT_EQ(root.ChildNamed("w").Value(), Variant(" "));

    // Text-element test: text and CDATA children only, one at least.
    EXPECT_TRUE(root.ChildNamed("t").IsTextElement());
    EXPECT_TRUE(root.ChildNamed("w").IsTextElement());
    EXPECT_FALSE(root.ChildNamed("e").IsTextElement());
    EXPECT_TRUE(root.ChildNamed("cd").IsTextElement());
    EXPECT_FALSE(root.AttributeNamed("a").IsTextElement());

    // The child e has no children yet, so this gives it its first text. The write to cd goes into
    // the section it has, which is why the save below still shows CDATA there.
    root.ChildNamed("e").SetValue(25);
    root.ChildNamed("cd").SetValue("d");
    // Null means different things on the two paths: through SetValue it empties the text and the
    // element stays, while through SetAttribute below it takes the attribute away.
    root.ChildNamed("t").SetValue(Variant::Null());
    root.SetAttribute("n", 1.5);
    root.SetAttribute("b", true);
    root.SetAttribute("a", Variant::Null()); // Null removes
    // Removing an attribute that does not exist is accepted and does nothing.
    root.SetAttribute("missing", Variant::Null());
    // CreateAttribute makes an empty attribute and returns its handle, visible as c=\"\" in the
    // save below. The attribute has an owner element but no parent, so code that climbs through
    // Parent must start from OwnerElement.
    XmlNode created = root.CreateAttribute("c");
    EXPECT_EQ(created.Kind(), kAttributeNode);
    EXPECT_EQ(created.OwnerElement(), root);
    EXPECT_FALSE(created.Parent());
    // Unlike SetAttribute, which overwrites, CreateAttribute refuses a name that is already taken.
    EXPECT_THROW(root.CreateAttribute("c"), Exception);
    document.SetVersion("1.0");
    // Attributes appear in the order they were added, n, b and c, after a was removed. The
    // declaration was created by SetVersion and gets a line of its own, while the root, loaded
    // from one line, gets no layout.
    EXPECT_EQ(document.SaveToXML(),
              "<?xml version=\"1.0\"?>\n"
              "<r n=\"1.5\" b=\"true\" c=\"\"><t></t><e>25</e><cd><![CDATA[d]]>"
              "</cd><w> </w></r>");
    // Carriage returns in text and attribute values are written as references and survive a
    // reload; in a CDATA section they are held as the line feeds a reload would read.
    root.ChildNamed("w").SetValue("a\r\nb\rc");
    root.SetAttribute("n", "a\r\nb");
    root.ChildNamed("cd").SetValue("x\r\ny");
    // A reload is needed because an XML parser turns a literal carriage return, alone or before a
    // line feed, into a line feed. Only carriage returns written as references come back as they
    // were set.
    XmlDocument reloaded;
    reloaded.LoadFromXML(document.SaveToXML());
    XmlNode reloadedRoot = reloaded.DocumentElement();
    EXPECT_EQ(reloadedRoot.ChildNamed("w").Text(), "a\r\nb\rc");
    EXPECT_EQ(reloadedRoot.AttributeNamed("n").Text(), "a\r\nb");
    // This reads the edited document, not the reloaded one: the carriage return is already gone
    // from the section in memory, so a save and a reload do not change the value.
    EXPECT_EQ(root.ChildNamed("cd").FirstChild().Text(), "x\ny");
    root.ChildNamed("cd").SetValue("d");
    root.ChildNamed("w").SetValue(" ");
    root.SetAttribute("n", 1.5);
    // An emptied text element still holds its (empty) text node.
    EXPECT_TRUE(root.ChildNamed("t").IsTextElement());
    // Value gives Null both for empty text and for no text at all. Only IsTextElement tells the
    // two apart: it is true here, and was false for e before that had a text.
    EXPECT_TRUE(root.ChildNamed("t").Value().IsNull());
}

TEST(XmlDom, TextAndCDataSectionsMakeAnElementsText) {
    struct Case {
        const char* xml;
        bool isText;
        // The joined text of the pieces, or "" when the element is not a text element.
        const char* text;
    };
    // One child that is not text or CDATA takes the text away altogether: "<a>x<!--c--></a>" gives
    // "" and not "x". An empty section still makes a text element, whereas an element without
    // children is none. The second case joins three nodes, x, <y> and z, into "x<y>z".
    const Case cases[] = {
        {"<a><![CDATA[c]]></a>", true, "c"},
        {"<a>x<![CDATA[<y>]]>z</a>", true, "x<y>z"},
        {"<a><![CDATA[x]]><![CDATA[]]><![CDATA[y]]></a>", true, "xy"},
        {"<a><![CDATA[]]></a>", true, ""},
        {"<a/>", false, ""},
        {"<a>x<!--c--></a>", false, ""},
        {"<a><![CDATA[x]]><b/></a>", false, ""},
        {"<a><?p x?></a>", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        XmlDocument document;
        document.LoadFromXML(c.xml);
        const XmlNode a = document.DocumentElement();
        EXPECT_EQ(a.IsTextElement(), c.isText);
        EXPECT_EQ(a.Text(), c.text);
        // The dereference tests for an empty string by its first character. Empty text is expected
        // as Null, never as a Variant holding "".
        EXPECT_EQ(a.Value(), *c.text ? Variant(c.text) : Variant::Null());
        const std::string text = c.text;
        // TextIs has to match over the borders of several nodes, so it is tried with the exact
        // text, with one character more and with one character less. The last two catch a
        // comparison that stops at the end of the shorter side.
        EXPECT_TRUE(a.TextIs(text));
        EXPECT_FALSE(a.TextIs(text + "z"));
        // For an empty text the size minus 1 would wrap round to the largest value, substr would
        // return the empty text again, and the check for a shorter text would fail wrongly.
        if (!text.empty()) {
            EXPECT_FALSE(a.TextIs(text.substr(0, text.size() - 1)));
        }
    }
}

TEST(XmlDom, AValueWrittenIntoTextAndCDataGoesIntoOneOfThem) {
    struct Case {
        const char* xml;
        const char* value;
        const char* written; // nullptr: refused
    };
    // Where there is a CDATA section, the value ends up in one section and the other pieces go.
    // Writing "y" over x, y and z is a change although one section already holds y, because the
    // whole text was "xyz". Writing "xyz" itself changes nothing and keeps all three pieces. A
    // value with "]]>" is refused, since a section would end there.
    const Case cases[] = {
        {"<a><![CDATA[c]]></a>", "d", "<a><![CDATA[d]]></a>"},
        {"<a>x<![CDATA[y]]>z</a>", "new", "<a><![CDATA[new]]></a>"},
        {"<a>x<![CDATA[y]]><![CDATA[z]]></a>", "y", "<a><![CDATA[y]]></a>"},
        {"<a>x<![CDATA[y]]>z</a>", "a < b", "<a><![CDATA[a < b]]></a>"},
        {"<a>x<![CDATA[y]]>z</a>", "a]]>b", nullptr},
        {"<a>x<![CDATA[y]]>z</a>", "xyz", "<a>x<![CDATA[y]]>z</a>"},
        {"<a><![CDATA[]]></a>", "", "<a><![CDATA[]]></a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xml) + " = " + c.value);
        XmlDocument document;
        document.LoadFromXML(c.xml);
        XmlNode a = document.DocumentElement();
        const std::uint64_t before = document.ChangeCount();
        // The step has to be open before the edit, or there would be nothing to undo below.
        document.BeginEditStep();
        if (!c.written) {
            EXPECT_THROW(a.SetValue(c.value), Exception);
            EXPECT_EQ(document.SaveToXML(), c.xml);
            continue;
        }
        a.SetValue(c.value);
        // EndEditStep hands over ownership of the step, and gives a null pointer when nothing
        // changed in it.
        std::unique_ptr<XmlEditStep> step = document.EndEditStep();
        EXPECT_EQ(document.SaveToXML(), c.written);
        EXPECT_EQ(a.Text(), c.value);
        // Whether the case is a change follows from the two texts, so the count, the step and the
        // save are all held to the same answer.
        const bool changed = std::string(c.written) != c.xml;
        EXPECT_EQ(document.ChangeCount() != before, changed);
        EXPECT_EQ(step != nullptr, changed);
        if (step) {
            // Undo has to bring back the pieces as they were, not only the joined text: after
            // "new" was written, x, the section with y, and z must all return.
            document.Undo(*step);
            EXPECT_EQ(document.SaveToXML(), c.xml);
        }
    }

    // Text pieces without a CDATA section become one text.
    XmlDocument document;
    // The comment keeps x and y apart while loading. Once it is removed they are neighbours, and
    // the next write has to gather them into a single child.
    document.LoadFromXML("<a>x<!--c-->y</a>");
    XmlNode a = document.DocumentElement();
    a.ChildAt(1).Remove();
    EXPECT_EQ(a.Text(), "xy");
    a.SetValue("a]]>b");
    EXPECT_EQ(a.ChildCount(), 1u);
    // The value that was refused for a CDATA section is allowed here, because in plain text the
    // bracket can be written as a reference.
    EXPECT_EQ(document.SaveToXML(), "<a>a]]&gt;b</a>");
}

TEST(XmlDom, XmlTextOfNodes) {
    XmlDocument document;
    // The single quotes and the references matter: they show whether Xml returns the characters as
    // read or writes them anew.
    document.LoadFromXML("<?xml version=\"1.0\"?><r q='a&quot;&lt;'><c k=\"v\">t</c><!--n--></r>");
    XmlNode root = document.DocumentElement();
    // As the text has them.
    EXPECT_EQ(root.AttributeNamed("q").Xml(), "q='a&quot;&lt;'");
    EXPECT_EQ(root.ChildNamed("c").Xml(), "<c k=\"v\">t</c>");
    EXPECT_EQ(root.Xml(), "<r q='a&quot;&lt;'><c k=\"v\">t</c><!--n--></r>");
    EXPECT_EQ(document.DocumentNode().Xml(), "<?xml version=\"1.0\"?>" + root.Xml());
    // As a save would write them once changed.
    root.SetAttribute("q", "'\"");
    // The changed attribute keeps its single quotes, so the apostrophe in the value becomes a
    // reference and the double quote can stand as it is.
    EXPECT_EQ(root.AttributeNamed("q").Xml(), "q='&apos;\"'");
    root.ChildNamed("c").SetAttribute("k", "<&>");
    // Only the two changed attributes are written anew. Around them the text and the comment stay
    // as they were read, and k keeps its double quotes.
    EXPECT_EQ(root.Xml(), "<r q='&apos;\"'><c k=\"&lt;&amp;&gt;\">t</c><!--n--></r>");
    EXPECT_EQ(root.ChildNamed("c").FirstChild().Xml(), "t");
    // A handle that refers to no node gives an empty text and does not throw.
    EXPECT_EQ(XmlNode().Xml(), "");
}

TEST(XmlDom, NodesKeepTheirIdentity) {
    XmlDocument document;
    // The two c elements are alike in name and content, so only a comparison by identity can tell
    // them apart.
    document.LoadFromXML("<r a='1'><c/><c/></r>");
    XmlNode root = document.DocumentElement();
    // Handles reached in different ways are equal when they refer to the same node.
    EXPECT_EQ(root, document.DocumentNode().FirstChild());
    EXPECT_EQ(root.ChildAt(1), root.NthChildNamed("c", 1));
    EXPECT_EQ(root.FirstAttribute(), root.AttributeNamed("a"));
    EXPECT_FALSE(root.ChildAt(0) == root.ChildAt(1));
    EXPECT_FALSE(root == root.FirstAttribute()); // an attribute is not its owner
    EXPECT_EQ(root.ChildAt(1).IndexAmongNamesakes(), 1u);
}

TEST(XmlDom, AttributesStepBothWays) {
    XmlDocument document;
    document.LoadFromXML("<r a='1' b='2' c='3'/>");
    const XmlNode root = document.DocumentElement();
    std::vector<std::string> backward;
    for (XmlNode attribute = root.AttributeNamed("c"); attribute;
         attribute = attribute.PreviousAttribute())
        backward.push_back(attribute.Name());
    EXPECT_EQ(backward, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(root.FirstAttribute().NextAttribute().PreviousAttribute(), root.FirstAttribute());
    EXPECT_FALSE(root.PreviousAttribute()); // an element is no attribute
    EXPECT_FALSE(XmlNode().PreviousAttribute());
}

TEST(XmlDom, ListedChildrenAreElementsAndInstructions) {
    XmlDocument document;
    // The top level lists the declaration, p, r and z at positions 0 to 3, passing over the
    // document type and the comment. Inside r the list is a, q and a, without the text, the
    // comment and the CDATA section.
    document.LoadFromXML(
        "<?xml version=\"1.0\"?><!DOCTYPE r><!--c--><?p?><r k='1'>t<a/><!--c--><?q?>"
        "<![CDATA[x]]><a/></r><?z?>");
    const XmlNode top = document.DocumentNode();
    const XmlNode root = document.DocumentElement();
    EXPECT_EQ(top.ListedChildCount(), 4u); // the declaration, p, r and z
    EXPECT_EQ(top.ListedChildAt(0).Name(), "xml");
    EXPECT_EQ(top.ListedChildAt(2), root);
    EXPECT_EQ(top.ListedChildAt(3).Name(), "z");
    // A position one past the end gives a handle that tests as false, so a loop may end on it.
    EXPECT_FALSE(top.ListedChildAt(4));
    EXPECT_EQ(root.ListedIndex(), 2u);
    EXPECT_EQ(top.ListedChildAt(3).ListedIndex(), 3u);

    EXPECT_EQ(root.ListedChildCount(), 3u);
    EXPECT_EQ(root.ListedChildAt(1).Name(), "q");
    EXPECT_EQ(root.ListedChildAt(2), root.NthChildNamed("a", 1));
    EXPECT_EQ(root.NthChildNamed("a", 1).ListedIndex(), 2u);
    // Nothing else is listed, nor lists anything.
    EXPECT_EQ(root.FirstChild().ListedIndex(), 0u);
    EXPECT_EQ(root.FirstAttribute().ListedChildCount(), 0u);
    // A node that is not listed also answers 0, the same as the first listed one, so the position
    // alone does not tell whether a node is in the list.
    EXPECT_EQ(top.ListedIndex(), 0u);
    EXPECT_EQ(XmlNode().ListedChildCount(), 0u);
    EXPECT_FALSE(XmlNode().ListedChildAt(0));
}

TEST(XmlDom, IsListedHoldsForElementsAndInstructionsOnly) {
    XmlDocument document;
    document.LoadFromXML("<?xml version=\"1.0\"?><!DOCTYPE r [<!ATTLIST r d CDATA 'x'>]><!--c-->"
                         "<?p?><r k='1'>t<a/><![CDATA[x]]><!--c--><?q?></r>");
    const XmlNode top = document.DocumentNode();
    const XmlNode root = document.DocumentElement();
    struct Case {
        const char* node;
        XmlNode handle;
        int kind; // checked first, so that the table keeps covering every kind
        bool listed;
    };
    const Case cases[] = {
        {"the root element", root, kElementNode, true},
        {"an element below it", root.ChildNamed("a"), kElementNode, true},
        {"the declaration", document.Declaration(), kProcessingInstructionNode, true},
        {"an instruction at the top", top.ChildNamed("p"), kProcessingInstructionNode, true},
        {"an instruction below the root", root.ChildNamed("q"), kProcessingInstructionNode, true},
        {"text", root.FirstChild(), kTextNode, false},
        {"a CDATA section", root.ChildNamed("#cdata-section"), kCDataNode, false},
        {"a comment at the top", top.ChildNamed("#comment"), kCommentNode, false},
        {"a comment below the root", root.ChildNamed("#comment"), kCommentNode, false},
        {"the document type", top.ChildNamed("#doctype"), kDocumentTypeNode, false},
        // An attribute handle stands for its element in the tree: it must not pass for it.
        {"an attribute", root.AttributeNamed("k"), kAttributeNode, false},
        {"a declared default", root.AttributeOrDefault("d"), kAttributeNode, false},
        {"a pseudo-attribute", document.Declaration().FirstAttribute(), kAttributeNode, false},
        {"the document node", top, kDocumentNode, false},
        {"no node", XmlNode(), kNoNode, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        ASSERT_EQ(c.handle.Kind(), c.kind);
        EXPECT_EQ(c.handle.IsListed(), c.listed);
        // A listed node is where its parent's listed children have it.
        if (c.listed) {
            EXPECT_EQ(c.handle.Parent().ListedChildAt(c.handle.ListedIndex()), c.handle);
        }
    }
}

TEST(XmlDom, DeclarationKeepsItsPseudoAttributesInOrder) {
    XmlDocument document;
    document.LoadFromXML("<r/>");
    // The values are set in the reverse of the order in which XML requires them. The first call
    // also has to create the declaration in front of the root element.
    document.SetStandalone("yes");
    document.SetEncoding("UTF-8");
    document.SetVersion("1.0");
    EXPECT_EQ(document.SaveToXML(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<r/>");
    EXPECT_EQ(document.Declaration(), document.DocumentNode().FirstChild());
    EXPECT_EQ(document.DeclarationValue("encoding"), "UTF-8");
}

TEST(XmlDom, ElementsInANamespaceSurviveASaveAndAReload) {
    XmlDocument document;
    // The root gets a default declaration for its namespace. The second element finds that one in
    // scope and adds none, and the third brings a declaration for its own prefix.
    XmlNode root = document.DocumentNode().AppendElementInNamespace("Family", "urn:family");
    root.AppendElementInNamespace("My", "urn:family"); // already in scope
    root.AppendElementInNamespace("p:My", "urn:other");
    XmlDocument reloaded;
    reloaded.LoadFromXML(document.SaveToXML());
    // The reloaded document saves the text it was given, so this also fixes the layout and the
    // declarations that the built document wrote.
    EXPECT_EQ(reloaded.SaveToXML(), "<Family xmlns=\"urn:family\">\n"
                                    "\t<My />\n"
                                    "\t<p:My xmlns:p=\"urn:other\" />\n"
                                    "</Family>\n");
}

// The message of the exception edit throws, or "" when it throws none.
std::string RefusalOf(const std::function<void()>& edit) {
    // Only the library's own Exception is turned into a message. Anything else passes through and
    // makes the test fail, so it cannot be taken for a refusal.
    try {
        edit();
    } catch (const Exception& error) {
        return error.what();
    }
    return {};
}

constexpr const char* kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

TEST(XmlDom, APrefixMustBeDeclaredWhereANewNameStands) {
    XmlDocument document;
    // The prefix p is in scope everywhere, q only in a and b. The element c is the place where q
    // is known elsewhere in the document but not valid.
    document.LoadFromXML("<r xmlns:p='urn:p'><a xmlns:q='urn:q'><b/></a><c/></r>");
    XmlNode r = document.DocumentElement();
    XmlNode a = r.ChildNamed("a");
    XmlNode b = a.ChildNamed("b");
    XmlNode c = r.ChildNamed("c");
    struct Case {
        const char* what;
        std::function<void()> edit;
        const char* refusal; // "" where the edit is made
    };
    // Accepted edits stay in the document and add up to the text compared at the end, so adding or
    // moving a case changes that text. The root element case works on a temporary document of its
    // own. In the case with p and an empty namespace, p is bound on the root and would have to be
    // bound to nothing, while s has no binding at all, hence the two different refusals.
    const Case cases[] = {
        {"element, prefix on the root", [&] { c.AppendElement("p:x"); }, ""},
        {"element, prefix on the parent", [&] { a.AppendElement("q:x"); }, ""},
        {"element, prefix on an ancestor", [&] { b.AppendElement("q:x"); }, ""},
        {"element, prefix xml", [&] { c.AppendElement("xml:x"); }, ""},
        {"element, prefix on a sibling", [&] { c.AppendElement("q:x"); },
         "Cannot add element \"q:x\": prefix q is not declared"},
        {"root element", [&] { XmlDocument().DocumentNode().AppendElement("q:r"); },
         "prefix q is not declared"},
        {"element, prefix xmlns", [&] { c.AppendElement("xmlns:x"); },
         "prefix xmlns is reserved for namespace declarations"},
        {"element, two colons", [&] { c.AppendElement("p:x:y"); }, "a colon in a name"},
        {"element, empty prefix", [&] { c.AppendElement(":x"); }, "a colon in a name"},
        {"element, local name starting with a digit", [&] { c.AppendElement("p:1x"); },
         "the local name \"1x\" does not start as a name must"},
        {"attribute, prefix on its element", [&] { a.SetAttribute("q:x", "1"); }, ""},
        {"attribute, prefix on an ancestor", [&] { b.SetAttribute("q:x", "1"); }, ""},
        {"attribute, prefix xml", [&] { c.SetAttribute("xml:lang", "en"); }, ""},
        {"attribute, undeclared", [&] { c.SetAttribute("q:x", "1"); },
         "Cannot add attribute \"q:x\": prefix q is not declared"},
        {"created attribute, undeclared", [&] { c.CreateAttribute("q:y"); },
         "prefix q is not declared"},
        {"attribute, empty local name", [&] { c.SetAttribute("p:", "1"); }, "a colon in a name"},
        {"element in a namespace, declared on it",
         [&] { c.AppendElementInNamespace("q:n", "urn:q"); }, ""},
        {"element in the xml namespace",
         [&] { c.AppendElementInNamespace("xml:n", kXmlNamespace); }, ""},
        {"element in no namespace, prefixed", [&] { c.AppendElementInNamespace("s:n", ""); },
         "prefix s is not declared"},
        {"element, prefix bound elsewhere to no namespace",
         [&] { c.AppendElementInNamespace("p:n", ""); }, "empty namespace name"},
        {"element, prefix xml elsewhere", [&] { c.AppendElementInNamespace("xml:n", "urn:x"); },
         "Cannot bind prefix xml"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Taken anew for each case, because accepted edits before it have changed the document.
        const std::string before = document.SaveToXML();
        const std::uint64_t changes = document.ChangeCount();
        const std::string refusal = RefusalOf(test.edit);
        if (*test.refusal == 0) {
            EXPECT_EQ(refusal, "");
            continue;
        }
        EXPECT_NE(refusal.find(test.refusal), std::string::npos) << refusal;
        // A refusal must come before any change: neither the text nor the change count may differ.
        EXPECT_EQ(document.SaveToXML(), before);
        EXPECT_EQ(document.ChangeCount(), changes);
    }
    // The attribute added to a takes the single quotes of the declaration already there, while
    // those on b and c, which had no attributes, get double quotes. No line breaks are put in, as
    // the text was loaded without any. The element q:n declares q itself because c lies outside
    // the scope of a.
    EXPECT_EQ(document.SaveToXML(),
              "<r xmlns:p='urn:p'><a xmlns:q='urn:q' q:x='1'><b q:x=\"1\"><q:x />"
              "</b><q:x /></a><c xml:lang=\"en\"><p:x /><xml:x />"
              "<q:n xmlns:q=\"urn:q\" /><xml:n /></c></r>");
}

TEST(XmlDom, NamespaceDeclarationsArePlainAttributesThatBindOnlyWhatTheyMay) {
    struct Case {
        const char* name;
        const char* value;
        const char* refusal; // "" where the declaration is made
    };
    // The default namespace may be bound to an empty name, which means no namespace, but a prefix
    // may not. The prefix xml may be declared only with its own namespace, and no other prefix or
    // default may take that one. A blank or a raw non-ASCII character in the name is refused,
    // while the escaped form \"urn:a%20b\" is accepted.
    const Case cases[] = {
        {"xmlns:p", "urn:p", ""},
        {"xmlns", "urn:d", ""},
        {"xmlns", "", ""},
        {"xmlns:xml", kXmlNamespace, ""},
        {"xmlns:xml", "urn:x", "Cannot bind prefix xml to \"urn:x\""},
        {"xmlns:xmlns", "urn:x", "Cannot declare prefix xmlns"},
        {"xmlns:xmlns", "http://www.w3.org/2000/xmlns/", "Cannot declare prefix xmlns"},
        {"xmlns:p", kXmlNamespace, "Cannot bind prefix p to http://www.w3.org/XML/1998/namespace"},
        {"xmlns:p", "http://www.w3.org/2000/xmlns/", "that namespace belongs to prefix xmlns"},
        {"xmlns", kXmlNamespace, "Cannot bind the default namespace"},
        {"xmlns", "http://www.w3.org/2000/xmlns/", "Cannot bind the default namespace"},
        {"xmlns:p", "", "Cannot declare prefix p with an empty namespace name"},
        {"xmlns:", "urn:x", "Cannot declare \"xmlns:\""},
        {"xmlns:a:b", "urn:x", "a colon in a name"},
        {"xmlns:p", "urn:a%20b", ""},
        {"xmlns:p", "urn:a b", "a namespace name is a URI reference"},
        {"xmlns", "urn:\xC3\xA9", "a namespace name is a URI reference"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        XmlDocument document;
        // The element e starts without declarations and receives new ones. The element d already
        // declares p, the default and xml, so the same rules are tried on overwriting.
        document.LoadFromXML("<r><e/><d xmlns:p='urn:old' xmlns='urn:old' xmlns:xml='" +
                             std::string(kXmlNamespace) + "'/></r>");
        XmlNode e = document.DocumentElement().ChildNamed("e");
        XmlNode d = document.DocumentElement().ChildNamed("d");
        const std::string before = document.SaveToXML();
        // Added, and written over an existing declaration of the same name.
        const std::string added = RefusalOf([&] { e.SetAttribute(c.name, c.value); });
        // Names such as \"xmlns:a:b\" are not on d, so there is nothing to overwrite; the message
        // of the second attempt is then left unchecked.
        const bool existing = static_cast<bool>(d.AttributeNamed(c.name));
        const std::string written = RefusalOf([&] { d.AttributeNamed(c.name).SetValue(c.value); });
        if (*c.refusal == 0) {
            EXPECT_EQ(added, "");
            EXPECT_EQ(e.AttributeNamed(c.name).Text(), c.value);
            if (existing) {
                EXPECT_EQ(written, "");
                EXPECT_EQ(d.AttributeNamed(c.name).Text(), c.value);
            }
            // Nothing inside e or d uses the prefixes, so the declarations can be taken away
            // again. An accepted case does not compare the whole document, only these attributes.
            e.SetAttribute(c.name, Variant::Null());
            d.SetAttribute(c.name, Variant::Null());
            EXPECT_FALSE(e.AttributeNamed(c.name));
            EXPECT_FALSE(d.AttributeNamed(c.name));
            continue;
        }
        EXPECT_NE(added.find(c.refusal), std::string::npos) << added;
        if (existing) {
            EXPECT_NE(written.find(c.refusal), std::string::npos) << written;
        }
        // One comparison covers both attempts, the addition to e and the overwriting on d.
        EXPECT_EQ(document.SaveToXML(), before);
    }
    // Created empty, a prefixed declaration would bind its prefix to nothing.
    XmlDocument document;
    document.LoadFromXML("<r/>");
    EXPECT_NE(RefusalOf([&] {
                  document.DocumentElement().CreateAttribute("xmlns:p");
              }).find("empty namespace name"),
              std::string::npos);
    // Without a prefix an empty declaration is valid and simply means no namespace.
    EXPECT_EQ(document.DocumentElement().CreateAttribute("xmlns").Name(), "xmlns");
}

TEST(XmlDom, ADeclarationStaysWhileANameInItsScopeUsesIt) {
    struct Case {
        const char* xml;
        const char* owner; // the element that holds the declaration, by name
        const char* name;
        const char* user; // the name the refusal names, "" where the removal is made
    };
    // A removal is refused when a prefixed name would lose its binding or change its meaning. If a
    // declares p as v inside an outer p bound to u, removing the inner one would move p:b from v
    // to u, so it is refused; if both say u, it is allowed. Names under an inner declaration do
    // not count for the outer one. The default declaration can go although an unprefixed name
    // stands in its scope, and xml needs no declaration at all.
    const Case cases[] = {
        {"<r xmlns:p='u'><p:a/></r>", "r", "xmlns:p", "p:a"},
        {"<r xmlns:p='u' p:x='1'/>", "r", "xmlns:p", "p:x"},
        {"<p:r xmlns:p='u'/>", "p:r", "xmlns:p", "p:r"},
        {"<r xmlns:p='u'><a><b/><b p:x='1'/></a></r>", "r", "xmlns:p", "p:x"},
        {"<r xmlns:p='u'><a xmlns:p='v'><p:b/></a><c/></r>", "r", "xmlns:p", ""},
        {"<r xmlns:p='u'><a xmlns:p='v'><p:b/></a><p:c/></r>", "r", "xmlns:p", "p:c"},
        {"<r xmlns:p='u'><a xmlns:p='u'><p:b/></a></r>", "a", "xmlns:p", ""},
        {"<r xmlns:p='u'><a xmlns:p='v'><p:b/></a></r>", "a", "xmlns:p", "p:b"},
        {"<r xmlns:p='u' xmlns:q='w'><q:a/></r>", "r", "xmlns:p", ""},
        {"<r xmlns='u'><a/></r>", "r", "xmlns", ""},
        {"<r xmlns:xml='http://www.w3.org/XML/1998/namespace' xml:lang='en'/>", "r", "xmlns:xml",
         ""},
    };
    for (const Case& c : cases) {
        // Both ways of removing an attribute have to obey the same rule, so each case runs once
        // through SetAttribute with Null and once through Remove on the handle.
        for (bool throughTheHandle : {false, true}) {
            SCOPED_TRACE(std::string(c.xml) + (throughTheHandle ? ", handle" : ", set to Null"));
            XmlDocument document;
            document.LoadFromXML(c.xml);
            XmlNode owner = document.DocumentElement();
            // The declaration sits either on the root or on a direct child of it.
            if (owner.Name() != c.owner)
                owner = owner.ChildNamed(c.owner);
            const std::string before = document.SaveToXML();
            const std::string refusal = RefusalOf([&] {
                if (throughTheHandle)
                    owner.AttributeNamed(c.name).Remove();
                else
                    owner.SetAttribute(c.name, Variant::Null());
            });
            if (*c.user == 0) {
                EXPECT_EQ(refusal, "");
                EXPECT_FALSE(owner.AttributeNamed(c.name));
                continue;
            }
            // The prefix can be written out here because all refused cases are about p.
            EXPECT_EQ(refusal, "Cannot remove the declaration of prefix p: \"" +
                                   std::string(c.user) + "\" still uses it");
            EXPECT_EQ(document.SaveToXML(), before);
        }
    }
    // The element that holds it goes with everything in its scope.
    XmlDocument document;
    document.LoadFromXML("<r><a xmlns:p='u'><p:b/></a></r>");
    document.DocumentElement().ChildNamed("a").Remove();
    // The element was read with a start and an end tag and keeps both when it becomes empty,
    // instead of turning into the short form.
    EXPECT_EQ(document.SaveToXML(), "<r></r>");
}

TEST(XmlDom, ACopyBringsTheDeclarationsOfItsPrefixesOrFindsThemInScope) {
    XmlDocument source;
    // The prefix q is declared on the root of the source, outside whatever is copied. Of the
    // children, b brings a declaration along, f needs none, and q:a and e depend on the root. In h
    // the declaration sits on i and does not reach its sibling q:j.
    source.LoadFromXML("<s xmlns:q='urn:q'><q:a/><b><c xmlns:q='urn:q'><q:d q:y='2'/></c></b>"
                       "<e q:x='1'/><f><g/>text</f><h><i xmlns:q='urn:q'/><q:j/></h></s>");
    struct Case {
        const char* target;
        const char* copied;
        bool refused;
    };
    // A copy is accepted when each prefix in it is declared within the copy or at the target. A
    // target that binds q to a different namespace accepts q:a as well.
    const Case cases[] = {
        {"<r><t/></r>", "q:a", true},
        {"<r><t/></r>", "b", false},
        {"<r><t/></r>", "e", true},
        {"<r><t/></r>", "f", false},
        {"<r><t/></r>", "h", true}, // declared on a sibling before it
        {"<r xmlns:q='urn:other'><t/></r>", "q:a", false},
        {"<r xmlns:q='urn:q'><t/></r>", "e", false},
        {"<r xmlns:q='urn:q'><t/></r>", "h", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.copied) + " into " + c.target);
        XmlDocument document;
        document.LoadFromXML(c.target);
        const std::string before = document.SaveToXML();
        const std::uint64_t changes = document.ChangeCount();
        XmlNode t = document.DocumentElement().ChildNamed("t");
        const std::string refusal =
            RefusalOf([&] { t.AppendCopy(source.DocumentElement().ChildNamed(c.copied)); });
        if (!c.refused) {
            EXPECT_EQ(refusal, "");
            EXPECT_EQ(t.ChildCount(), 1u);
            continue;
        }
        EXPECT_NE(refusal.find("prefix q is not declared"), std::string::npos) << refusal;
        EXPECT_EQ(document.SaveToXML(), before);
        EXPECT_EQ(document.ChangeCount(), changes);
    }
    XmlDocument empty;
    // The same rule holds for a copy that would become the root element, and the refused copy
    // leaves the document without a root.
    EXPECT_NE(RefusalOf([&] {
                  empty.DocumentNode().AppendCopy(source.DocumentElement().FirstChild());
              }).find("prefix q is not declared"),
              std::string::npos);
    EXPECT_FALSE(empty.DocumentElement());
}

// A copy made inside its own source is a copy of the source as it stood, made once.
TEST(XmlDom, ACopyInsideItsOwnSourceIsMadeOnce) {
    XmlDocument document;
    document.LoadFromXML("<r><a k='1'><b/><c/></a></r>");
    XmlNode a = document.DocumentElement().ChildNamed("a");
    // The target lies inside the node being copied. A copy that read the source while writing
    // would meet its own new nodes and never come to an end.
    a.ChildNamed("b").AppendCopy(a);
    EXPECT_EQ(a.ChildNamed("b").Xml(), "<b><a k=\"1\"><b /><c /></a></b>");
    // Inserting Inside puts the copy after the last child. It contains the earlier copy under b,
    // as that was part of the source by then, but not itself. The attribute read with single
    // quotes comes out with double quotes in the copy.
    const XmlNode copy = a.InsertCopy(XmlPlace::Inside, a);
    EXPECT_EQ(a.LastChild(), copy);
    EXPECT_EQ(copy.Xml(), "<a k=\"1\"><b><a k=\"1\"><b /><c /></a></b><c /></a>");
}

// Lookups by name and by listed position among the children of parent, and of every node
// below it, agree with a walk over the children. The names the test gives are looked up also
// where no child has them: an index left behind by a removed node would still find them.
void ExpectLookupsByNameMatchAWalk(const XmlNode& parent) {
    std::map<std::string, std::vector<XmlNode>> byName;
    // Indexing the map with a name it lacks inserts an empty list. That makes the loop below ask
    // for these names as well and expect a count of 0 and no first child.
    for (const char* name : {"a", "b", "c", "d", "x", "y", "none"})
        byName[name];
    std::vector<XmlNode> listed;
    for (XmlNode child = parent.FirstChild(); child; child = child.NextSibling()) {
        byName[child.Name()].push_back(child);
        if (child.Kind() == kElementNode || child.Kind() == kProcessingInstructionNode)
            listed.push_back(child);
    }
    EXPECT_EQ(parent.ListedChildCount(), listed.size()) << parent.Name();
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(parent.ListedChildAt(i), listed[i]) << parent.Name() << " " << i;
        EXPECT_EQ(listed[i].ListedIndex(), i) << parent.Name() << " " << i;
    }
    // The first position after the list must find nothing, which catches an entry left over from a
    // removed node.
    EXPECT_FALSE(parent.ListedChildAt(listed.size()));
    for (const auto& [name, namesakes] : byName) {
        SCOPED_TRACE(parent.Name() + " > " + name);
        EXPECT_EQ(parent.CountChildrenNamed(name), namesakes.size());
        for (std::size_t i = 0; i < namesakes.size(); ++i) {
            EXPECT_EQ(parent.NthChildNamed(name, static_cast<int>(i)), namesakes[i]) << i;
            EXPECT_EQ(namesakes[i].IndexAmongNamesakes(), i) << i;
        }
        EXPECT_FALSE(parent.NthChildNamed(name, static_cast<int>(namesakes.size())));
        // Text and comments are visited too; they have no children, so all lookups on them must
        // come back empty, and the recursion ends there.
        for (const XmlNode& child : namesakes)
            ExpectLookupsByNameMatchAWalk(child);
    }
}

TEST(XmlDom, WideNodesAreIndexedAndTheIndexFollowsEdits) {
    XmlDocument document;
    XmlNode root = document.DocumentNode().AppendElement("r");
    auto fill = [](XmlNode parent, int count, std::vector<std::string> names) {
        for (int i = 0; i < count; ++i)
            parent.AppendElement(names[static_cast<std::size_t>(i) % names.size()]);
    };
    // A holder of wide nodes, whose memory the next holder may take over once it is removed.
    auto addHolder = [&](const std::string& childName) {
        XmlNode holder = root.AppendElement("holder");
        for (int i = 0; i < 30; ++i)
            fill(holder.AppendElement("wide"), 40, {childName});
        return holder;
    };
    fill(root, 100, {"a", "b", "c"});
    XmlNode holder = addHolder("x");
    fill(root, 100, {"a", "b", "c"});
    XmlNode wide = root.NthChildNamed("b", 20);
    fill(wide, 40, {"x", "y"});
    // Instructions, comments and text to copy between the elements: only instructions are
    // listed.
    XmlDocument others;
    others.LoadFromXML("<s><?p?><!--c-->t</s>");
    const struct {
        const char* what;
        std::function<void()> edit;
    } steps[] = {
        {"built", [] {}},
        {"other kinds between the children",
         [&] {
             for (int i = 0; i < 30; ++i) {
                 for (XmlNode other = others.DocumentElement().FirstChild(); other;
                      other = other.NextSibling())
                     root.AppendCopy(other);
                 root.AppendElement("d");
             }
         }},
        {"first child removed", [&] { root.FirstChild().Remove(); }},
        {"last child removed", [&] { root.LastChild().Remove(); }},
        {"a middle child removed", [&] { root.NthChildNamed("a", 30).Remove(); }},
        {"appended after removals",
         [&] {
             fill(root, 5, {"c", "a", "d"});
         }},
        {"inserted before and after children in the middle",
         [&] {
             for (int i = 0; i < 40; ++i) {
                 XmlNode at = root.NthChildNamed(i % 2 ? "a" : "c", 10 + i);
                 at.InsertElement(i % 3 ? XmlPlace::Before : XmlPlace::After, i % 4 ? "a" : "b");
                 at.InsertComment(XmlPlace::Before, "c");
             }
             root.FirstChild().InsertElement(XmlPlace::Before, "d");
         }},
        {"many inserted at one place, before the first child and after a wide one",
         [&] {
             XmlNode at = root.NthChildNamed("b", 5);
             for (int i = 0; i < 600; ++i) {
                 at.InsertElement(XmlPlace::Before, "b");
                 root.FirstChild().InsertElement(XmlPlace::Before, i % 2 ? "a" : "x");
                 wide.InsertElement(XmlPlace::After, "c");
             }
         }},
        {"inserted far from their namesakes, and under names new to the parent",
         [&] {
             for (int i = 0; i < 30; ++i) {
                 XmlNode at = root.NthChildNamed("b", 20 * i);
                 at.InsertComment(XmlPlace::After, "c");
                 at.InsertElement(XmlPlace::Before, "n" + std::to_string(i));
             }
         }},
        {"renamed in the middle",
         [&] {
             for (int i = 0; i < 40; ++i)
                 root.NthChildNamed(i % 2 ? "a" : "b", 300 + i).Rename(i % 3 ? "c" : "y");
             root.NthChildNamed("x", 0).Rename("b");
             for (int i = 0; i < 30; ++i)
                 root.NthChildNamed("b", 20 * i).Rename("m" + std::to_string(i % 3));
         }},
        {"moved into the middle",
         [&] {
             for (int i = 0; i < 40; ++i)
                 root.NthChildNamed("c", 200 + i)
                     .MoveHere(XmlPlace::After, root.NthChildNamed(i % 2 ? "a" : "x", 2 * i));
         }},
        {"most of one name removed",
         [&] {
             for (int i = static_cast<int>(root.CountChildrenNamed("c")) - 1; i > 0; --i)
                 if (i % 5)
                     root.NthChildNamed("c", i).Remove();
         }},
        {"most instructions removed",
         [&] {
             for (int i = static_cast<int>(root.CountChildrenNamed("p")) - 1; i > 0; --i)
                 if (i % 4)
                     root.NthChildNamed("p", i).Remove();
         }},
        {"a wide child emptied and filled again",
         [&] {
             wide.RemoveChildren();
             fill(wide, 35, {"d"});
         }},
        {"a holder of wide nodes removed and another added",
         [&] {
             holder.Remove();
             holder = addHolder("y");
         }},
        {"emptied and filled again",
         [&] {
             root.RemoveChildren();
             fill(root, 50, {"c", "d"});
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        ExpectLookupsByNameMatchAWalk(root);
    }
}

TEST(XmlDom, TheIndexOfWideNodesFollowsUndoAndRedo) {
    XmlDocument document;
    XmlNode root = document.DocumentNode().AppendElement("r");
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 100; ++i)
        root.AppendElement(names[i % 3]);
    root.NthChildNamed("a", 0); // indexed from here on
    const std::function<void()> edits[] = {
        [&] {
            for (int i = 0; i < 40; ++i)
                root.AppendElement(names[i % 2]);
        },
        [&] { root.NthChildNamed("b", 10).Remove(); },
        [&] { root.FirstChild().Remove(); },
        [&] { root.RemoveChildren(); },
        [&] {
            root.AppendElement("x");
            root.NthChildNamed("x", 0).AppendElement("d");
        },
        [&] {
            for (int i = 0; i < 40; ++i)
                root.AppendElement(names[i % 3]);
            for (int i = 0; i < 10; ++i) {
                root.NthChildNamed("a", i).InsertElement(XmlPlace::Before, "b");
                root.NthChildNamed("b", i).Rename("c");
                root.NthChildNamed("c", i).MoveHere(XmlPlace::After, root.NthChildNamed("a", 10));
            }
        },
        [&] { root.NthChildNamed("c", 5).Remove(); },
    };
    std::vector<std::unique_ptr<XmlEditStep>> steps;
    for (const auto& edit : edits) {
        document.BeginEditStep();
        edit();
        steps.push_back(document.EndEditStep());
        ExpectLookupsByNameMatchAWalk(root);
    }
    for (std::size_t i = steps.size(); i-- > 0;) {
        SCOPED_TRACE("undo " + std::to_string(i));
        document.Undo(*steps[i]);
        ExpectLookupsByNameMatchAWalk(root);
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("redo " + std::to_string(i));
        document.Redo(*steps[i]);
        ExpectLookupsByNameMatchAWalk(root);
    }
}

TEST(XmlDom, ChangeCountGrowsOnlyWhenSomethingChanged) {
    XmlDocument document;
    document.LoadFromXML("<?xml version=\"1.0\"?><r a=\"1\"><t>x</t><c><![CDATA[y]]></c><e/></r>");
    XmlNode root = document.DocumentElement();
    struct Case {
        const char* what;
        std::function<void()> edit;
        bool changes;
    };
    // The cases without a change come first, while the document still has its loaded values. Later
    // ones depend on earlier ones: n is added before it is removed, and a is changed before it is
    // removed. Setting \"\" on the empty e counts as a change because the element gains a text
    // node, although its text reads the same.
    const Case cases[] = {
        {"same attribute value", [&] { root.SetAttribute("a", "1"); }, false},
        {"same value through the attribute", [&] { root.AttributeNamed("a").SetValue("1"); },
         false},
        {"same text", [&] { root.ChildNamed("t").SetValue("x"); }, false},
        {"same CDATA", [&] { root.ChildNamed("c").SetValue("y"); }, false},
        {"same declaration value", [&] { document.SetVersion("1.0"); }, false},
        {"removing a missing attribute", [&] { root.SetAttribute("b", Variant::Null()); }, false},
        {"emptying an empty element", [&] { root.ChildNamed("e").RemoveChildren(); }, false},
        {"new attribute value", [&] { root.SetAttribute("a", "2"); }, true},
        {"new text", [&] { root.ChildNamed("t").SetValue("z"); }, true},
        {"first text of an empty element", [&] { root.ChildNamed("e").SetValue(""); }, true},
        {"new declaration value", [&] { document.SetStandalone("yes"); }, true},
        {"new element", [&] { root.AppendElement("n"); }, true},
        {"removed attribute", [&] { root.SetAttribute("a", Variant::Null()); }, true},
        {"removed element", [&] { root.ChildNamed("n").Remove(); }, true},
        {"emptied element", [&] { root.ChildNamed("c").RemoveChildren(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t before = document.ChangeCount();
        c.edit();
        EXPECT_EQ(document.ChangeCount() != before, c.changes);
    }
}

// Whether a save would write the text read: told at once while no edit left a mark, and by
// writing and comparing, long runs copied from the text included, while one does.
TEST(XmlDom, SavesAsLoadedTellsWhetherASaveWritesTheTextRead) {
    // The comment of 100000 characters is the long run, with an attribute before it and an element
    // after it to edit. The two blanks of indentation are not what a save of a built document
    // would write, so equal texts mean the original layout was kept.
    const std::string text = "<r a=\"1\">\n  <t>x</t>\n  <!--" + std::string(100000, 'c') +
                             "-->\n  <u>y</u>\n</r>\n<!--end-->\n";
    struct Case {
        const char* what;
        std::function<void(XmlDocument&)> edit;
        bool asLoaded;
    };
    // Changes that cancel out must be recognised by their result, not by the fact that something
    // was edited.
    const Case cases[] = {
        {"no edit", [](XmlDocument&) {}, true},
        {"a value changed and set back",
         [](XmlDocument& d) {
             d.DocumentElement().SetAttribute("a", "2");
             d.DocumentElement().SetAttribute("a", "1");
         },
         true},
        {"an attribute removed and added again as it was written",
         [](XmlDocument& d) {
             d.DocumentElement().SetAttribute("a", Variant::Null());
             d.DocumentElement().SetAttribute("a", "1");
         },
         true},
        {"a value changed before the long run",
         [](XmlDocument& d) { d.DocumentElement().SetAttribute("a", "2"); }, false},
        {"a value changed after the long run",
         [](XmlDocument& d) { d.DocumentElement().ChildNamed("u").SetValue("z"); }, false},
        {"the last node removed", [](XmlDocument& d) { d.DocumentNode().LastChild().Remove(); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument document;
        document.LoadFromXML(text);
        c.edit(document);
        EXPECT_EQ(document.SavesAsLoaded(), c.asLoaded);
        // The answer is checked against a real save, so a wrong expectation in the table would
        // show up too.
        EXPECT_EQ(document.SaveToXML() == text, c.asLoaded);
    }
    XmlDocument built;
    // A document that never read a text has nothing to be equal to, and after Clear the text read
    // before no longer counts.
    built.DocumentNode().AppendElement("r");
    EXPECT_FALSE(built.SavesAsLoaded());
    XmlDocument cleared;
    cleared.LoadFromXML(text);
    cleared.Clear();
    EXPECT_FALSE(cleared.SavesAsLoaded());
}

TEST(XmlDom, CopiedTextJoinsTheTextBeforeIt) {
    XmlDocument source;
    source.LoadFromXML("<s>b<i/>c</s>");
    XmlDocument document;
    document.LoadFromXML("<r>a</r>");
    XmlNode root = document.DocumentElement();
    // The text b joins a to become \"ab\". The element i then stands between, so c starts a new
    // text. The source is only read, so the walk can go on from the same child and b can be copied
    // a second time below, where it joins c.
    for (XmlNode child = source.DocumentElement().FirstChild(); child; child = child.NextSibling())
        root.AppendCopy(child);
    root.AppendCopy(source.DocumentElement().FirstChild());
    EXPECT_EQ(root.ChildCount(), 3u);
    EXPECT_EQ(root.FirstChild().Text(), "ab");
    EXPECT_EQ(root.LastChild().Text(), "cb");
    EXPECT_EQ(document.SaveToXML(), "<r>ab<i />cb</r>");
}

TEST(XmlDom, SaveReplacesTheFile) {
    test::TempDir dir;
    const std::string target = dir.File("doc.xml");
    // The target exists beforehand, so this is about replacing a file and not just creating one.
    test::WriteFile(target, "old content");
    XmlDocument document;
    document.DocumentNode().AppendElement("r");
    document.SaveToFile(target);
    EXPECT_EQ(test::ReadFile(target), document.SaveToXML());
    // The target must be the only entry, so a save may not leave a temporary file or a backup
    // beside it.
    EXPECT_EQ(dir.EntryCount(), 1u);
}

} // namespace
} // namespace treskel
