// SPDX-License-Identifier: MIT
// The internal subset of a document type: each markup declaration is read by XML's grammar for
// it, what is broken is refused with its place and reason, and what is sound loads and is
// written back byte for byte. One table for each kind of declaration.

#include "TestSupport.h"
#include "parse/XmlScan.h"
#include <treskel/Treskel.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace treskel {
namespace {

// One document and what loading it must give. The tables list the texts that load first and those
// that are refused after them.
struct Case {
    std::string text;
    std::string error; // a part of the message; empty: the document loads
};

// A document whose internal subset holds declarations; they start at column 14 of line 1.
std::string Subset(const std::string& declarations) {
    // The opening takes 13 characters, which is where the expected columns come from. In an
    // element declaration for "a", the keyword and its space take columns 14 to 23, the name
    // stands at 24 and what follows it at 25. A declaration left open inside this wrapper meets
    // the closing bracket, not the end of the text.
    return "<!DOCTYPE a [" + declarations + "]><a/>";
}

// Runs a table with a new object for each row, so a refused text cannot influence the next one.
// LoadFromXML raises whatever the error switch says, so the switch is not set here.
void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TTreskel treskel;
        try {
            treskel.LoadFromXML(c.text);
            // Reached only when the text loaded, so a row that names an error fails here.
            EXPECT_EQ(c.error, "") << "loaded";
            // Saving must give back the source exactly, including odd spacing, quotes and line
            // breaks inside the declarations.
            EXPECT_EQ(treskel.Document().SaveToXML(), c.text);
        } catch (const Exception& error) {
            // This check is needed beside the next one: searching for an empty string always
            // succeeds, so a row that should load would otherwise pass even when it was refused.
            EXPECT_NE(c.error, "") << error.what();
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
}

// Covers the four forms of content: EMPTY, ANY, mixed content and groups of names. White space may
// stand inside the parentheses around names and separators, but not between a name or a closing
// parenthesis and its "?", "*" or "+".
TEST(DocumentType, ElementDeclarations) {
    // The column is that of the character that breaks the rule. In (b,c|d) the parenthesis stands
    // at 26, so the "|" that clashes with the earlier comma is at 30. ((b|c),d|e) fails as well,
    // since a group keeps its own separator and the inner one does not count for the outer. A
    // declaration that runs to the end of the whole text is reported at its start, column 14,
    // while one that meets the bracket closing the subset is reported at that bracket.
    Check({
        {Subset("<!ELEMENT a EMPTY><!ELEMENT b ANY >"), ""},
        {Subset("<!ELEMENT a (#PCDATA)><!ELEMENT b ( #PCDATA )*>"), ""},
        {Subset("<!ELEMENT a (#PCDATA|b|c:d)*><!ELEMENT e ( #PCDATA | b )* >"), ""},
        {Subset("<!ELEMENT a (b)><!ELEMENT c (d?,(e|f)+,g*)*><!ELEMENT h ((i|j),(k,l)?)+ >"), ""},
        {Subset("<!ELEMENT\ta\r\n(\nb\n|\tc\n)?\n>"), ""},
        {Subset("<!ELEMENT a.b-c_d (x.y|_z)><!ELEMENT \xC3\xA9 (\xC3\xA9l\xC3\xA9ment\xC2\xB7x)>"),
         ""},
        // Validity, not well-formedness: a second declaration, a name twice in mixed content.
        {Subset("<!ELEMENT a ANY><!ELEMENT a EMPTY><!ELEMENT b (#PCDATA|c|c)*>"), ""},

        {Subset("<!ELEMENTa ANY>"), "white space is missing after <!ELEMENT at line 1, column 23"},
        {Subset("<!ELEMENT a>"),
         "white space is missing after the element type at line 1, column 25"},
        {Subset("<!ELEMENT a(b)>"),
         "white space is missing after the element type at line 1, column 25"},
        {Subset("<!ELEMENT 1a ANY>"),
         "the element type does not start with a valid name at line 1, column 24"},
        {Subset("<!ELEMENT a empty>"),
         "EMPTY, ANY or a model in parentheses, not \"empty\" at line 1, column 26"},
        {Subset("<!ELEMENT a EMPTY(b)>"),
         "expected \">\" to end the element declaration at line 1, column 31"},
        {Subset("<!ELEMENT a ANY"),
         "expected \">\" to end the element declaration at line 1, column 29"},
        {"<!DOCTYPE a [<!ELEMENT a (b",
         "the element declaration is not closed at line 1, column 14"},
        {Subset("<!ELEMENT a ()>"),
         "expected a name or \"(\" in the content model at line 1, column 27"},
        {Subset("<!ELEMENT a (b|)>"),
         "expected a name or \"(\" in the content model at line 1, column 29"},
        {Subset("<!ELEMENT a (b,,c)>"),
         "expected a name or \"(\" in the content model at line 1, column 29"},
        {Subset("<!ELEMENT a (b c)>"),
         "expected \",\", \"|\" or \")\" in the content model at line 1, column 29"},
        {Subset("<!ELEMENT a (b *)>"),
         "expected \",\", \"|\" or \")\" in the content model at line 1, column 29"},
        {Subset("<!ELEMENT a (b,c|d)>"), "cannot mix \",\" and \"|\" (it can hold a group in "
                                         "parentheses that uses the other) at line 1, column 30"},
        {Subset("<!ELEMENT a ((b|c),d|e)>"), "cannot mix \",\" and \"|\""},
        {Subset("<!ELEMENT a ((b)>"),
         "expected \",\", \"|\" or \")\" in the content model at line 1, column 30"},
        {Subset("<!ELEMENT a (b))>"),
         "expected \">\" to end the element declaration at line 1, column 29"},
        {Subset("<!ELEMENT a (b) *>"),
         "expected \">\" to end the element declaration at line 1, column 30"},
        {Subset("<!ELEMENT a (b)?*>"),
         "expected \">\" to end the element declaration at line 1, column 30"},
        {Subset("<!ELEMENT a (b\xC3\x97"
                "c)>"),
         "goes on with a character XML does not allow in names at line 1, column 28"},
        {Subset("<!ELEMENT a (b|#PCDATA)*>"), "#PCDATA stands only first in the outermost group, "
                                              "for mixed content at line 1, column 29"},
        {Subset("<!ELEMENT a ((#PCDATA))>"), "#PCDATA stands only first in the outermost group"},
        {Subset("<!ELEMENT a (#pcdata)>"), "does not start with a valid name at line 1, column 27"},
        {Subset("<!ELEMENT a (#PCDATA|b)>"),
         "mixed content that names elements must end with \")*\" at line 1, column 37"},
        {Subset("<!ELEMENT a (#PCDATA|b) *>"),
         "mixed content that names elements must end with \")*\""},
        {Subset("<!ELEMENT a (#PCDATA)+>"),
         "only \"*\" may follow mixed content at line 1, column 35"},
        {Subset("<!ELEMENT a (#PCDATA|#PCDATA)*>"),
         "#PCDATA stands once in mixed content, first at line 1, column 35"},
        {Subset("<!ELEMENT a (#PCDATA,b)*>"),
         "expected \"|\" or \")\" in mixed content at line 1, column 34"},
        {Subset("<!ELEMENT a (#PCDATA|b*)*>"),
         "expected \"|\" or \")\" in mixed content at line 1, column 36"},
        {Subset("<!ELEMENT a (#PCDATA|(b))*>"),
         "does not start with a valid name at line 1, column 35"},
        {Subset("<!ELEMENT a %model;>"), "a parameter-entity reference cannot stand inside a "
                                         "declaration of the internal subset at line 1, column 26"},
        {Subset("<!ELEMENT a (b|%c;)>"),
         "a parameter-entity reference cannot stand inside a declaration"},
    });
}

// Deeply nested groups are read without recursion.
TEST(DocumentType, DeeplyNestedContentModelsLoad) {
    // A reader that called itself for each group would need this many stack frames at once and
    // could run out of stack, so the depth is far beyond what a real model has.
    constexpr int kDepth = 100000;
    TTreskel treskel;
    treskel.LoadFromXML(
        Subset("<!ELEMENT a " + std::string(kDepth, '(') + "b" + std::string(kDepth, ')') + ">"));
    // One closing parenthesis fewer must be refused, which shows that the reader keeps count of
    // the open groups at this depth and does not just skip over them.
    EXPECT_THROW(treskel.LoadFromXML(Subset("<!ELEMENT a " + std::string(kDepth, '(') + "b" +
                                            std::string(kDepth - 1, ')') + ">")),
                 Exception);
}

// An attribute list is a run of definitions, possibly none, each made of a name, a type and a
// default with white space required between them. What follows a finished default is read as the
// next attribute's name, so a stray second value is reported as a bad name.
TEST(DocumentType, AttributeListDeclarations) {
    // The values of an enumeration are name tokens and may start with a digit or a hyphen, so ( 1
    // | 2.5 | -x ) loads, while notations must be full names and NOTATION (1) is refused. A
    // percent sign inside a quoted default is plain text, though outside the quotes it is refused
    // as a parameter-entity reference. After #REQUIRED at columns 34 to 42 and a space, a quoted
    // value at 44 is taken for an attribute name and refused there.
    Check({
        {Subset("<!ATTLIST a><!ATTLIST b >"), ""},
        {Subset("<!ATTLIST a x CDATA #IMPLIED y ID #REQUIRED z IDREF #IMPLIED>"), ""},
        {Subset("<!ATTLIST a t IDREFS #IMPLIED u ENTITY #IMPLIED v ENTITIES #IMPLIED "
                "w NMTOKEN #IMPLIED x NMTOKENS #IMPLIED>"),
         ""},
        {Subset("<!ATTLIST a x (b|c) 'b' y ( 1 | 2.5 | -x | \xC2\xB7"
                "a ) #IMPLIED>"),
         ""},
        {Subset("<!ATTLIST a x NOTATION (n|m) #IMPLIED y NOTATION ( n ) 'n'>"), ""},
        {Subset("<!ATTLIST a x CDATA #FIXED 'v' y CDATA \"'\" z CDATA '\"%p;'>"), ""},
        {Subset("<!ATTLIST a\n  x CDATA #IMPLIED\r\n  y CDATA\t'v'\n>"), ""},
        // Validity, not well-formedness: types and values that do not agree, a token twice.
        {Subset("<!ATTLIST a x ID 'v' y ID #IMPLIED z NMTOKEN 'a b' e (t|t) #IMPLIED>"), ""},

        {Subset("<!ATTLIST%atts;>"), "a parameter-entity reference cannot stand inside a "
                                     "declaration of the internal subset at line 1, column 23"},
        {Subset("<!ATTLIST 1a x CDATA #IMPLIED>"),
         "the element type does not start with a valid name at line 1, column 24"},
        {Subset("<!ATTLIST a 1x CDATA #IMPLIED>"),
         "the attribute name does not start with a valid name at line 1, column 26"},
        {Subset("<!ATTLIST a x CDATA>"),
         "white space is missing after the attribute type at line 1, column 33"},
        {Subset("<!ATTLIST a x CDATA'v'>"),
         "white space is missing after the attribute type at line 1, column 33"},
        {Subset("<!ATTLIST a x( a ) #IMPLIED>"),
         "white space is missing after the attribute name at line 1, column 27"},
        {Subset("<!ATTLIST a x (a)#IMPLIED>"),
         "white space is missing after the attribute type at line 1, column 31"},
        {Subset("<!ATTLIST a x CDATA 'v'y CDATA #IMPLIED>"),
         "expected \">\" to end the attribute-list declaration, or white space before the next "
         "attribute at line 1, column 37"},
        {Subset("<!ATTLIST a x CDATA #IMPLIED y>"),
         "white space is missing after the attribute name at line 1, column 44"},
        {Subset("<!ATTLIST a x cdata #IMPLIED>"),
         "the attribute type \"cdata\" is none of CDATA, ID, IDREF, IDREFS, ENTITY, ENTITIES, "
         "NMTOKEN, NMTOKENS, NOTATION and an enumeration in parentheses at line 1, column 28"},
        {Subset("<!ATTLIST a x IDREFSX #IMPLIED>"), "the attribute type \"IDREFSX\" is none of"},
        {Subset("<!ATTLIST a x #IMPLIED>"), "expected an attribute type at line 1, column 28"},
        {Subset("<!ATTLIST a x (a b) #IMPLIED>"),
         "expected \"|\" or \")\" in the enumeration at line 1, column 31"},
        {Subset("<!ATTLIST a x () #IMPLIED>"),
         "a value of the enumeration is not a name token at line 1, column 29"},
        {Subset("<!ATTLIST a x (a|) #IMPLIED>"),
         "a value of the enumeration is not a name token at line 1, column 31"},
        {Subset("<!ATTLIST a x (a,b) #IMPLIED>"),
         "expected \"|\" or \")\" in the enumeration at line 1, column 30"},
        {Subset("<!ATTLIST a x (a|b)* #IMPLIED>"),
         "white space is missing after the attribute type at line 1, column 33"},
        {Subset("<!ATTLIST a x NOTATION(n) #IMPLIED>"),
         "white space is missing after NOTATION at line 1, column 36"},
        {Subset("<!ATTLIST a x NOTATION n #IMPLIED>"),
         "expected \"(\" after NOTATION at line 1, column 37"},
        {Subset("<!ATTLIST a x NOTATION (1) #IMPLIED>"),
         "a notation of the attribute type does not start with a valid name at line 1, column 38"},
        {Subset("<!ATTLIST a x NOTATION (n m) #IMPLIED>"),
         "expected \"|\" or \")\" in the enumeration at line 1, column 40"},
        {Subset("<!ATTLIST a x CDATA #DEFAULT>"),
         "the default \"#DEFAULT\" is none of #REQUIRED, #IMPLIED and #FIXED at line 1, column 34"},
        {Subset("<!ATTLIST a x CDATA #FIXED>"),
         "white space is missing after #FIXED at line 1, column 40"},
        {Subset("<!ATTLIST a x CDATA #FIXED'v'>"),
         "white space is missing after #FIXED at line 1, column 40"},
        {Subset("<!ATTLIST a x CDATA #REQUIRED 'v'>"),
         "the attribute name does not start with a valid name at line 1, column 44"},
        {Subset("<!ATTLIST a x CDATA v>"),
         "expected a quoted default value, #REQUIRED, #IMPLIED or #FIXED at line 1, column 34"},
        {Subset("<!ATTLIST a x CDATA 'a' 'b'>"),
         "the attribute name does not start with a valid name at line 1, column 38"},
        {Subset("<!ATTLIST a %atts;>"), "a parameter-entity reference cannot stand inside a "
                                        "declaration of the internal subset at line 1, column 26"},
        {Subset("<!ATTLIST a x %type; #IMPLIED>"),
         "a parameter-entity reference cannot stand inside a declaration"},
        {"<!DOCTYPE a [<!ATTLIST a x CDATA",
         "the attribute-list declaration is not closed at line 1, column 14"},
    });
}

// A default value is an attribute value: read as one in a start tag is, with the entities
// declared before the declaration.
TEST(DocumentType, DefaultValues) {
    // The declarations build on one another. The last table row to use them refers to e9, whose
    // expansion passes the limit of 1048576 bytes although the document itself is short.
    const std::string bomb = test::NestedEntityDeclarations("e", "&e", "boom", '\'');
    // References are replaced in two steps. An entity written '&#60;' holds a bare "<" once
    // declared, which an attribute value refuses. One written '&#38;#60;' holds the text &#60;
    // instead, which gives "<" as plain data when the entity is expanded, and so loads. A fault
    // inside an entity is reported at the reference in the default value: in the row with <b/> the
    // entity declaration takes 18 columns, the list starts at 32 and the reference stands 21
    // further on, at 53.
    Check({
        {Subset("<!ATTLIST a x CDATA '&#38;&#x3C;&lt;&amp;&quot;&apos;' y CDATA ''>"), ""},
        {Subset("<!ENTITY e 'v'><!ATTLIST a x CDATA '[&e;]'>"), ""},
        {Subset("<!ENTITY e '&#38;#60;'><!ATTLIST a x CDATA '&e;'>"), ""},
        // An entity refers to one declared after it, but before the attribute list.
        {Subset("<!ENTITY e '&f;'><!ENTITY f 'v'><!ATTLIST a x CDATA '&e;'>"), ""},
        // After a parameter entity, which may have declared it, an entity may be undeclared.
        {Subset("<!ENTITY % p ''>%p;<!ATTLIST a x CDATA '&u;'>"), ""},

        {Subset("<!ATTLIST a x CDATA 'a<b'>"),
         "\"<\" cannot stand in an attribute value (write &lt;) at line 1, column 36"},
        {Subset("<!ATTLIST a x CDATA '&amp'>"),
         "\"&\" does not start a reference (write &amp;) at line 1, column 35"},
        {Subset("<!ATTLIST a x CDATA 'fish & chips'>"),
         "\"&\" does not start a reference (write &amp;) at line 1, column 40"},
        {Subset("<!ATTLIST a x CDATA '&#0;'>"), "the character reference \"&#0;\" does not name a "
                                                "character XML allows at line 1, column 35"},
        {Subset("<!ATTLIST a x CDATA '&#xD800;'>"),
         "does not name a character XML allows at line 1, column 35"},
        {Subset("<!ATTLIST a x CDATA '&#x110000;'>"),
         "does not name a character XML allows at line 1, column 35"},
        {Subset("<!ATTLIST a x CDATA '&u;'>"),
         "the entity reference \"&u;\" is not defined (only &amp; &lt; &gt; &quot; &apos;, "
         "character references and entities declared in the document type are) at line 1, column "
         "35"},
        {Subset("<!ATTLIST a x CDATA '&e;'><!ENTITY e 'v'>"),
         "the entity reference \"&e;\" is not defined"},
        {Subset("<!ENTITY e '<b/>'><!ATTLIST a x CDATA '&e;'>"),
         "the entity \"&e;\" cannot be expanded in a default value: \"<\" cannot stand in an "
         "attribute value at line 1, column 53"},
        {Subset("<!ENTITY e '&#60;'><!ATTLIST a x CDATA 'x&e;'>"),
         "\"<\" cannot stand in an attribute value at line 1, column 55"},
        {Subset("<!ENTITY e '&f;'><!ATTLIST a x CDATA '&e;'><!ENTITY f 'v'>"),
         "the entity \"&e;\" cannot be expanded in a default value: the entity reference \"&f;\" "
         "is not defined"},
        {Subset("<!ENTITY e 'a&f;'><!ENTITY f '&e;'><!ATTLIST a x CDATA '&e;'>"),
         "the entity \"&e;\" cannot be expanded in a default value: the entity \"&e;\" refers to "
         "itself at line 1, column 70"},
        {Subset("<!ENTITY e 'a&#38;b'><!ATTLIST a x CDATA '&e;'>"),
         "cannot be expanded in a default value: \"&\" does not start a reference (write &amp;)"},
        {Subset("<!ENTITY e '&#38;#0;'><!ATTLIST a x CDATA '&e;'>"),
         "cannot be expanded in a default value: the character reference \"&#0;\" does not name a "
         "character XML allows"},
        {Subset("<!ENTITY e SYSTEM 'e.xml'><!ATTLIST a x CDATA '&e;'>"),
         "the entity \"&e;\" is external, and external entities are never read at line 1, column "
         "61"},
        {Subset("<!NOTATION n SYSTEM 'n'><!ENTITY e SYSTEM 'e' NDATA n><!ATTLIST a x CDATA '&e;'>"),
         "the entity \"&e;\" is unparsed data and cannot be referenced"},
        {Subset(bomb + "<!ATTLIST a x CDATA '&e9;'>"),
         "default values grow past 1048576 bytes with the entities they refer to expanded"},
        {"<?xml version='1.0' standalone='yes'?>"
         "<!DOCTYPE a [<!ENTITY % p ''>%p;<!ATTLIST a x CDATA '&u;'>]><a/>",
         "the entity reference \"&u;\" is not defined"},
        {"<!DOCTYPE a [<!ATTLIST a x CDATA 'v>]><a/>",
         "the default value is not closed at line 1, column 34"},
    });
}

// A notation may have a public identifier alone, a system identifier alone, or both with white
// space between them. The last row is an entity declaration, to show that the shorter public form
// is not accepted there.
TEST(DocumentType, NotationDeclarations) {
    // Both identifiers may be empty, and a public one may hold an apostrophe when double quotes
    // enclose it. A line break may separate the two identifiers, yet a tab inside a public one is
    // refused. In 'p{' the opening quote stands at column 34, so the brace is reported at 36.
    Check({
        {Subset("<!NOTATION n SYSTEM 'n.exe'><!NOTATION m PUBLIC '-//A//B C//EN' >"), ""},
        {Subset("<!NOTATION n PUBLIC \"-//A'B//EN\"\n'sys'><!NOTATION m PUBLIC '' ''>"), ""},

        {Subset("<!NOTATION n>"),
         "white space is missing after the notation name at line 1, column 26"},
        {Subset("<!NOTATION 1n SYSTEM 'n'>"),
         "the notation does not start with a valid name at line 1, column 25"},
        {Subset("<!NOTATION n 'n'>"), "expected SYSTEM or PUBLIC at line 1, column 27"},
        {Subset("<!NOTATION n SYSTEM>"),
         "white space is missing after SYSTEM at line 1, column 33"},
        {Subset("<!NOTATION n SYSTEM n>"),
         "the system identifier must be quoted at line 1, column 34"},
        {Subset("<!NOTATION n SYSTEM 'n' 'm'>"),
         "expected \">\" to end the notation declaration at line 1, column 38"},
        {Subset("<!NOTATION n PUBLIC 'p''s'>"),
         "white space is missing before the system identifier at line 1, column 37"},
        {Subset("<!NOTATION n PUBLIC 'p{'>"),
         "a public identifier cannot hold this character at line 1, column 36"},
        {Subset("<!NOTATION n PUBLIC 'a\tb'>"),
         "a public identifier cannot hold this character at line 1, column 36"},
        {Subset("<!NOTATION n %id;>"),
         "a parameter-entity reference cannot stand inside a declaration"},
        // Only a notation may leave out the system identifier.
        {Subset("<!ENTITY e PUBLIC 'p'>"), "the system identifier is missing at line 1, column 35"},
    });
}

// Parameter entities are declared as strictly as general ones.
TEST(DocumentType, EntityDeclarations) {
    // The percent sign needs white space on both sides when it declares a parameter entity. Inside
    // an entity value a bare one is refused, even alone, so a value that is to hold one writes
    // &#37; instead. Unparsed data is possible for general entities only: with NDATA after a
    // parameter entity's system identifier, the fault is placed at that word, column 38. White
    // space is also required before NDATA, so 'e'NDATA is refused right after the quote.
    Check({
        {Subset("<!ENTITY % p 'x'><!ENTITY % q SYSTEM 'q.ent'><!ENTITY % r PUBLIC '-//R//EN' 'r'>"),
         ""},
        {Subset("<!ENTITY % p '&#37;&#38;amp;'>"), ""},

        {Subset("<!ENTITY %p 'x'>"),
         "white space is missing after % in an entity declaration at line 1, column 24"},
        {Subset("<!ENTITY % 1p 'x'>"),
         "the entity name does not start with a valid name at line 1, column 25"},
        {Subset("<!ENTITY % p>"),
         "white space is missing after the entity name at line 1, column 26"},
        {Subset("<!ENTITY e '%'>"), "a parameter-entity reference cannot stand in an entity value"},
        {Subset("<!ENTITY % p '%q;'>"), "a parameter-entity reference cannot stand in an entity "
                                        "value of the internal subset at line 1, column 28"},
        {Subset("<!ENTITY % p '&#0;'>"),
         "does not name a character XML allows at line 1, column 28"},
        {Subset("<!ENTITY % p 'a & b'>"),
         "\"&\" does not start a reference (write &amp;) at line 1, column 30"},
        {Subset("<!ENTITY % p SYSTEM 'p' NDATA n>"),
         "a parameter entity cannot be unparsed data at line 1, column 38"},
        {Subset("<!ENTITY % p PUBLIC 'p'>"),
         "the system identifier is missing at line 1, column 37"},
        {Subset("<!ENTITY % p 'x' y>"),
         "expected \">\" to end the entity declaration at line 1, column 31"},
        {Subset("<!ENTITY % p %q;>"),
         "a parameter-entity reference cannot stand inside a declaration"},
        {Subset("<!ENTITY e SYSTEM 'e'NDATA n>"),
         "white space is missing before NDATA at line 1, column 35"},
        {"<!DOCTYPE a [<!ENTITY % p 'x'",
         "the entity declaration is not closed at line 1, column 14"},
    });
}

// A reference to a parameter entity stands between declarations, and names an entity declared
// before it unless an entity nobody reads (in an external subset, or one referred to before)
// may have declared it.
TEST(DocumentType, ParameterEntityReferences) {
    // General and parameter entities have separate names, so declaring a general "p" does not make
    // %p; known. An undeclared name is let through once another parameter entity has been referred
    // to, even an internal one with empty text, but standalone='yes' takes that leave away. In
    // that row the XML declaration takes 38 columns, the opening of the document type 13, the
    // entity declaration 16 and %p; three, so %q; is reported at 71. An external subset gives the
    // same leave from the start.
    Check({
        {Subset("<!ENTITY % p '<!ELEMENT a ANY>'>%p; <!ENTITY % q ' '> %q;%q;"), ""},
        {Subset("<!ENTITY % p SYSTEM 'p.ent'>\n%p;\n%undeclared;"), ""},
        {"<!DOCTYPE a SYSTEM 'a.dtd' [%undeclared;]><a/>", ""},
        {"<?xml version='1.0' standalone='no'?><!DOCTYPE a [<!ENTITY % p ''>%p;%q;]><a/>", ""},

        {Subset("%p;"), "the parameter entity \"%p;\" is not declared before it is referred to at "
                        "line 1, column 14"},
        {Subset("%p;<!ENTITY % p 'x'>"),
         "the parameter entity \"%p;\" is not declared before it is referred to"},
        {Subset("<!ENTITY p 'x'>%p;"), "the parameter entity \"%p;\" is not declared"},
        {"<?xml version='1.0' standalone='yes'?><!DOCTYPE a [<!ENTITY % p ''>%p;%q;]><a/>",
         "the parameter entity \"%q;\" is not declared before it is referred to at line 1, column "
         "71"},
        {Subset("% p;"),
         "the parameter-entity reference does not start with a valid name at line 1, column 15"},
        {Subset("<!ENTITY % p ''>%p"),
         "expected \";\" to end the parameter-entity reference at line 1, column 32"},
    });
}

// The replacement text of an internal parameter entity is read as declarations where the entity
// is referred to between declarations; a fault in it is given at the reference in the document.
// A standalone document refuses an entity that is not declared: there those that load were read.
TEST(DocumentType, InternalParameterEntitiesAreReadWhereReferredTo) {
    const std::string standalone = "<?xml version='1.0' standalone='yes'?>";
    // The references inside the values are written with &#37; because a bare percent sign cannot
    // stand in an entity value. The row that uses this text expects a refusal for size, so the
    // limit holds for parameter entities as it does for default values.
    const std::string bomb = test::NestedEntityDeclarations("% l", "&#37;l", " ", '\'');
    // A value written '&#37;q;' holds %q; once declared, and q is looked up only when the outer
    // entity is read, so q may be declared after it. A declaration must begin and end within one
    // text: an entity holding the start of an element declaration fails even if the document goes
    // on with the rest. Faults in nested entities name the chain from the outside in, but give the
    // place of the outermost reference. In the row where p and q refer to each other, the two
    // declarations take 23 and 30 columns, so that place is 14 + 53 = 67.
    Check({
        {standalone + "<!DOCTYPE a [<!ENTITY % p '<!ENTITY e \"x\">'>%p;]><a>&e;</a>", ""},
        // Nested, and declared in another's text.
        {standalone + "<!DOCTYPE a [<!ENTITY % p '&#37;q;'><!ENTITY % q '<!ENTITY e \"x\">'>"
                      "%p;]><a>&e;</a>",
         ""},
        {standalone + "<!DOCTYPE a [<!ENTITY % p '<!ENTITY &#37; q \"<!ENTITY e &#39;x&#39;>\">'>"
                      "%p;%q;]><a b='&e;'/>",
         ""},
        {Subset("<!ENTITY % p '<!NOTATION n SYSTEM \"n\"> <?pi x?><!-- c -->'>%p;%p;"), ""},
        {Subset("<!ENTITY % p '&#37;q;'>%p;<!ENTITY % q ''>"), ""},

        {Subset("<!ENTITY % p 'junk'>%p;"),
         "in the parameter entity \"%p;\": the document type's internal subset holds something "
         "that is not a declaration at line 1, column 34"},
        {"<!DOCTYPE a [\n<!ENTITY % p '<!ELEMENT a'>\n  %p; ANY>]><a/>",
         "in the parameter entity \"%p;\": the element declaration is not closed at line 3, "
         "column 3"},
        {Subset("<!ENTITY % p '<!ELEMENT a ANY>]'>%p;"),
         "holds something that is not a declaration at line 1, column 47"},
        {Subset("<!ENTITY % p '&#37;p;'>%p;"),
         "in the parameter entity \"%p;\": the parameter entity \"%p;\" refers to itself at line "
         "1, column 37"},
        {Subset("<!ENTITY % p '&#37;q;'><!ENTITY % q '<!---->&#37;p;'>%p;"),
         "in the parameter entity \"%p;\": in the parameter entity \"%q;\": the parameter entity "
         "\"%p;\" refers to itself at line 1, column 67"},
        {Subset("<!ENTITY % p '<!ATTLIST a b CDATA \"&#60;\">'>%p;"),
         "in the parameter entity \"%p;\": \"<\" cannot stand in an attribute value"},
        {Subset("<!ENTITY % p '<![INCLUDE[<!ELEMENT a ANY>]]>'>%p;"),
         "in the parameter entity \"%p;\": a conditional section"},
        {Subset("<!ENTITY % q 'ANY'><!ENTITY % p '<!ELEMENT a &#37;q;>'>%p;"),
         "a parameter-entity reference cannot stand inside a declaration of the internal subset"},
        {Subset("<!ENTITY % p '<!ENTITY e \"&#37;q;\">'>%p;"),
         "a parameter-entity reference cannot stand in an entity value of the internal subset"},
        {standalone + Subset("<!ENTITY % p '&#37;q;'>%p;"),
         "in the parameter entity \"%p;\": the parameter entity \"%q;\" is not declared"},
        {Subset(bomb + "%l9;"), "parameter entities grow past 1048576 bytes with the ones they "
                                "refer to read"},
    });
}

// Comments, processing instructions and white space may stand between declarations, and what looks
// like a declaration inside them is not read as one, so the broken ones in the first row do no
// harm.
TEST(DocumentType, WhatStandsBetweenDeclarations) {
    Check({
        {Subset("\n  <!-- <!ELEMENT a broken> -->\n  <?pi <!ELEMENT a broken>?>\n  <?pi?>\n"), ""},

        {Subset("<!-- a -- b -->"), "a comment cannot hold \"--\" at line 1, column 21"},
        {Subset("<?xml version='1.0'?>"),
         "the XML declaration is not at the start at line 1, column 14"},
        {Subset("<?XML x?>"), "the processing instruction name \"XML\" is reserved"},
        {Subset("<![INCLUDE[<!ELEMENT a ANY>]]>"),
         "a conditional section (<![INCLUDE[ or <![IGNORE[) cannot stand in the internal subset, "
         "only in external declarations at line 1, column 14"},
        {Subset("<![IGNORE[ x ]]>"), "a conditional section"},
        {Subset("<![ %p; [ ]]>"), "a conditional section"},
        {Subset("<!ELEMENT a ANY> text"), "the document type's internal subset holds something "
                                          "that is not a declaration at line 1, column 31"},
        {Subset("<a/>"), "holds something that is not a declaration"},
        {Subset("&e;"), "holds something that is not a declaration"},
        {Subset("<!element a ANY>"), "holds something that is not a declaration"},
        {Subset("<!DOCTYPE b []>"), "holds something that is not a declaration"},
        {"<!DOCTYPE a [<!ELEMENT a ANY>]]><a/>",
         "expected \">\" to end the document type at line 1, column 31"},
        {"<!DOCTYPE a [\n<!ELEMENT a ANY>\n",
         "the document type's internal subset is not closed at line 3, column 1"},
        {"<!DOCTYPE a [\n\n  <!ELEMENT a (b c)>\n]><a/>", "at line 3, column 18"},
    });
}

// White space in a value and in the replacement texts it refers to becomes spaces: CR LF
// written in an entity value is one line break, written as references two characters. A
// character reference gives its character as it is, also one an entity's text holds after its
// own references were replaced (written &#38;#9;). An attribute list an internal parameter
// entity holds counts where the entity is referred to; none after an external one does.
TEST(DocumentType, AttributeDefaultsAreRecordedAsTheirValues) {
    // In "plain" the tab, the CR LF and the lone CR become one space each, and the spaces at both
    // ends stay. In "space" the line break written as two references becomes two spaces, while the
    // one typed directly becomes one, giving "a b  c d". "nested" adds "!", then "<" from &lt;,
    // another "<" from &#60; and a real tab from &#9;, the last two formed when the entity was
    // declared.
    const std::string text = "<!DOCTYPE a [\n"
                             "<!ENTITY space 'a&#9;b&#13;&#10;c\r\nd'>\n"
                             "<!ENTITY nested '&space;!&lt;&#38;#60;&#38;#9;'>\n"
                             "<!ATTLIST a plain CDATA '  x\ty\r\nz\rw  '\n"
                             "            characters CDATA '&#9;&#10;&#13;&amp;&quot;'\n"
                             "            nested CDATA \"[&nested;]\"\n"
                             "            fixed NMTOKEN #FIXED 'f'\n"
                             "            none CDATA #IMPLIED>\n"
                             "<!ATTLIST a plain CDATA 'again' none CDATA 'later' more CDATA 'm'>\n"
                             "<!ATTLIST b x (p|q) 'p'>\n"
                             "<!ENTITY % held '<!ATTLIST a plain CDATA \"not first\"\n"
                             "                   held CDATA \"&#38;#60;&#13;&#10;x\">'>%held;\n"
                             "<!ENTITY % ext SYSTEM 'ext.ent'><!ENTITY % pe '&#37;ext;'>%pe;\n"
                             "<!ATTLIST a after CDATA 'after a parameter entity'>\n"
                             "<!ATTLIST c y CDATA 'after a parameter entity'>\n"
                             "]><a/>";
    // Calls the scanner directly instead of loading a document, so the recorded defaults can be
    // compared as they are, without paths or nodes in between.
    MarkupScan scan;
    // The scan returns its error, so a false result means that the text was read to the end
    // without a fault.
    ASSERT_FALSE(ScanMarkup(text, scan));
    // For an attribute declared twice the first declaration counts, also when it gives no default:
    // "none" is #IMPLIED first, so its later value is not recorded, while "more" from the same
    // second list is. "held" comes from the internal entity, whose own "plain" arrives too late.
    // The attribute "after" and the element "c" are absent because ext, an external entity, was
    // referred to through pe before them. The flag marks #FIXED, and the order is that of the
    // declarations.
    const std::map<std::string, std::vector<AttributeDefault>, std::less<>> expected = {
        {"a",
         {{"plain", "  x y z w  ", false},
          {"characters", "\t\n\r&\"", false},
          {"nested", "[a b  c d!<<\t]", false},
          {"fixed", "f", true},
          {"more", "m", false},
          {"held", "<  x", false}}},
        {"b", {{"x", "p", false}}},
    };
    // Comparing the whole map also catches entries that should not be there. Its comparison type,
    // std::less<>, has to match that of the scanner's map, or the two could not be compared.
    EXPECT_EQ(scan.attributeDefaults, expected);
}

} // namespace
} // namespace treskel
