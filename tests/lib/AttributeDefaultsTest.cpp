// SPDX-License-Identifier: MIT
// Attribute defaults that the internal subset declares: paths read them where the element does
// not write them, predicates see them, a write makes one written, and nothing else shows them.

#include <treskel/Treskel.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace treskel {
namespace {

// img declares a plain default, a #FIXED one, two without a default and one with references;
// p:img one of its own; late and the one of plain come after an external parameter entity, which is
// never read and may have declared them first; plain declares nothing.
const std::string kText =
    "<!DOCTYPE r [<!ENTITY e 'one two'>"
    "<!ATTLIST img alt CDATA 'none' size CDATA #FIXED 'big' req CDATA #REQUIRED"
    " opt CDATA #IMPLIED ref CDATA '&e;&#x41;&lt;'>"
    "<!ATTLIST img alt CDATA 'second'><!ATTLIST p:img alt CDATA 'prefixed'>"
    "<!ENTITY % pe SYSTEM 'pe.dtd'>%pe;<!ATTLIST img late CDATA 'late'><!ATTLIST plain alt CDATA "
    "'late'>]>\n"
    "<r xmlns:p='urn:p'><img/><img alt='x'/><p:img/><plain/></r>\n";

// kText with one piece replaced.
std::string Replaced(const std::string& piece, const std::string& by) {
    std::string text = kText;
    text.replace(text.find(piece), piece.size(), by);
    return text;
}

struct Read {
    std::string path;
    std::optional<std::string> value; // nullopt: the path does not resolve
};

TEST(AttributeDefaults, ReadWhereTheElementDoesNotWriteThem) {
    TTreskel treskel;
    treskel.LoadFromXML(kText);
    treskel.SetRaiseErrors(true);
    const std::vector<Read> reads = {
        {"/r/img[0]/@alt", "none"},
        {"/r/img[1]/@alt", "x"},
        {"/r/img[1]/@size", "big"}, // #FIXED reads alike
        {"/r/img/@ref", "one twoA<"},
        {"/r/p:img/@alt", "prefixed"},
        {"/r/img/@req", std::nullopt},
        {"/r/img/@opt", std::nullopt},
        {"/r/img/@late", std::nullopt},
        {"/r/plain/@alt", std::nullopt},
        {"/r/@alt", std::nullopt},
        // Predicates see them; an index after a predicate counts them too.
        {"/r/img[@alt='none']/@alt", "none"},
        {"/r/img[@size='big'][1]/@alt", "x"},
        {"/r/img[@alt='none'][1]/@alt", std::nullopt},
        {"/r/img[@alt='second']/@alt", std::nullopt},
        {"/r/p:img[@alt='prefixed']/../img[1]/@alt", "x"},
    };
    for (const Read& read : reads) {
        SCOPED_TRACE(read.path);
        EXPECT_EQ(treskel.NodeExists(read.path), read.value.has_value());
        if (read.value)
            EXPECT_EQ(treskel.GetValueStr(read.path), *read.value);
        else
            EXPECT_THROW(treskel.GetValue(read.path), LookupError);
    }
    EXPECT_EQ(treskel.GetNodePath(treskel.FindNode("/r/img[@alt='none']")), "/r/img");

    std::vector<std::string> every;
    for (const XmlNode& node : treskel.SelectNodes("/r/img/@alt"))
        every.push_back(node.Text());
    EXPECT_EQ(every, (std::vector<std::string>{"none", "x"}));

    const XmlNode declared = treskel.FindNode("/r/img/@alt");
    EXPECT_TRUE(declared.IsDefault());
    EXPECT_FALSE(treskel.FindNode("/r/img[1]/@alt").IsDefault());
    EXPECT_EQ(declared.Xml(), "alt=\"none\"");
    EXPECT_FALSE(declared.NextAttribute());
    EXPECT_FALSE(declared.PreviousAttribute());
    EXPECT_EQ(treskel.Document().SaveToXML(), kText); // reading wrote nothing
}

// Node lists, and the attributes an element lists, show only what the document writes.
TEST(AttributeDefaults, AreNotListed) {
    TTreskel treskel;
    treskel.LoadFromXML(kText);
    EXPECT_TRUE(treskel.GetNodeList("/r/img[0]")->IsEmpty());
    TTreskelNodeList* written = treskel.GetNodeList("/r/img[1]");
    ASSERT_EQ(written->Count(), 1);
    EXPECT_EQ(written->Strings(0), "@alt");
    EXPECT_FALSE(treskel.HasAttributes("/r/img[0]"));
    const XmlNode img = treskel.FindNode("/r/img");
    EXPECT_FALSE(img.FirstAttribute());
    EXPECT_FALSE(img.AttributeNamed("alt"));
    EXPECT_TRUE(img.AttributeOrDefault("alt"));
}

struct Write {
    std::string name;
    std::function<void(TTreskel&)> edit;
    std::string saved;
};

// A write makes the default written where the element's start tag ends, with or without
// creation, and an undo takes it back to the default; nothing else of the text changes.
TEST(AttributeDefaults, AreWrittenOnlyOnceSet) {
    const std::vector<Write> writes = {
        {"set without creating",
         [](TTreskel& t) {
             t.SetCreateMissing(false);
             t.SetValue("/r/img[0]/@alt", Variant("y"));
         },
         Replaced("<img/>", "<img alt=\"y\"/>")},
        {"set", [](TTreskel& t) { t.SetValue("/r/img/@size", Variant("small")); },
         Replaced("<img/>", "<img size=\"small\"/>")},
        {"set to the default itself",
         [](TTreskel& t) { t.SetValue("/r/img/@alt", Variant("none")); },
         Replaced("<img/>", "<img alt=\"none\"/>")},
        {"set through a predicate on it",
         [](TTreskel& t) { t.SetValue("/r/img[@alt='none']/@ref", Variant("a<b")); },
         Replaced("<img/>", "<img ref=\"a&lt;b\"/>")},
        {"set after the attributes written",
         [](TTreskel& t) {
             t.SetCreateMissing(false);
             t.SetValue("/r/img[1]/@size", Variant("small"));
         },
         Replaced("<img alt='x'/>", "<img alt='x' size='small'/>")},
        {"emptied", [](TTreskel& t) { t.SetNodeEmpty("/r/p:img/@alt"); },
         Replaced("<p:img/>", "<p:img alt=\"\"/>")},
        {"set through the node",
         [](TTreskel& t) {
             XmlNode node = t.FindNode("/r/img/@alt");
             node.SetValue(Variant("y"));
             EXPECT_FALSE(node.IsDefault());
             EXPECT_EQ(node.Text(), "y");
         },
         Replaced("<img/>", "<img alt=\"y\"/>")},
        // Removing one leaves it as removing a missing attribute leaves that: nothing changes.
        {"removed", [](TTreskel& t) { t.SetValue("/r/img/@alt", Variant::Null()); }, kText},
        {"removed without creating",
         [](TTreskel& t) {
             t.SetCreateMissing(false);
             t.SetValue("/r/img/@alt", Variant::Null());
         },
         kText},
        {"erased", [](TTreskel& t) { t.EraseNode("/r/img/@alt"); }, kText},
        {"removed through the node", [](TTreskel& t) { t.FindNode("/r/img/@alt").Remove(); },
         kText},
    };
    for (const Write& write : writes) {
        SCOPED_TRACE(write.name);
        TTreskel treskel;
        treskel.LoadFromXML(kText);
        treskel.SetRaiseErrors(true);
        const std::uint64_t before = treskel.Document().ChangeCount();
        treskel.BeginEditStep();
        write.edit(treskel);
        std::unique_ptr<XmlEditStep> step = treskel.EndEditStep();
        EXPECT_EQ(treskel.Document().SaveToXML(), write.saved);
        if (write.saved == kText) {
            EXPECT_EQ(treskel.Document().ChangeCount(), before);
            EXPECT_EQ(treskel.GetValueStr("/r/img/@alt"), "none");
            continue;
        }
        ASSERT_TRUE(step);
        treskel.Undo(*step);
        EXPECT_EQ(treskel.Document().SaveToXML(), kText);
        EXPECT_EQ(treskel.GetValueStr("/r/img/@alt"), "none");
        EXPECT_EQ(treskel.GetValueStr("/r/img/@size"), "big");
        treskel.Redo(*step);
        EXPECT_EQ(treskel.Document().SaveToXML(), write.saved);
    }
}

// The defaults hold while the document type that declares them stands in the document.
TEST(AttributeDefaults, GoWithTheirDocumentType) {
    TTreskel treskel;
    treskel.LoadFromXML(kText);
    treskel.BeginEditStep();
    treskel.EraseNode("/#doctype");
    std::unique_ptr<XmlEditStep> erased = treskel.EndEditStep();
    EXPECT_FALSE(treskel.NodeExists("/r/img/@alt"));
    EXPECT_FALSE(treskel.NodeExists("/r/img[@alt='none']"));
    ASSERT_TRUE(erased);
    treskel.Undo(*erased);
    EXPECT_EQ(treskel.GetValueStr("/r/img/@alt"), "none");

    // Emptied and built again, the document has no document type.
    treskel.SetNodeEmpty("/");
    treskel.SetValue("/r/img/@size", Variant("small"));
    EXPECT_FALSE(treskel.NodeExists("/r/img/@alt"));

    // A document pasted whole brings its own.
    treskel.PasteXML("/", "<!DOCTYPE a [<!ATTLIST b c CDATA 'd'>]><a><b/></a>");
    EXPECT_EQ(treskel.GetValueStr("/a/b/@c"), "d");
}

} // namespace
} // namespace treskel
