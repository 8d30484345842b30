// SPDX-License-Identifier: MIT
// A loaded document is written back as it was read, and an edit changes only what it edits:
// each case is a small text, an edit and the exact bytes a save writes then.

#include "TestSupport.h"
#include <treskel/Treskel.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace treskel {
namespace {

// Each text goes out by two routes, the save of the whole document and the node text of the path
// "/", and both must give the input bytes. Nothing is edited here, so a difference comes from
// loading or writing alone.
TEST(Lossless, LoadingThenSavingGivesTheSameBytes) {
    // The texts differ in spellings that mean the same to an XML reader and so are easily lost: CR
    // LF or LF, single or double quotes, blanks around the equals sign, &#233; or &#xDF; for a
    // character, <b/> or <c></c>, an entity reference or its text. The last one starts with a
    // UTF-8 byte-order mark, which has to come back too.
    const char* const texts[] = {
        "<a>\r\n  <b x='1'/>\r\n</a>\r\n",
        "<a><b/></a>", // no final line break
        "<a\n   first=\"1\"\n   second = '2'  >\n  <b   x = \"1\"  /><c></c>\n</a>\n",
        "<a>caf&#233; &#xDF; &amp; &lt;&gt; &quot;&apos;</a>",
        "<!DOCTYPE a [\n  <!ENTITY pub \"Publisher &amp; Co\">\n]>\n<a p='&pub;'>&pub;</a>",
        "<?xml version='1.0' encoding='UTF-8' standalone='no'?>\n<!-- c -->\n<?pi x?>\n<a/>\n",
        "<a>\n\n\n  <b/>\n\n  <![CDATA[ x ]]>\n  <!--c--><?pi?>\n\n</a>\n\n",
        "<p>Text <b>bold</b> <i>and</i> more</p>",
        "\xEF\xBB\xBF<a/>",
    };
    for (const char* text : texts) {
        // Puts the text into the message of a failed check, as all the texts share the same two
        // checks.
        SCOPED_TRACE(text);
        TTreskel treskel;
        treskel.LoadFromXML(text);
        EXPECT_EQ(treskel.Document().SaveToXML(), text);
        EXPECT_EQ(treskel.GetNodeXML("/"), text);
    }
}

// A small file for the edits that place nodes.
const char* const kPlaced =
    "<r>\n  <a x='1'>\n    <b>&#233;</b>\n  </a>\n  <c/>\n  <!-- note -->\n</r>\n";

TEST(Lossless, AnEditChangesOnlyWhatItEdits) {
    struct Case {
        const char* what;
        const char* text;
        std::function<void(TTreskel&)> edit;
        const char* saved; // null: the text as it was read, every node untouched again
    };
    const Case cases[] = {
        // Values: only the text between the quotes or the tags.
        {"attribute in single quotes", "<a x='1'  y=\"2\"/>",
         [](TTreskel& t) { t.SetValue("/a/@x", "it's \"q\" <&>"); },
         "<a x='it&apos;s \"q\" &lt;&amp;&gt;'  y=\"2\"/>"},
        {"text beside references that stay", "<a><b>&#233;</b><c>old</c><d>&#xDF;</d></a>",
         [](TTreskel& t) { t.SetValue("/a/c", "new"); },
         "<a><b>&#233;</b><c>new</c><d>&#xDF;</d></a>"},
        {"text that held references", "<a>&#233;&amp;</a>",
         [](TTreskel& t) { t.SetValue("/a", "x & y"); }, "<a>x &amp; y</a>"},
        {"text beside an entity reference that stays",
         "<!DOCTYPE a [<!ENTITY e \"E\">]>\n<a>\n  <b>&e;</b>\n  <c>1</c>\n</a>\n",
         [](TTreskel& t) { t.SetValue("/a/c", "2"); },
         "<!DOCTYPE a [<!ENTITY e \"E\">]>\n<a>\n  <b>&e;</b>\n  <c>2</c>\n</a>\n"},
        {"mixed content", "<p>a <b>b</b> c</p>", [](TTreskel& t) { t.SetValue("/p/b", "x"); },
         "<p>a <b>x</b> c</p>"},
        {"a value on an element written <a></a>", "<r><a></a><b/></r>",
         [](TTreskel& t) {
             t.SetValue("/r/a", "1");
             t.SetValue("/r/b", "2");
         },
         "<r><a>1</a><b>2</b></r>"},
        {"declaration in single quotes",
         "<?xml version='1.0' encoding='UTF-8' standalone='no'?>\n<a/>\n",
         [](TTreskel& t) { t.Document().SetStandalone("yes"); },
         "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n<a/>\n"},
        {"a line feed in text of a CR LF file", "<a>\r\n  <b>x</b>\r\n</a>\r\n",
         [](TTreskel& t) { t.SetValue("/a/b", "1\n2"); }, "<a>\r\n  <b>1\r\n2</b>\r\n</a>\r\n"},
        // New attributes: after the last one, separated and quoted the way it is.
        {"new attribute", "<a  x = '1' />", [](TTreskel& t) { t.SetValue("/a/@y", "2"); },
         "<a  x = '1'  y='2' />"},
        {"new attribute on a line of its own", "<a\n    first=\"1\"\n    second=\"2\">\n</a>\n",
         [](TTreskel& t) { t.SetValue("/a/@third", "3"); },
         "<a\n    first=\"1\"\n    second=\"2\"\n    third=\"3\">\n</a>\n"},
        {"new attribute of an element without any", "<a/>",
         [](TTreskel& t) { t.SetValue("/a/@x", "1"); }, "<a x=\"1\"/>"},
        // A changed start tag leaves the content after it as it stands.
        {"attribute of an element holding a comment", "<r>\n  <a k=\"1\"><!--c--></a>\n</r>\n",
         [](TTreskel& t) { t.SetValue("/r/a/@k", "2"); }, "<r>\n  <a k=\"2\"><!--c--></a>\n</r>\n"},
        {"removed attribute of an element holding an instruction",
         "<r>\n  <a k=\"1\"><?pi x?></a>\n</r>\n",
         [](TTreskel& t) { t.SetValue("/r/a/@k", Variant::Null()); },
         "<r>\n  <a><?pi x?></a>\n</r>\n"},
        // New elements: the indentation of the sibling before, the file's line ends.
        {"new element after its siblings", "<a>\n    <b/>\n    <c/>\n</a>\n",
         [](TTreskel& t) { t.SetValue("/a/d", "1"); },
         "<a>\n    <b/>\n    <c/>\n    <d>1</d>\n</a>\n"},
        {"new element in a CR LF file", "<a>\r\n\t<b/>\r\n</a>\r\n",
         [](TTreskel& t) { t.SetValue("/a/c/d", "1"); },
         "<a>\r\n\t<b/>\r\n\t<c>\r\n\t\t<d>1</d>\r\n\t</c>\r\n</a>\r\n"},
        {"first child of an empty element", "<r>\n  <a/>\n  <b>\n    <x/>\n  </b>\n</r>\n",
         [](TTreskel& t) { t.SetValue("/r/a/c", "1"); },
         "<r>\n  <a>\n    <c>1</c>\n  </a>\n  <b>\n    <x/>\n  </b>\n</r>\n"},
        {"new element in compact markup", "<a><b/></a>",
         [](TTreskel& t) { t.SetValue("/a/c", "1"); }, "<a><b/><c>1</c></a>"},
        {"new element beside text", "<a>text</a>", [](TTreskel& t) { t.SetValue("/a/b", "1"); },
         "<a>text<b>1</b></a>"},
        // White space beside an element is layout: a new element in an element that held only
        // white space and comments goes on a line of its own, the end tag back on its line.
        {"new element in white space", "<r>\n  <deps>\n  </deps>\n</r>\n",
         [](TTreskel& t) { t.SetValue("/r/deps/dep", "x"); },
         "<r>\n  <deps>\n    <dep>x</dep>\n  </deps>\n</r>\n"},
        {"new element after a comment on a line of its own",
         "<r>\n  <deps>\n    <!-- none yet -->\n  </deps>\n</r>\n",
         [](TTreskel& t) { t.SetValue("/r/deps/dep", "x"); },
         "<r>\n  <deps>\n    <!-- none yet -->\n    <dep>x</dep>\n  </deps>\n</r>\n"},
        {"new element after a comment on the start tag's line",
         "<r>\r\n\t<d2><!-- none --></d2>\r\n</r>\r\n",
         [](TTreskel& t) { t.SetValue("/r/d2/dep", "x"); },
         "<r>\r\n\t<d2><!-- none -->\r\n\t\t<dep>x</dep>\r\n\t</d2>\r\n</r>\r\n"},
        {"new element after a comment in compact markup", "<r><d><!--c--></d></r>",
         [](TTreskel& t) { t.SetValue("/r/d/dep", "x"); }, "<r><d><!--c--><dep>x</dep></d></r>"},
        {"new element in white space that is preserved",
         "<r>\n  <d xml:space=\"preserve\">\n  </d>\n</r>\n",
         [](TTreskel& t) { t.SetValue("/r/d/dep", "x"); },
         "<r>\n  <d xml:space=\"preserve\">\n  <dep>x</dep></d>\n</r>\n"},
        {"text among elements laid out on lines", "<r>\n  <a>x</a>\n  <b/>\n</r>",
         [](TTreskel& t) { CopyChildNodes(t.FindNode("/r/a"), t.FindNode("/r")); },
         "<r><a>x</a><b/>x</r>"},
        // Erasing: the node and the layout in front of it, nothing else.
        {"erase an element on a line of its own", "<a>\n  <b/>\n\n  <c x='1'/>\n  <d/>\n</a>\n",
         [](TTreskel& t) { t.EraseNode("/a/c"); }, "<a>\n  <b/>\n  <d/>\n</a>\n"},
        {"erase the last element", "<a>\n  <b/>\n  <c/>\n</a>",
         [](TTreskel& t) { t.EraseNode("/a/c"); }, "<a>\n  <b/>\n</a>"},
        {"erase an element in mixed content", "<p>a <b>b</b> c</p>",
         [](TTreskel& t) { t.EraseNode("/p/b"); }, "<p>a  c</p>"},
        {"erase an attribute", "<a x=\"1\"\n   y='2' z=\"3\"/>",
         [](TTreskel& t) { t.SetValue("/a/@y", Variant::Null()); }, "<a x=\"1\" z=\"3\"/>"},
        {"erase a comment", "<a>\n  <!-- c -->\n  <b/>\n</a>\n",
         [](TTreskel& t) { t.EraseNode("/a/#comment"); }, "<a>\n  <b/>\n</a>\n"},
        // What stood after an erased node on its line takes the layout in front of it.
        {"erase an element with a comment after it", "<r>\n  <a/> <!-- about a -->\n  <b/>\n</r>\n",
         [](TTreskel& t) { t.EraseNode("/r/a"); }, "<r>\n  <!-- about a -->\n  <b/>\n</r>\n"},
        {"erase an element between others on a line", "<r>\n  <x/> <a/> <?pi?>\n</r>\n",
         [](TTreskel& t) { t.EraseNode("/r/a"); }, "<r>\n  <x/> <?pi?>\n</r>\n"},
        {"erase elements with one right after them", "<r>\n  <a/>\n  <b/><c/>\n</r>\n",
         [](TTreskel& t) {
             t.EraseNode("/r/a");
             t.EraseNode("/r/b");
         },
         "<r>\n  <c/>\n</r>\n"},
        // Emptying, pasting and assigning keep the element's own start and end tags.
        {"empty an element", "<r>\n  <a x='1'>\n    <b/>\n  </a>\n</r>\n",
         [](TTreskel& t) { t.SetNodeEmpty("/r/a"); }, "<r>\n  <a x='1'></a>\n</r>\n"},
        {"paste onto an element", "<r>\n  <a x='1'>old</a>\n</r>\n",
         [](TTreskel& t) { t.PasteXML("/r/a", "<z y=\"2\"><n>new</n></z>"); },
         "<r>\n  <a x='1' y='2'>\n    <n>new</n>\n  </a>\n</r>\n"},
        {"paste mixed content", "<r><a/></r>",
         [](TTreskel& t) { t.PasteXML("/r/a", "<p>a <b>b</b><!--c--><![CDATA[d]]></p>"); },
         "<r><a>a <b>b</b><!--c--><![CDATA[d]]></a></r>"},
        // Around the root element.
        {"document type and instructions stay",
         "<!DOCTYPE a [\n<!ENTITY e 'x'>\n]>\n<?pi?>\n<a>1</a>\n<!-- end -->",
         [](TTreskel& t) { t.SetValue("/a", "2"); },
         "<!DOCTYPE a [\n<!ENTITY e 'x'>\n]>\n<?pi?>\n<a>2</a>\n<!-- end -->"},
        {"a new declaration stands on a line of its own", "<a/>\n",
         [](TTreskel& t) { t.Document().SetEncoding("UTF-8"); },
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>\n"},
        // Placing nodes: a new node takes the layout of its new siblings, a moved or copied one
        // keeps its text and takes the indentation of where it lands, a renamed element's end
        // tag follows its start tag.
        {"new element before a sibling", kPlaced,
         [](TTreskel& t) { t.InsertElement("/r/c", TTreskelPlace::Before, "n"); },
         "<r>\n  <a x='1'>\n    <b>&#233;</b>\n  </a>\n  <n />\n  <c/>\n  <!-- note -->\n</r>\n"},
        {"new first child", kPlaced,
         [](TTreskel& t) { t.InsertElement("/r/a", TTreskelPlace::Before, "n"); },
         "<r>\n  <n />\n  <a x='1'>\n    <b>&#233;</b>\n  </a>\n  <c/>\n  <!-- note -->\n</r>\n"},
        {"new comment after the last child", kPlaced,
         [](TTreskel& t) { t.InsertComment("/r/#comment", TTreskelPlace::After, " two "); },
         "<r>\n  <a x='1'>\n    <b>&#233;</b>\n  </a>\n  <c/>\n  <!-- note -->\n  <!-- two -->\n"
         "</r>\n"},
        {"new comment before the root element", "<?xml version='1.0'?>\n<r/>\n",
         [](TTreskel& t) { t.InsertComment("/r", TTreskelPlace::Before, "c"); },
         "<?xml version='1.0'?>\n<!--c-->\n<r/>\n"},
        {"renamed element", kPlaced, [](TTreskel& t) { t.RenameNode("/r/a", "alpha"); },
         "<r>\n  <alpha x='1'>\n    <b>&#233;</b>\n  </alpha>\n  <c/>\n  <!-- note -->\n</r>\n"},
        {"renamed element with blanks in its end tag", "<r><a  k = \"v\" >t</a  ></r>",
         [](TTreskel& t) { t.RenameNode("/r/a", "b"); }, "<r><b  k = \"v\" >t</b  ></r>"},
        {"renamed element that closes itself", "<r><c a='1'/></r>",
         [](TTreskel& t) { t.RenameNode("/r/c", "longer"); }, "<r><longer a='1'/></r>"},
        {"renamed attribute", "<r><a  x = '1&amp;2' y=\"3\"/></r>",
         [](TTreskel& t) { t.RenameNode("/r/a/@x", "renamed"); },
         "<r><a  renamed = '1&amp;2' y=\"3\"/></r>"},
        {"renamed attribute, then its value set", "<r><a x='1' y='2'/></r>",
         [](TTreskel& t) {
             t.RenameNode("/r/a/@x", "z");
             t.SetValue("/r/a/@z", "3");
         },
         "<r><a z='3' y='2'/></r>"},
        {"renamed back", "<r><a x='1'>t</a></r>",
         [](TTreskel& t) {
             t.RenameNode("/r/a/@x", "yy");
             t.RenameNode("/r/a", "bb");
             t.RenameNode("/r/bb", "a");
             t.RenameNode("/r/a/@yy", "x");
         },
         "<r><a x='1'>t</a></r>"},
        {"moved up", kPlaced,
         [](TTreskel& t) { t.MoveNode("/r/c", "/r/a", TTreskelPlace::Before); },
         "<r>\n  <c/>\n  <a x='1'>\n    <b>&#233;</b>\n  </a>\n  <!-- note -->\n</r>\n"},
        {"moved down", kPlaced,
         [](TTreskel& t) { t.MoveNode("/r/a", "/r/c", TTreskelPlace::After); },
         "<r>\n  <c/>\n  <a x='1'>\n    <b>&#233;</b>\n  </a>\n  <!-- note -->\n</r>\n"},
        {"moved into a sibling", kPlaced,
         [](TTreskel& t) { t.MoveNode("/r/a", "/r/c", TTreskelPlace::Inside); },
         "<r>\n  <c>\n    <a x='1'>\n      <b>&#233;</b>\n    </a>\n  </c>\n  <!-- note -->\n"
         "</r>\n"},
        {"moved out to the end", kPlaced,
         [](TTreskel& t) { t.MoveNode("/r/a/b", "/r", TTreskelPlace::Inside); },
         "<r>\n  <a x='1'></a>\n  <c/>\n  <!-- note -->\n  <b>&#233;</b>\n</r>\n"},
        {"moved comment before the root element", kPlaced,
         [](TTreskel& t) { t.MoveNode("/r/#comment", "/r", TTreskelPlace::Before); },
         "<!-- note -->\n<r>\n  <a x='1'>\n    <b>&#233;</b>\n  </a>\n  <c/>\n</r>\n"},
        {"moved with a start tag on several lines",
         "<r>\n\t<a\n\t\tx='1'\n\t\ty='2'>\n\t\t<b/>\n\t</a>\n\t<c/>\n</r>\n",
         [](TTreskel& t) { t.MoveNode("/r/a", "/r/c", TTreskelPlace::Inside); },
         "<r>\n\t<c>\n\t\t<a\n\t\t\tx='1'\n\t\t\ty='2'>\n\t\t\t<b/>\n\t\t</a>\n\t</c>\n"
         "</r>\n"},
        {"moved where text keeps its lines",
         "<r>\n  <p>one\n  two</p>\n  <d>\n    <e/>\n  </d>\n</r>\n",
         [](TTreskel& t) { t.MoveNode("/r/p", "/r/d/e", TTreskelPlace::After); },
         "<r>\n  <d>\n    <e/>\n    <p>one\n  two</p>\n  </d>\n</r>\n"},
        {"moved in a CR LF file",
         "<r>\r\n\t<a>\r\n\t\t<b/>\r\n\t</a>\r\n\t<c>\r\n\t\t<d/>\r\n\t</c>\r\n</r>\r\n",
         [](TTreskel& t) { t.MoveNode("/r/a", "/r/c/d", TTreskelPlace::Before); },
         "<r>\r\n\t<c>\r\n\t\t<a>\r\n\t\t\t<b/>\r\n\t\t</a>\r\n\t\t<d/>\r\n\t</c>\r\n</r>\r\n"},
        {"duplicated", kPlaced,
         [](TTreskel& t) { t.CopyNode("/r/a", "/r/a", TTreskelPlace::After); },
         "<r>\n  <a x='1'>\n    <b>&#233;</b>\n  </a>\n  <a x='1'>\n    <b>&#233;</b>\n  </a>\n"
         "  <c/>\n  <!-- note -->\n</r>\n"},
        {"copied into itself", "<r>\n  <a x='1'>\n    <b/>\n  </a>\n</r>\n",
         [](TTreskel& t) { t.CopyNode("/r/a", "/r/a/b", TTreskelPlace::Before); },
         "<r>\n  <a x='1'>\n    <a x=\"1\">\n      <b />\n    </a>\n    <b/>\n  </a>\n</r>\n"},
        {"copied after an edit of its source", kPlaced,
         [](TTreskel& t) {
             t.SetValue("/r/a/b", "x");
             t.CopyNode("/r/a/b", "/r/c", TTreskelPlace::Inside);
         },
         "<r>\n  <a x='1'>\n    <b>x</b>\n  </a>\n  <c>\n    <b>x</b>\n  </c>\n  <!-- note -->\n"
         "</r>\n"},
        {"renamed and moved", kPlaced,
         [](TTreskel& t) {
             t.RenameNode("/r/a", "z");
             t.MoveNode("/r/z", "/r/#comment", TTreskelPlace::After);
         },
         "<r>\n  <c/>\n  <!-- note -->\n  <z x='1'>\n    <b>&#233;</b>\n  </z>\n</r>\n"},
        {"moved down, then up again", kPlaced,
         [](TTreskel& t) {
             t.MoveNode("/r/a", "/r/c", TTreskelPlace::After);
             t.MoveNode("/r/a", "/r/c", TTreskelPlace::Before);
         },
         kPlaced},
        // A value set back to the one it was read with is written as it was read.
        {"text with an entity reference set back",
         "<!DOCTYPE doc [<!ENTITY foo \" test \">]><doc>This is a valid document &foo; !</doc>",
         [](TTreskel& t) {
             t.SetValue("/doc", "x");
             t.SetValue("/doc", "This is a valid document  test  !");
         },
         nullptr},
        {"attribute with a character reference set back", "<a v='caf&#233;'/>",
         [](TTreskel& t) {
             t.SetValue("/a/@v", "x");
             t.SetValue("/a/@v", "caf\xC3\xA9");
         },
         nullptr},
        {"escaped text changed twice, then set back", "<a>&lt;b&gt;</a>",
         [](TTreskel& t) {
             t.SetValue("/a", "1");
             t.SetValue("/a", "2");
             t.SetValue("/a", "<b>");
         },
         nullptr},
        {"text with a line feed reference set back", "<a>one&#10;two</a>",
         [](TTreskel& t) {
             t.SetValue("/a", "x");
             t.SetValue("/a", "one\ntwo");
         },
         nullptr},
        {"CDATA section holding a CR LF set back", "<r>\n<a><![CDATA[1\r\n2]]></a>\n</r>\n",
         [](TTreskel& t) {
             t.SetValue("/r/a", "x");
             t.SetValue("/r/a", "1\n2");
         },
         nullptr},
        {"declaration set back", "<?xml version = '1.0' standalone='no'?>\n<a/>\n",
         [](TTreskel& t) {
             t.Document().SetVersion("1.1");
             t.Document().SetStandalone("yes");
             t.Document().SetVersion("1.0");
             t.Document().SetStandalone("no");
         },
         nullptr},
        {"attribute set back beside a new one", "<a v='caf&#233;' w=\"&#49;\"/>",
         [](TTreskel& t) {
             t.SetValue("/a/@v", "x");
             t.SetValue("/a/@n", "2");
             t.SetValue("/a/@v", "caf\xC3\xA9");
         },
         "<a v='caf&#233;' w=\"&#49;\" n=\"2\"/>"},
        {"text set back in an element that changed otherwise", "<a>&#60;</a>",
         [](TTreskel& t) {
             t.SetValue("/a", "x");
             t.SetValue("/a/@n", "1");
             t.SetValue("/a", "<");
         },
         "<a n=\"1\">&#60;</a>"},
        // An attribute removed and made again is a new one, written from its value.
        {"attribute removed, then made again with its value", "<a v='caf&#233;'/>",
         [](TTreskel& t) {
             t.SetValue("/a/@v", Variant::Null());
             t.SetValue("/a/@v", "caf\xC3\xA9");
         },
         "<a v=\"caf\xC3\xA9\"/>"},
        // New nodes among nodes that share a line take that line's indentation, asked for in
        // the order the nodes stand in and back again.
        {"new nodes deep in a document of one line", "<r><a><b><c/></b></a><e/></r>",
         [](TTreskel& t) {
             t.SetValue("/r/a/b/c/d", "1");
             t.SetValue("/r/e/f", "2");
         },
         "<r><a><b><c><d>1</d></c></b></a><e><f>2</f></e></r>"},
        {"new nodes beside nodes that share a line", "<r>\n    <a><b/></a>  <c/>\n  <d/>\n</r>\n",
         [](TTreskel& t) {
             t.SetValue("/r/d/z", "3");
             t.SetValue("/r/a/b/x", "1");
             t.SetValue("/r/c/y", "2");
         },
         "<r>\n    <a><b>\n        <x>1</x>\n    </b></a>  <c>\n        <y>2</y>\n    </c>\n  <d>\n"
         "      <z>3</z>\n  </d>\n</r>\n"},
        // A value written into an element of several pieces leaves one: setting the joined
        // text back keeps that one piece.
        {"text and CDATA set back", "<a>&lt;<![CDATA[>]]></a>",
         [](TTreskel& t) {
             t.SetValue("/a", "x");
             t.SetValue("/a", "<>");
         },
         "<a><![CDATA[<>]]></a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTreskel treskel;
        treskel.SetRaiseErrors(true);
        treskel.LoadFromXML(c.text);
        treskel.BeginEditStep();
        c.edit(treskel);
        std::unique_ptr<XmlEditStep> step = treskel.EndEditStep();
        const char* const saved = c.saved ? c.saved : c.text;
        EXPECT_EQ(treskel.Document().SaveToXML(), saved);
        if (!c.saved) {
            EXPECT_TRUE(treskel.FindNode("/").Untouched());
        }
        // What the save wrote reads back as the same document.
        TTreskel reloaded;
        reloaded.LoadFromXML(saved);
        // Undoing the edit gives back the bytes that were read, and leaves no marks.
        ASSERT_TRUE(step);
        treskel.Undo(*step);
        EXPECT_EQ(treskel.Document().SaveToXML(), c.text);
        EXPECT_TRUE(treskel.FindNode("/").Untouched());
    }
}

// A moved node, and what stands in it, takes the indentation of its new place: it is no longer
// written as it was read, and its text is what the save writes. What stays is untouched.
TEST(Lossless, AMovedNodeIsNoLongerUntouched) {
    TTreskel treskel;
    treskel.SetRaiseErrors(true);
    treskel.LoadFromXML(kPlaced);
    treskel.BeginEditStep();
    // The target <c/> is empty and one level down, so a goes from two blanks to four and b inside
    // it from four to six. Paths to both run through /r/c from here on.
    treskel.MoveNode("/r/a", "/r/c", TTreskelPlace::Inside);
    std::unique_ptr<XmlEditStep> step = treskel.EndEditStep();
    EXPECT_FALSE(treskel.FindNode("/r/c/a").Untouched());
    EXPECT_FALSE(treskel.FindNode("/r/c/a/b").Untouched());
    // The comment stands after both the old and the new place of a. Its position in the saved text
    // shifts, but that alone does not make it touched.
    EXPECT_TRUE(treskel.FindNode("/r/#comment").Untouched());
    // Looks for the node's text inside the whole save, so that both have to agree on the new
    // indentation of the inner lines. The text is printed if it is not found.
    EXPECT_NE(treskel.Document().SaveToXML().find(treskel.GetNodeXML("/r/c/a")), std::string::npos)
        << treskel.GetNodeXML("/r/c/a");
    treskel.Undo(*step);
    EXPECT_TRUE(treskel.FindNode("/r/a").Untouched());
}

// Setting an equal value must not count as a change. Values are compared as they read, not as they
// are spelled: the bytes C3 A9 equal the &#233; in the text.
TEST(Lossless, WritingWhatIsThereChangesNothing) {
    const std::string text = "<a x='1'>\n  <b>&#233;</b>\n  <c/>\n</a>";
    TTreskel treskel;
    treskel.LoadFromXML(text);
    // Taken after loading, so that the comparison covers the two writes below and nothing else.
    const std::uint64_t count = treskel.Document().ChangeCount();
    treskel.SetValue("/a/@x", "1");
    treskel.SetValue("/a/b", "\xC3\xA9");
    EXPECT_EQ(treskel.Document().ChangeCount(), count);
    EXPECT_TRUE(treskel.FindNode("/a").Untouched());
    EXPECT_EQ(treskel.Document().SaveToXML(), text);
    // A change and its reversal write the same bytes too.
    treskel.SetValue("/a/@x", "2");
    // After a real change to "2" the old value is matched again, and the attribute goes out with
    // the single quotes it was read with.
    treskel.SetValue("/a/@x", "1");
    EXPECT_EQ(treskel.Document().SaveToXML(), text);
}

// Long runs copied from the text, each between two edits, go out with the edits in order: more
// runs than one write takes, the byte-order mark first.
TEST(Lossless, ALargeDocumentEditedAllOverIsWrittenInOrder) {
    // Makes both the input and the expected result, so the two differ in the edited values alone.
    // With edited set, the elements with odd i get the value e: number 3 becomes i="e" while
    // number 4 keeps i="4".
    auto text = [](bool edited) {
        std::string made = "\xEF\xBB\xBF<r>";
        for (int i = 0; i < 1200; ++i) {
            made +=
                "\n  <c i=\"" + (edited && i % 2 ? std::string("e") : std::to_string(i)) + "\">";
            // Six million letters in all, in runs of 5000. The letter changes from one element to
            // the next and repeats after 26, so neighbouring runs written in the wrong order would
            // not compare equal.
            made += std::string(5000, static_cast<char>('a' + i % 26)) + "</c>";
        }
        return made + "\n</r>\n";
    };
    test::TempDir dir;
    test::WriteFile(dir.File("big.xml"), text(false));
    TTreskel treskel;
    treskel.SetRaiseErrors(true);
    treskel.LoadFromFile(dir.File("big.xml"));
    // The index in the path counts from 0: c[1] has to be the element made with i="1", the first
    // one that text(true) marks as edited. Start and step must match the odd test in that lambda.
    for (int i = 1; i < 1200; i += 2)
        treskel.SetValue("/r/c[" + std::to_string(i) + "]/@i", "e");
    // Saves over the file it was loaded from, so the result has to be complete without what stood
    // there before.
    treskel.SaveToFile(dir.File("big.xml"));
    // Compared with == inside EXPECT_TRUE, so a failure reports false instead of printing two
    // texts of several million bytes.
    EXPECT_TRUE(test::ReadFile(dir.File("big.xml")) == text(true));
    // The three bytes cut off are the byte-order mark. A document loaded from a file gives its
    // text without the mark here, while the file just saved starts with it.
    EXPECT_TRUE(treskel.Document().SaveToXML() == text(true).substr(3));
}

TEST(Lossless, NodeXmlIsWhatASaveWrites) {
    TTreskel treskel;
    treskel.LoadFromXML("<r>\n    <a  x = '1' >\n        <b/>\n    </a>\n</r>\n");
    // The text runs from the start tag to the end tag. The four blanks before <a are not part of
    // it, but the inner lines keep their full indentation from the file, so they are not shifted
    // to the left.
    EXPECT_EQ(treskel.GetNodeXML("/r/a"), "<a  x = '1' >\n        <b/>\n    </a>");
    // An attribute comes with its own quotes and the blanks around its equals sign, without the
    // two blanks that separate it from the tag name.
    EXPECT_EQ(treskel.GetNodeXML("/r/a/@x"), "x = '1'");
    // Neither c nor d exists, so both are made, and a now mixes lines that were read with new
    // ones.
    treskel.SetValue("/r/a/c/d", "1");
    const std::string saved = treskel.Document().SaveToXML();
    // Checked for the changed element and then for the new one inside it: for both, the node's
    // text must occur in the save as it is, indentation of the inner lines included.
    EXPECT_NE(saved.find(treskel.GetNodeXML("/r/a")), std::string::npos) << saved;
    EXPECT_NE(saved.find(treskel.GetNodeXML("/r/a/c")), std::string::npos) << saved;
}

// Where nodes were read: lines end at LF (CR LF counts once), columns count characters.
TEST(Lossless, NodesTellWhereTheyStandInTheFile) {
    TTreskel treskel;
    // The names and the comment hold characters of two bytes in UTF-8, and so tell columns in
    // characters from columns in bytes. In the sixth line <ü/> takes columns 3 to 6, which puts b
    // at 7 and the instruction at 11; counted in bytes each would be one further.
    treskel.LoadFromXML("<?xml version=\"1.0\"?>\r\n"
                        "<!-- über -->\r\n"
                        "<r>\r\n"
                        "\t<a x=\"1\"\r\n"
                        "\t   yé=\"2\">text</a>\r\n"
                        "  <ü/><b/><?pi data?>\r\n"
                        "</r>");
    struct Case {
        const char* path;
        std::size_t line;
        std::size_t column;
        // The white space before the node if the node is the first thing on its line, else empty:
        // ü has the two blanks, while b on the same line has none. A tab counts as one column, so
        // yé after a tab and three blanks is at column 5.
        const char* indentation;
    };
    // Asked out of order, as a user jumps about: each place is counted right.
    const Case cases[] = {
        {"/r/b", 6, 7, ""},          {"/r", 3, 1, ""},     {"/r/a/@x", 4, 5, ""},
        {"/r/a/@yé", 5, 5, "\t   "}, {"/r/a", 4, 2, "\t"}, {"/r/ü", 6, 3, "  "},
        {"/xml", 1, 1, ""},          {"/r/pi", 6, 11, ""},
    };
    XmlDocument& document = treskel.Document();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path);
        const auto place = document.PlaceInSource(treskel.FindNode(row.path));
        // Nothing is read from the place until it is known to exist, as a node without one gives
        // an empty result.
        ASSERT_TRUE(place);
        EXPECT_EQ(place->line, row.line);
        EXPECT_EQ(place->column, row.column);
        EXPECT_EQ(place->indentation, row.indentation);
    }
    // The XML declaration counts as child 0 of the document node, which makes the comment on the
    // second line child 1.
    const auto comment = document.PlaceInSource(document.DocumentNode().ChildAt(1));
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->line, 2u);
    // The text starts right after the start tag, which ends on the fifth line: the tag's closing
    // bracket is at column 11, the first letter at 12.
    const auto text = document.PlaceInSource(treskel.FindNode("/r/a").FirstChild());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->column, 12u);

    // What the file does not hold has no place; what it holds keeps its own after edits.
    treskel.SetValue("/r/new", Variant("n"));
    treskel.SetValue("/r/a/@z", Variant("3"));
    // Replaces the text whose place was checked above. Together with the two additions before it,
    // this changes lines in front of b, which must still report column 7 of the text as it was
    // read.
    treskel.SetValue("/r/a", Variant("changed"));
    EXPECT_FALSE(document.PlaceInSource(treskel.FindNode("/r/new")));
    EXPECT_FALSE(document.PlaceInSource(treskel.FindNode("/r/a/@z")));
    // The document node stands for the whole and has no place even when the document was loaded.
    // The next check asks the same of a node that belongs to no document.
    EXPECT_FALSE(document.PlaceInSource(document.DocumentNode()));
    EXPECT_FALSE(document.PlaceInSource(XmlNode()));
    EXPECT_EQ(document.PlaceInSource(treskel.FindNode("/r/b"))->column, 7u);
    // The document asked and the one that owns the node are two different ones, both without any
    // loaded text; the answer is an empty place. Both temporaries live until the end of the
    // statement, so the node's owner still exists during the call.
    EXPECT_FALSE(XmlDocument().PlaceInSource(XmlDocument().DocumentNode()));
}

// The order of the calls matters, as the later paths have no leading slash and start where an
// earlier one left off. The double slash marks that point: after /Family//Father it is Family, so
// My lands there, and after My//@Name it is My, so Wife lands inside My and not beside it.
TEST(Lossless, DocumentsBuiltFromNothingAreIndentedWithTabs) {
    TTreskel treskel;
    treskel.SetValue("/Family//Father", "Orvald");
    treskel.SetValue("My//@Name", "Mouse");
    treskel.SetValue("Wife", "Cat");
    // With no text read there is no layout to follow: each level gets one more tab, lines end in
    // LF, and a declaration is written although none was set. A loaded document without a
    // declaration does not gain one in this way.
    EXPECT_EQ(treskel.Document().SaveToXML(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<Family>\n"
              "\t<Father>Orvald</Father>\n"
              "\t<My Name=\"Mouse\">\n"
              "\t\t<Wife>Cat</Wife>\n"
              "\t</My>\n"
              "</Family>\n");
}

} // namespace
} // namespace treskel
