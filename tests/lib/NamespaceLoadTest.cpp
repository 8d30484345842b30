// SPDX-License-Identifier: MIT
// A load refuses documents that break Namespaces in XML 1.0, at the name at fault; entities
// bring their elements into the scope of the element where they are referenced, and the
// document type's default attributes count as given.

#include <treskel/XmlDom.h>

#include <gtest/gtest.h>

#include <string>

namespace treskel {
namespace {

// The error that loading text gives, or "" when it loads.
std::string LoadError(const std::string& text) {
    XmlDocument document;
    try {
        document.LoadFromXML(text);
    } catch (const Exception& error) {
        return error.what();
    }
    return {};
}

TEST(NamespaceLoad, DocumentsThatBreakNamespacesAreRefusedAtTheNameAtFault) {
    struct Case {
        const char* text;
        const char* error; // what follows "namespace error: " in the message; "" where it loads
    };
    const Case cases[] = {
        // Prefixes are declared on the element or an ancestor; xml is bound everywhere.
        {"<a xmlns:p='u'><p:b p:c='1'/></a>", ""},
        {"<xml:a xml:lang='en'/>", ""},
        {"<a xmlns:xml='http://www.w3.org/XML/1998/namespace' xml:k='1'/>", ""},
        {"<a xmlns:p='u'><p:b xmlns:p='v' p:k='1'/></a>", ""},
        {"<\xC3\xA9:a xmlns:\xC3\xA9='u'/>", ""},
        {"<a xmlns:p='u'><p:\xC3\xA9 p:b\xC3\xA9='1'/></a>", ""},
        {"<a xmlns:xmlfoo='u' xmlfoo:k='1'/>", ""},
        {"<r>\n  <p:a/>\n</r>", "element \"p:a\": prefix p is not declared at line 2, column 4"},
        {"<a p:k='1'/>",
         "attribute \"p:k\" of element \"a\": prefix p is not declared at line 1, column 4"},
        {"<r><a xmlns:p='u'/><p:b/></r>", "prefix p is not declared at line 1, column 21"},
        {"<r><a xmlns:p='u'><b/></a><c p:k='1'/></r>", "prefix p is not declared"},
        {"<xmlns:a/>", "prefix xmlns is reserved for namespace declarations"},
        // Names are qualified names: one colon at most, between two names without one.
        {"<a:b:c xmlns:a='u'/>", "a colon in a name stands once"},
        {"<foo:/>", "element \"foo:\": a colon in a name stands once"},
        {"<:foo/>", "a colon in a name stands once"},
        {"<a :k='1'/>", "attribute \":k\" of element \"a\": a colon in a name stands once"},
        {"<a k:='1' xmlns:k='u'/>", "a local name at line 1, column 4"},
        {"<a x:y:z='1' xmlns:x='u'/>", "a colon in a name stands once"},
        {"<a xmlns:p='u'><p::b/></a>", "element \"p::b\": a colon in a name stands once"},
        {"<a xmlns:p='u'><p:1x/></a>", "the local name \"1x\" does not start as a name must"},
        {"<a xmlns:p='u'><p:-b/></a>", "the local name \"-b\""},
        // What a declaration may bind.
        {"<a xmlns=''/>", ""},
        {"<a xmlns='u'><b xmlns=''/></a>", ""},
        {"<a xmlns:p='&#104;ttp://x'/>", ""},
        {"<a xmlns:='u'/>", "cannot declare \"xmlns:\""},
        {"<a xmlns:=''/>", "cannot declare \"xmlns:\""},
        {"<a xmlns:p:q='u'/>", "cannot declare \"xmlns:p:q\": a colon in a name stands once"},
        {"<a xmlns:xml='urn:x'/>", "cannot bind prefix xml to \"urn:x\""},
        {"<a xmlns:xmlns='http://www.w3.org/2000/xmlns/'/>", "cannot declare prefix xmlns"},
        {"<a xmlns:xmlns='u'/>", "cannot declare prefix xmlns"},
        {"<a xmlns:p='http://www.w3.org/XML/1998/namespace'/>",
         "cannot bind prefix p to http://www.w3.org/XML/1998/namespace"},
        {"<a xmlns:p='http://www.w3.org/2000/xmlns/'/>", "that namespace belongs to prefix xmlns"},
        {"<a xmlns='http://www.w3.org/XML/1998/namespace'/>", "cannot bind the default namespace"},
        {"<a xmlns='http://www.w3.org/2000/xmlns/'/>", "cannot bind the default namespace"},
        {"<a xmlns:p='http://www.w3.org/XML/1998/&#110;amespace'/>", "cannot bind prefix p"},
        {"<r>\n<a b='1' xmlns:p=''/></r>",
         "cannot declare prefix p with an empty namespace name: only the default namespace can "
         "be undeclared at line 2, column 10"},
        // An attribute is its namespace and local name: two prefixes bound to one namespace
        // make two attributes one; an attribute without a prefix is in no namespace.
        {"<x xmlns:a='u' xmlns:b='u' a:k='1' b:k='2'/>",
         "attributes \"a:k\" and \"b:k\" of element \"x\" are one name: their prefixes are bound "
         "to the same namespace, \"u\" at line 1, column 36"},
        {"<r xmlns:a='u'><x xmlns:b='u' b:k='1' z='0' a:k='2'/></r>", "are one name"},
        {"<x xmlns:a='u' xmlns:b='u' a:k='1' b:j='2'/>", ""},
        {"<x xmlns:a='u' xmlns='u' a:k='1' k='2'/>", ""},
        {"<x xmlns:a='u' xmlns:b='v' a:k='1' b:k='2'/>", ""},
        // A declaration binds the value the parse makes: references replaced, a line end or a
        // tab made a space (a tab from a reference stays); from there on the tree is checked.
        {"<x xmlns:a='u/v' xmlns:b='u&#47;v' a:k='1' b:k='2'/>", "are one name"},
        {"<x xmlns:b='u\tv'/>", "cannot bind prefix b to \"u v\""},
        {"<x xmlns:b='u&#9;v'/>", "cannot bind prefix b to \"u\tv\""},
        {"<r xmlns:q='a&#47;b'>\n<p:x/></r>",
         "element \"p:x\": prefix p is not declared at line 2, column 2"},
        // The document type's defaults count as given by each element that does not give them.
        {"<!DOCTYPE a [<!ATTLIST a xmlns:p CDATA 'u'>]><a><p:b/></a>", ""},
        {"<!DOCTYPE p:a [<!ATTLIST p:a xmlns:p CDATA #FIXED 'u'>]><p:a/>", ""},
        {"<!DOCTYPE a [<!ATTLIST a p:k CDATA '1'>]><a p:k='2' xmlns:p='u'/>", ""},
        {"<!DOCTYPE a [<!ATTLIST a p:k CDATA '1'>]>\n<a/>",
         "attribute \"p:k\" of element \"a\": prefix p is not declared (the document type gives "
         "\"p:k\" by default) at line 2, column 2"},
        {"<!DOCTYPE x [<!ATTLIST x b:k CDATA '2'>]><x xmlns:a='u' xmlns:b='u' a:k='1'/>",
         "are one name"},
        {"<!DOCTYPE a [<!ATTLIST a xmlns:p CDATA ''>]><a/>", "with an empty namespace name"},
        {"<!DOCTYPE a [<!ATTLIST b xmlns:p CDATA 'u'><!ENTITY e '<b><p:c/></b>'>]><a>&e;</a>", ""},
        {"<!DOCTYPE a [<!ATTLIST b p:k CDATA '1'><!ENTITY e '<b/>'>]><a>&e;</a>",
         "prefix p is not declared (the document type gives"},
        // Names the tree does not keep hold no colon.
        {"<a><?p:q x?></a>",
         "the processing instruction target \"p:q\" holds a colon (only names of elements and "
         "attributes may) at line 1, column 6"},
        {"<a xmlns:p='a b'/>",
         "namespace error: cannot bind prefix p to \"a b\": a namespace name is a URI reference"},
        {"<a xmlns='u&#32;v'/>", "a namespace name is a URI reference"},
        {"<!DOCTYPE a [<?p:q?>]><a/>", "the processing instruction target \"p:q\""},
        {"<!DOCTYPE a [<!ENTITY a:b 'x'>]><a/>", "the entity name \"a:b\" holds a colon"},
        {"<!DOCTYPE a [<!ENTITY % a:b 'x'>]><a/>", "the entity name \"a:b\" holds a colon"},
        {"<!DOCTYPE a [<!ENTITY % p ''>%p;]><a>&a:b;</a>", "the entity name \"a:b\""},
        {"<!DOCTYPE a [<!NOTATION a:b SYSTEM 'x'>]><a/>",
         "the notation name \"a:b\" holds a colon (only names of elements and attributes may) "
         "at line 1, column 25"},
        // References to notations are names; only a declaration's name must be free of colons.
        {"<!DOCTYPE a [<!NOTATION n SYSTEM 'x'><!ENTITY e SYSTEM 'y' NDATA a:b>]><a/>", ""},
        {"<!DOCTYPE a [<!ATTLIST a t NOTATION (n|a:b) #IMPLIED>]><a/>", ""},
        {"<!DOCTYPE a [<!ENTITY % p ''>%p;%a:b;]><a/>", "the entity name \"a:b\""},
        {"<!DOCTYPE a SYSTEM 'x.dtd'><a>&a:b;</a>", "the entity name \"a:b\""},
        // Entities: their elements are in the scope of the element where the reference stands,
        // their faults shown at the reference; values are read with references replaced.
        {"<!DOCTYPE a [<!ENTITY e '<p:b/>'>]><a xmlns:p='u'>&e;</a>", ""},
        {"<!DOCTYPE a [<!ENTITY e \"<p:b xmlns:p='u'/>\">]><a>&e;</a>", ""},
        {"<!DOCTYPE a [<!ENTITY e '<p:b/>'>]>\n<a>&e;</a>",
         "element \"p:b\": prefix p is not declared at line 2, column 4"},
        {"<!DOCTYPE a [<!ENTITY e '<p:b/>'>]><a><c xmlns:p='u'/>&e;</a>",
         "prefix p is not declared"},
        // Each reference in its own scope, whatever the scope of an earlier one.
        {"<!DOCTYPE a [<!ENTITY e '<p:b/>'>]><a><c xmlns:p='u'>&e;</c>&e;</a>",
         "prefix p is not declared at line 1, column 61"},
        {"<!DOCTYPE a [<!ENTITY e '<p:b/>'><!ENTITY f '<c>&e;</c>'>]><a xmlns:p='u'>&f;</a>", ""},
        {"<!DOCTYPE a [<!ENTITY e '&lt;p:b/>'>]><a>&e;</a>", ""},
        {"<!DOCTYPE a [<!ENTITY u ''>]><a xmlns:p='&u;'/>", "with an empty namespace name"},
        {"<!DOCTYPE a [<!ENTITY x 'http://www.w3.org/2000/xmlns/'>]><a xmlns:p='&x;'/>",
         "belongs to prefix xmlns"},
        {"<!DOCTYPE a [<!ENTITY u 'u'>]><x xmlns:a='u' xmlns:b='&u;' a:k='1' b:k='2'/>",
         "are one name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string error = LoadError(c.text);
        if (*c.error == 0) {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_EQ(error.rfind("Cannot parse XML text: namespace error: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

} // namespace
} // namespace treskel
