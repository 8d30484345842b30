#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Holds the loader's well-formedness checks against two reference parsers.

Every case of the tables below is written to a file and read three ways: by our loader (a load
and a save with treskel_resave; exit status 0 when it loads, 1 when it refuses), by
`xmllint --noout --nonet`, and by lxml with a parser that loads no DTD, expands no entity and
reads nothing from the network.

The reference is xmllint, with a namespace error counted as a refusal: xmllint reports one and
loads the document anyway, lxml refuses it, and lxml is the stricter reference on namespaces.
Where lxml reads a case otherwise than that, the case is noted: lxml also refuses some errors
that XML leaves to validation (an element type declared twice, two ID attributes), which xmllint
only reports.

The first column of a row is the reference's verdict (ok: loads, bad: refused). A row whose
verdict ours does not share is a disagreement, unless its third column names a known difference
and why we read the case otherwise.

    compare-with-reference-parsers.py RESAVE_TOOL

Prints the counts of each table, every disagreement and every case noted; exits with 1 when a
row disagrees, when the reference does not give a row's first column, or when a known
difference is one no more.
"""

import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import threading

try:
    from lxml import etree
except ImportError:
    sys.exit("lxml is missing: install python3-lxml, or run this with a Python that has it")

OK, BAD = "ok", "bad"

# Known differences: the reasons we read a case otherwise than the reference. We never read
# external entities or an external subset, and libxml2, which reads neither here, is stricter
# than XML about what they might have declared.
EXTERNAL_ENTITY_USED = (
    "an external parsed entity is used in content: libxml2 leaves the reference unread and "
    "loads the document, we never read external entities and refuse it rather than lose what "
    "it holds")
UNREAD_PARAMETER_ENTITY = (
    "after a reference to an external parameter entity, which is not read, an undeclared "
    "entity may have been declared there and XML leaves that to validation: we keep the "
    "reference as written, libxml2 refuses it")
UNREAD_EXTERNAL_SUBSET = (
    "the external subset or parameter entity, which is not read, may declare the entity and "
    "XML leaves that to validation: we keep the reference as written, libxml2 lets it pass "
    "in content, in attribute values and in entities used there, not in an entity used in "
    "content")
UNDECLARED_AFTER_PARAMETER_ENTITY = (
    "after a reference to a parameter entity, also an internal one that is read, XML leaves an "
    "undeclared entity to validation: we keep it as written wherever it stands, libxml2 "
    "refuses it in a default value or an entity value that a parameter entity's text holds, "
    "and in the text of an entity used in content")
# And where libxml2 lets through what XML's grammar refuses (we follow the grammar).
LAX_VERSION = "libxml2 takes any version that starts with \"1.\"; XML wants digits after it"
LAX_STANDALONE_SPACE = (
    "libxml2 reads standalone without the white space XML requires before it")
LAX_DOCTYPE_SPACE = "libxml2 reads the name without the white space XML requires after <!DOCTYPE"
LAX_PARAMETER_ENTITY_IN_DECLARATION = (
    "libxml2 reads a parameter-entity reference inside a declaration that the text of an "
    "internal parameter entity holds; XML allows none inside the declarations of the internal "
    "subset, only in external ones")

DECLARATION = "XML declaration"
NAMES = "names and characters"
COMMENTS = "comments"
PIS = "processing instructions"
CDATA = "CDATA sections"
REFERENCES = "character and entity references"
TAGS = "start and end tags, attributes"
DOCTYPE = "document type"
ELEMENTS = "element declarations"
ATTLISTS = "attribute-list declarations"
ENTITIES = "entity declarations"
NOTATIONS = "notation declarations"
NAMESPACES = "namespaces"


def doctype(subset, root="<a/>", before=""):
    """A document with the internal subset given."""
    return before + "<!DOCTYPE a [" + subset + "]>" + root


TABLES = {
    DECLARATION: [
        (OK, '<?xml version="1.0"?><a/>'),
        (OK, "<?xml version='1.0'?><a/>"),
        (OK, '<?xml version="1.0" encoding="UTF-8"?><a/>'),
        (OK, '<?xml version="1.0" encoding="utf-8"?><a/>'),
        (OK, '<?xml version="1.0" encoding=\'UTF-8\'?><a/>'),
        (OK, '<?xml version="1.0" standalone="yes"?><a/>'),
        (OK, '<?xml version="1.0" standalone="no"?><a/>'),
        (OK, '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><a/>'),
        (OK, '<?xml version = "1.0" encoding = "UTF-8" standalone = "no" ?><a/>'),
        (OK, '<?xml version="1.0"   ?><a/>'),
        (OK, '<?xml\tversion="1.0"\nencoding="UTF-8"\r\n?><a/>'),
        (OK, '<?xml version="1.0"?>\n<a/>\n'),
        (OK, '\ufeff<?xml version="1.0"?><a/>'),
        (OK, '\ufeff<a/>'),
        (OK, '<?xml version="1.1"?><a/>'),
        (OK, b'<?xml version="1.0" encoding="ISO-8859-1"?><a>\xe9</a>'),
        (OK, b'<?xml version="1.0" encoding="windows-1252"?><a>\x80</a>'),
        (OK, b'\xff\xfe'
         + '<?xml version="1.0" encoding="UTF-16"?><a>\u00e9</a>'.encode("utf-16-le")),
        (OK, b'\xfe\xff' + '<a>\u00e9</a>'.encode("utf-16-be")),
        (OK, '<?xml-stylesheet href="s.css"?><a/>'),
        (OK, '<?xml version="1.0" encoding="UTF-8"?><?xml-stylesheet?><a/>'),
        # Known differences: libxml2 lets these through.
        (OK, '<?xml version="1.0" encoding="UTF-8"standalone="yes"?><a/>', LAX_STANDALONE_SPACE),
        (OK, '<?xml version="1."?><a/>', LAX_VERSION),
        (BAD, '\n<?xml version="1.0"?><a/>'),
        (BAD, ' <?xml version="1.0"?><a/>'),
        (BAD, '<!-- c --><?xml version="1.0"?><a/>'),
        (BAD, '<?xml version="1.0"?>'),
        (BAD, '<?xml version="1.0"?><?xml version="1.0"?><a/>'),
        (BAD, '<a/><?xml version="1.0"?>'),
        (BAD, '<a><?xml version="1.0"?></a>'),
        (BAD, '<?xml?><a/>'),
        (BAD, '<?xml ?><a/>'),
        (BAD, '<?xml encoding="UTF-8"?><a/>'),
        (BAD, '<?xml standalone="yes"?><a/>'),
        (BAD, '<?xml version="1.0" standalone="yes" encoding="UTF-8"?><a/>'),
        (BAD, '<?xml encoding="UTF-8" version="1.0"?><a/>'),
        (BAD, '<?xml version="1.0"encoding="UTF-8"?><a/>'),
        (BAD, '<?xml version="1.0" version="1.0"?><a/>'),
        (BAD, '<?xml version="1.0" encoding="UTF-8" encoding="UTF-8"?><a/>'),
        (BAD, '<?xml version="1.0" foo="bar"?><a/>'),
        (BAD, '<?xml version="1.0" Encoding="UTF-8"?><a/>'),
        (BAD, '<?xml Version="1.0"?><a/>'),
        (BAD, '<?xml version=1.0?><a/>'),
        (BAD, '<?xml version="1.0\'?><a/>'),
        (BAD, '<?xml version="1.0"'),
        (BAD, '<?xml version="1.0" <a/>'),
        (BAD, '<?xml version="1.0"? ><a/>'),
        (BAD, '<?xml version="1"?><a/>'),
        (BAD, '<?xml version="1.0a"?><a/>'),
        (BAD, '<?xml version=" 1.0"?><a/>'),
        (BAD, '<?xml version=""?><a/>'),
        (BAD, '<?xml version="2.0"?><a/>'),
        (BAD, '<?xml version="1.0" standalone="YES"?><a/>'),
        (BAD, '<?xml version="1.0" standalone="maybe"?><a/>'),
        (BAD, '<?xml version="1.0" standalone=""?><a/>'),
        (BAD, '<?xml version="1.0" encoding=""?><a/>'),
        (BAD, '<?xml version="1.0" encoding="8859-1"?><a/>'),
        (BAD, '<?xml version="1.0" encoding="UTF 8"?><a/>'),
        (BAD, '<?xml version="1.0" encoding="-UTF-8"?><a/>'),
        (BAD, '<?xml version="1.0" encoding="UTF-8:1"?><a/>'),
        (BAD, '<?xml version="1.0" encoding="no-such-encoding"?><a/>'),
        (BAD, b'<?xml version="1.0" encoding="UTF-8"?><a>\xe9</a>'),
        (BAD, b'<?xml version="1.0" encoding="US-ASCII"?><a>\xe9</a>'),
        (BAD, '<?XML version="1.0"?><a/>'),
        (BAD, '<?Xml version="1.0"?><a/>'),
        (BAD, '<?xml version="1.0"?>\ufeff<a/>'),
        (BAD, b'\xef\xbb\xbf\xef\xbb\xbf<a/>'),
        (BAD, b'\xff\xfe' + '\ufeff<a/>'.encode("utf-16-le")),
        (BAD, '<?xml version="1.0" encoding="UTF-16"?><a/>'),
        (BAD, '<?xml version="1.1"?><a>&#x1;</a>'),
    ],
    NAMES: [
        (OK, '<a/>'),
        (OK, '<_a/>'),
        (OK, '<a-b.c_d9/>'),
        (OK, '<A/>'),
        (OK, '<a:b xmlns:a="urn:u"/>'),
        (OK, '<\u00e9t\u00e9/>'),
        (OK, '<\u65e5\u672c\u8a9e/>'),
        (OK, '<a\u00b7b/>'),
        (OK, '<a\u0300/>'),
        (OK, '<a\u203f/>'),
        (OK, '<\u2070/>'),
        (OK, '<\U00010000/>'),
        (OK, '<\u00c0\u00d6\u00d8\u00f6\u00f8/>'),
        (OK, '<a \u00e9="1"/>'),
        (OK, '<a>\u00e9\u65e5\U0001f600</a>'),
        (OK, '<a>\x7f</a>'),
        (OK, '<a>\x85\x9f</a>'),
        (OK, '<a>\t\n\r</a>'),
        (OK, b'<a>\r</a>'),
        (OK, '<a>\u2028\ufeff\ud7ff\ue000</a>'),
        (OK, b'<a>\xf4\x8f\xbf\xbf</a>'),
        (OK, b'<a>\xef\xbf\xbd</a>'),
        (BAD, '<1a/>'),
        (BAD, '<-a/>'),
        (BAD, '<.a/>'),
        (BAD, '<\u00b7a/>'),
        (BAD, '<\u0300a/>'),
        (BAD, '< a/>'),
        (BAD, '<a\u00d7/>'),
        (BAD, '<\u00d7/>'),
        (BAD, '<a\u037e/>'),
        (BAD, '<a\u2000/>'),
        (BAD, '<a\u2190/>'),
        (BAD, '<a\u3000/>'),
        (BAD, '<a@/>'),
        (BAD, '<a b@="1"/>'),
        (BAD, '<a 1b="1"/>'),
        (BAD, '<a>\x00</a>'),
        (BAD, '<a>\x01</a>'),
        (BAD, '<a>\x0b</a>'),
        (BAD, '<a>\x0c</a>'),
        (BAD, '<a>\x1f</a>'),
        (BAD, '<a b="\x01"/>'),
        (BAD, '<a><!-- \x01 --></a>'),
        (BAD, '<a><?pi \x01?></a>'),
        (BAD, '<a><![CDATA[\x01]]></a>'),
        (BAD, '<a\x01/>'),
        (BAD, b'<a>\xef\xbf\xbe</a>'),
        (BAD, b'<a>\xef\xbf\xbf</a>'),
        (BAD, b'<a>\xed\xa0\x80</a>'),
        (BAD, b'<a>\xed\xbf\xbf</a>'),
        (BAD, b'<a>\xc0\xaf</a>'),
        (BAD, b'<a>\xe0\x80\xaf</a>'),
        (BAD, b'<a>\xc3</a>'),
        (BAD, b'<a>\xe6\x97</a>'),
        (BAD, b'<a>\x80</a>'),
        (BAD, b'<a>\xff</a>'),
        (BAD, b'<a>\xf4\x90\x80\x80</a>'),
        (BAD, b'<a>\xf8\x88\x80\x80\x80</a>'),
        (BAD, b'<a b="\xc3"/>'),
        (BAD, b'<a\xc3/>'),
        (BAD, '<?xml version="1.1"?><a\u2000/>'),
    ],
    COMMENTS: [
        (OK, '<!-- c --><a/>'),
        (OK, '<a/><!-- c -->'),
        (OK, '<a><!-- c --></a>'),
        (OK, '<a><!----></a>'),
        (OK, '<a><!-- - --></a>'),
        (OK, '<a><!-- a-b-c --></a>'),
        (OK, '<a><!---a--></a>'),
        (OK, '<a><!-- x - --></a>'),
        (OK, '<a><!-- <b> & &undeclared; ]]> --></a>'),
        (OK, '<a><!--\n\t--></a>'),
        (OK, '<a><!-- \u00e9 --></a>'),
        (OK, doctype('<!-- c -->')),
        (BAD, '<a><!-- a -- b --></a>'),
        (BAD, '<a><!-- -- --></a>'),
        (BAD, '<a><!-- a ---></a>'),
        (BAD, '<a><!---></a>'),
        (BAD, '<a><!----->'),
        (BAD, '<a><!-----></a>'),
        (BAD, '<a><!-- x ->'),
        (BAD, '<a><!-- x</a>'),
        (BAD, '<a><!- x --></a>'),
        (BAD, '<a><!--x--!></a>'),
        (BAD, '<a <!-- x -->/>'),
        (BAD, '<!-- c --'),
        (BAD, doctype('<!-- a -- b -->')),
        (BAD, doctype('<!-- a --->')),
    ],
    # A colon in a target is a namespace matter: see the namespace table.
    PIS: [
        (OK, '<?pi?><a/>'),
        (OK, '<?pi data?><a/>'),
        (OK, '<a/><?pi data?>'),
        (OK, '<a><?pi x y z?></a>'),
        (OK, '<a><?pi ??></a>'),
        (OK, '<a><?pi <b> & &undeclared; ]]> ?></a>'),
        (OK, '<a><?pi\n\tdata?></a>'),
        (OK, '<a><?pi     ?></a>'),
        (OK, '<a><?xml-stylesheet href="s"?></a>'),
        (OK, '<a><?xmlfoo?></a>'),
        (OK, '<a><?xm?></a>'),
        (OK, '<a><?xmlx data?></a>'),
        (OK, '<a><?_pi?></a>'),
        (OK, '<a><?p\u00e9 d\u00e9?></a>'),
        (OK, doctype('<?pi data?>')),
        (BAD, '<a><?xml?></a>'),
        (BAD, '<a><?xml data?></a>'),
        (BAD, '<a><?XML data?></a>'),
        (BAD, '<a><?Xml data?></a>'),
        (BAD, '<a><?xMl data?></a>'),
        (BAD, '<a><?xmL?></a>'),
        (BAD, '<?XML?><a/>'),
        (BAD, doctype('<?xml data?>')),
        (BAD, doctype('<?XmL data?>')),
        (BAD, '<a><? pi?></a>'),
        (BAD, '<a><??></a>'),
        (BAD, '<a><?1pi?></a>'),
        (BAD, '<a><?-pi?></a>'),
        (BAD, '<a><?pi"x"?></a>'),
        (BAD, '<a><?pi/x?></a>'),
        (BAD, '<a><?pi x></a>'),
        (BAD, '<a><?pi x</a>'),
        (BAD, '<a><?pi'),
        (BAD, '<a><?pi x ? ></a>'),
    ],
    CDATA: [
        (OK, '<a><![CDATA[x]]></a>'),
        (OK, '<a><![CDATA[]]></a>'),
        (OK, '<a><![CDATA[<b>&amp;&undeclared;<!-- -- -->]]></a>'),
        (OK, '<a><![CDATA[]]]]></a>'),
        (OK, '<a><![CDATA[ ]] > ]>]]></a>'),
        (OK, '<a><![CDATA[<![CDATA[]]></a>'),
        (OK, '<a><![CDATA[x]]>]]&gt;</a>'),
        (OK, '<a>x<![CDATA[y]]>z<![CDATA[w]]></a>'),
        (OK, '<a><![CDATA[\n\u00e9\r\n]]></a>'),
        (OK, '<a>]]</a>'),
        (OK, '<a>]></a>'),
        (OK, '<a>] ]></a>'),
        (OK, '<a b="]]>"/>'),
        (BAD, '<![CDATA[x]]><a/>'),
        (BAD, '<a/><![CDATA[x]]>'),
        (BAD, '<a><![CDATA[x]></a>'),
        (BAD, '<a><![CDATA[x</a>'),
        (BAD, '<a><![cdata[x]]></a>'),
        (BAD, '<a><![CDATA [x]]></a>'),
        (BAD, '<a><![ CDATA[x]]></a>'),
        (BAD, '<a><![CDATA x]]></a>'),
        (BAD, '<a><![CDATA[x]]>]]></a>'),
        (BAD, '<a><![CDATA[<![CDATA[x]]>]]></a>'),
        (BAD, '<a>]]></a>'),
        (BAD, '<a>x]]>y</a>'),
        (BAD, '<a b="<![CDATA[x]]>"/>'),
        (BAD, doctype('<![CDATA[x]]>')),
    ],
    REFERENCES: [
        (OK, '<a>&amp;&lt;&gt;&quot;&apos;</a>'),
        (OK, '<a b="&amp;&lt;&gt;&quot;&apos;"/>'),
        (OK, '<a>&#65;&#x41;&#x0041;&#0000065;&#xe9;&#xE9;</a>'),
        (OK, '<a>&#9;&#10;&#13;&#32;&#xD7FF;&#xE000;&#xFFFD;&#x10000;&#x10FFFF;</a>'),
        (OK, '<a b="&#60;&#38;&#x3C;"/>'),
        (OK, '<a>&#60;b&#62;</a>'),
        (OK, doctype('<!ENTITY e "x">', '<a>&e;</a>')),
        (OK, doctype('<!ENTITY e "x">', '<a b="&e;"/>')),
        (OK, doctype('<!ENTITY e "<b>x</b>">', '<a>&e;</a>')),
        (OK, doctype('<!ENTITY e "<b/>"><!ENTITY f "&e;&e;">', '<a>&f;</a>')),
        (OK, doctype('<!ENTITY e "&#60;b/>">', '<a>&e;</a>')),
        (OK, doctype('<!ENTITY e "&#38;#60;">', '<a>&e;</a>')),
        (OK, doctype('<!ENTITY e "&#38;#60;">', '<a b="&e;"/>')),
        (OK, doctype('<!ENTITY e "&#38;amp;">', '<a b="&e;"/>')),
        (OK, doctype('<!ENTITY e "a&lt;b">', '<a b="&e;">&e;</a>')),
        (OK, doctype('<!ENTITY e "x"><!ENTITY e "<y">', '<a>&e;</a>')),
        (OK, doctype('<!ENTITY e "<b>">', '<a/>')),
        (OK, doctype('<!ENTITY e "&e;">', '<a/>')),
        (OK, doctype('<!ENTITY e "&f;"><!ENTITY f "x">', '<a>&e;</a>')),
        (OK, doctype('<!ENTITY e "&undeclared;">', '<a/>')),
        (OK, doctype('<!ENTITY e SYSTEM "e.xml">', '<a/>')),
        (OK, doctype('<!NOTATION n SYSTEM "n"><!ENTITY e SYSTEM "e" NDATA n>', '<a/>')),
        (OK, doctype('<!NOTATION n SYSTEM "n"><!ENTITY e SYSTEM "e" NDATA n>'
                      '<!ATTLIST a b ENTITY #IMPLIED>', '<a b="e"/>')),
        (OK, doctype('<!ENTITY e "x">', '<a>&e;</a>',
                     '<?xml version="1.0" standalone="yes"?>')),
        (OK, doctype('<!ENTITY lt "&#38;#60;">', '<a>&lt;</a>')),
        (OK, '<!DOCTYPE a SYSTEM "a.dtd"><a>&undeclared;</a>'),
        (OK, '<!DOCTYPE a SYSTEM "a.dtd"><a b="&undeclared;"/>'),
        (OK, '<!DOCTYPE a PUBLIC "-//T//DTD a//EN" "a.dtd" [<!ENTITY e "x">]><a>&e;&f;</a>'),
        (OK, '<?xml version="1.0" standalone="no"?><!DOCTYPE a SYSTEM "a.dtd"><a>&f;</a>'),
        (OK, '<!DOCTYPE a SYSTEM "a.dtd" [<!ENTITY e "&undeclared;">]><a b="&e;"/>'),
        (OK, '<!DOCTYPE a SYSTEM "a.dtd" [<!ATTLIST a b CDATA "&undeclared;">]><a/>'),
        (OK, '<?xml version="1.0" standalone="yes"?><!DOCTYPE a SYSTEM "a.dtd" '
             '[<!ENTITY e "x">]><a>&e;</a>'),
        (OK, doctype('<!ENTITY % p "<!ELEMENT a ANY>">%p;', '<a>&undeclared;</a>')),
        (OK, doctype('<!ENTITY % p "<!ENTITY e \'x\'>">%p;', '<a b="&e;"/>')),
        (OK, doctype('<!ENTITY % p SYSTEM "p.ent">%p;<!ENTITY e "x">', '<a>&e;</a>')),
        (OK, doctype('<!ENTITY e "<b/>">', '<a>&e;&e;</a>')),
        (OK, doctype('<!ENTITY e "<![CDATA[x]]>">', '<a>&e;</a>')),
        (OK, doctype('<!ENTITY e "&amp;">', '<a>&e;</a>')),
        (OK, doctype('<!ENTITY e "&#38;amp;">', '<a>&e;</a>')),
        (OK, doctype('<!ENTITY e "\'">', "<a b='&e;'/>")),
        (OK, doctype('<!ENTITY e "&lt;">', '<a b="&e;"/>')),
        # Known difference: an external parsed entity, which we never read.
        (OK, doctype('<!ENTITY e SYSTEM "e.xml">', '<a>&e;</a>'), EXTERNAL_ENTITY_USED),
        (OK, doctype('<!ENTITY e SYSTEM "e.xml"><!ENTITY f "&e;">', '<a>&f;</a>'),
         EXTERNAL_ENTITY_USED),
        (OK, '<!DOCTYPE a SYSTEM "a.dtd" [<!ENTITY e SYSTEM "e.xml">]><a>&e;</a>',
         EXTERNAL_ENTITY_USED),
        # Known differences: an undeclared entity in the text of another entity, where the
        # external subset or an external parameter entity may declare it.
        (BAD, '<!DOCTYPE a SYSTEM "a.dtd" [<!ENTITY e "&undeclared;">]><a>&e;</a>',
         UNREAD_EXTERNAL_SUBSET),
        (BAD, doctype('<!ENTITY % p SYSTEM "p.ent"><!ENTITY e "&undeclared;">%p;', '<a>&e;</a>'),
         UNREAD_EXTERNAL_SUBSET),
        (BAD, doctype('<!ENTITY % p "<!ELEMENT a ANY>">%p;<!ENTITY e "&undeclared;">',
                      '<a>&e;</a>'), UNDECLARED_AFTER_PARAMETER_ENTITY),
        # Known differences: an undeclared entity after a reference to an external parameter
        # entity, which may declare it.
        (BAD, doctype('<!ENTITY % p SYSTEM "p.ent">%p;', '<a>&undeclared;</a>'),
         UNREAD_PARAMETER_ENTITY),
        (BAD, doctype('<!ENTITY % p PUBLIC "-//T//ENTITIES p//EN" "p.ent">%p;',
                      '<a b="&undeclared;"/>'), UNREAD_PARAMETER_ENTITY),
        (BAD, '<a>&undeclared;</a>'),
        (BAD, '<a b="&undeclared;"/>'),
        (BAD, doctype('<!ENTITY e "x">', '<a>&f;</a>')),
        (BAD, doctype('', '<a>&e;</a>')),
        (BAD, '<a>&amp</a>'),
        (BAD, '<a>&amp ;</a>'),
        (BAD, '<a>& amp;</a>'),
        (BAD, '<a>&</a>'),
        (BAD, '<a>a & b</a>'),
        (BAD, '<a>&;</a>'),
        (BAD, '<a>&1a;</a>'),
        (BAD, '<a>&AMP;</a>'),
        (BAD, '<a b="&"/>'),
        (BAD, '<a b="&amp"/>'),
        (BAD, '<a>&#;</a>'),
        (BAD, '<a>&#x;</a>'),
        (BAD, '<a>&#xg;</a>'),
        (BAD, '<a>&#65</a>'),
        (BAD, '<a>&#X41;</a>'),
        (BAD, '<a>&#-65;</a>'),
        (BAD, '<a>&# 65;</a>'),
        (BAD, '<a>&#65a;</a>'),
        (BAD, '<a>&#0;</a>'),
        (BAD, '<a>&#x1;</a>'),
        (BAD, '<a>&#x1F;</a>'),
        (BAD, '<a>&#xD800;</a>'),
        (BAD, '<a>&#xDFFF;</a>'),
        (BAD, '<a>&#xFFFE;</a>'),
        (BAD, '<a>&#xFFFF;</a>'),
        (BAD, '<a>&#x110000;</a>'),
        (BAD, '<a>&#99999999999999999999;</a>'),
        (BAD, '<a b="&#0;"/>'),
        (BAD, '&#65;<a/>'),
        (BAD, '<a/>&amp;'),
        (BAD, doctype('<!ENTITY e "x">', '&e;<a/>')),
        (BAD, doctype('<!ENTITY e SYSTEM "e.xml">', '<a b="&e;"/>')),
        (BAD, doctype('<!NOTATION n SYSTEM "n"><!ENTITY e SYSTEM "e" NDATA n>', '<a>&e;</a>')),
        (BAD, doctype('<!NOTATION n SYSTEM "n"><!ENTITY e SYSTEM "e" NDATA n>',
                      '<a b="&e;"/>')),
        (BAD, doctype('<!ENTITY e "&e;">', '<a>&e;</a>')),
        (BAD, doctype('<!ENTITY e "&f;"><!ENTITY f "&e;">', '<a>&e;</a>')),
        (BAD, doctype('<!ENTITY e "&f;"><!ENTITY f "&g;"><!ENTITY g "&e;">', '<a b="&e;"/>')),
        (BAD, doctype('<!ENTITY e "<b>">', '<a>&e;</a>')),
        (BAD, doctype('<!ENTITY e "</a>">', '<a>&e;')),
        (BAD, doctype('<!ENTITY e "<b>"><!ENTITY f "</b>">', '<a>&e;&f;</a>')),
        (BAD, doctype('<!ENTITY e "a<b">', '<a>&e;</a>')),
        (BAD, doctype('<!ENTITY e "&#38;">', '<a>&e;</a>')),
        (BAD, doctype('<!ENTITY e "&#38;#0;">', '<a>&e;</a>')),
        (BAD, doctype('<!ENTITY e "]]>">', '<a>&e;</a>')),
        (BAD, doctype('<!ENTITY e "<!--">', '<a>&e;--></a>')),
        (BAD, doctype('<!ENTITY e "<b/>">', '<a b="&e;"/>')),
        (BAD, doctype('<!ENTITY e "&#60;">', '<a b="&e;"/>')),
        (BAD, doctype('<!ENTITY e "&undeclared;">', '<a>&e;</a>')),
        (BAD, doctype('<!ENTITY e "&undeclared;">', '<a b="&e;"/>')),
        (BAD, doctype('<!ENTITY e SYSTEM "e.xml"><!ENTITY f "&e;">', '<a b="&f;"/>')),
        (BAD, '<?xml version="1.0" standalone="yes"?><!DOCTYPE a SYSTEM "a.dtd"><a>&f;</a>'),
        (BAD, '<?xml version="1.0" standalone="yes"?><!DOCTYPE a SYSTEM "a.dtd">'
              '<a b="&f;"/>'),
        (BAD, '<?xml version="1.0" standalone="yes"?>' +
              doctype('<!ENTITY % p SYSTEM "p.ent">%p;', '<a>&f;</a>')),
        (BAD, '<?xml version="1.0" standalone="yes"?><!DOCTYPE a SYSTEM "a.dtd" '
              '[<!ENTITY e "&f;">]><a>&e;</a>'),
        (BAD, '<?xml version="1.0" standalone="yes"?><!DOCTYPE a SYSTEM "a.dtd" '
              '[<!ENTITY e "&f;">]><a b="&e;"/>'),
        (BAD, '<?xml version="1.0" standalone="yes"?><!DOCTYPE a SYSTEM "a.dtd" '
              '[<!ATTLIST a b CDATA "&f;">]><a/>'),
        (BAD, '<!DOCTYPE a SYSTEM "a.dtd" [<!ENTITY e "<b>">]><a>&e;</a>'),
        (BAD, '<!DOCTYPE a SYSTEM "a.dtd" [<!ENTITY e "&e;">]><a>&e;</a>'),
        (BAD, doctype('<!ENTITY % p SYSTEM "p.ent">%p;<!ENTITY e "<b>">', '<a>&e;</a>')),
        (BAD, doctype('<!ENTITY e "<b>&f;</b>"><!ENTITY f "&#60;">', '<a>&e;</a>')),
        (BAD, doctype('<!ENTITY e "x">', '<a>&e</a>')),
        (BAD, doctype('<!ENTITY e "<?xml version=\'1.0\'?>x">', '<a>&e;</a>')),
        (BAD, doctype('<!ENTITY e "<!DOCTYPE b>">', '<a>&e;</a>')),
        (BAD, doctype('<!ENTITY e "<![CDATA[x">', '<a>&e;]]></a>')),
        (BAD, doctype('<!ENTITY e "&#38;">', '<a b="&e;"/>')),
        (BAD, doctype('<!ENTITY e "&#38;undeclared;">', '<a>&e;</a>')),
        (BAD, doctype('<!ENTITY e "a">', '<a>&e;</a><b/>')),
        (BAD, doctype('<!ENTITY e "<b/><c/>">', '&e;')),
        (BAD, doctype('<!ENTITY e "x">', '<a/>&e;')),
    ],
    TAGS: [
        (OK, '<a b="1" c=\'2\'/>'),
        (OK, '<a b = "1"\n\tc\r\n=\n\'2\' />'),
        (OK, '<a b="\'"/>'),
        (OK, '<a b=\'"\'/>'),
        (OK, '<a b=">"/>'),
        (OK, '<a b=""/>'),
        (OK, '<a b="&#60;"/>'),
        (OK, '<a b="1" B="2"/>'),
        (OK, '<a></a >'),
        (OK, '<a\n></a\n>'),
        (OK, '<a>text<b>more</b>tail</a>'),
        (OK, '<a><a><a/></a></a>'),
        (OK, '<a xml:lang="en" xml:space="preserve"/>'),
        (OK, '\n\t <a/> \n'),
        (OK, '<a/>\n<!-- c -->\n<?pi?>\n'),
        (BAD, ''),
        (BAD, ' \n'),
        (BAD, '<!-- only a comment -->'),
        (BAD, '<a b="1" b="2"/>'),
        (BAD, '<a b="1" c="2" b="1"/>'),
        (BAD, '<a b="<"/>'),
        (BAD, '<a b="x<y"/>'),
        (BAD, "<a b='<'/>"),
        (BAD, '<a b=1/>'),
        (BAD, '<a b="1"c="2"/>'),
        (BAD, '<a b/>'),
        (BAD, '<a b=/>'),
        (BAD, '<a b="1/>'),
        (BAD, '<a b="1\'/>'),
        (BAD, '<a "1"/>'),
        (BAD, '<a =\"1\"/>'),
        (BAD, '<a b=="1"/>'),
        (BAD, '<a></b>'),
        (BAD, '<a></A>'),
        (BAD, '<a><b></a></b>'),
        (BAD, '<a></ab>'),
        (BAD, '<ab></a>'),
        (BAD, '<a>'),
        (BAD, '<a><b/>'),
        (BAD, '</a>'),
        (BAD, '<a></a></a>'),
        (BAD, '<a/><b/>'),
        (BAD, 'text<a/>'),
        (BAD, '<a/>text'),
        (BAD, '<a/ >'),
        (BAD, '<a></ a>'),
        (BAD, '<a></a b="1">'),
        (BAD, '<a></a/>'),
        (BAD, '<a b="1" / >'),
        (BAD, '<a'),
        (BAD, '<a b="1"'),
        (BAD, '<a><</a>'),
        (BAD, '<a>< b/></a>'),
        (BAD, '<a><!b/></a>'),
        (BAD, '<a>x</a><!DOCTYPE a>'),
    ],
    DOCTYPE: [
        (OK, '<!DOCTYPE a><a/>'),
        (OK, '<!DOCTYPE a []><a/>'),
        (OK, '<!DOCTYPE a [ ] ><a/>'),
        (OK, '<!DOCTYPE\na\n[\n]\n><a/>'),
        (OK, '<!DOCTYPE b><a/>'),
        (OK, '<!DOCTYPE a SYSTEM "a.dtd"><a/>'),
        (OK, "<!DOCTYPE a SYSTEM 'a\"b.dtd'><a/>"),
        (OK, '<!DOCTYPE a SYSTEM ""><a/>'),
        (OK, '<!DOCTYPE a PUBLIC "-//T//DTD a 1.0//EN" "a.dtd"><a/>'),
        (OK, '<!DOCTYPE a PUBLIC "a b\n-\'()+,./:=?;!*#@$_%" "a.dtd"><a/>'),
        (OK, '<!DOCTYPE a PUBLIC "a\'b" "a.dtd"><a/>'),
        (OK, '<!DOCTYPE a PUBLIC "" "a.dtd"><a/>'),
        (OK, '<!DOCTYPE a SYSTEM "a.dtd" [<!ELEMENT a EMPTY>]><a/>'),
        (OK, '<!DOCTYPE a SYSTEM "a.dtd"[<!ELEMENT a EMPTY>]><a/>'),
        (OK, '<!DOCTYPE a SYSTEM "a.dtd" ><a/>'),
        (OK, '<!-- c --><?pi?><!DOCTYPE a><!-- c --><?pi?><a/>'),
        (OK, '<?xml version="1.0"?><!DOCTYPE a><a/>'),
        (OK, doctype('<!-- c --><?pi x?> \n\t<!ELEMENT a ANY><!-- c -->')),
        (OK, doctype('<!ENTITY % p "<!ELEMENT a ANY>">%p;')),
        (OK, doctype('<!ENTITY % p "<!ELEMENT a ANY>"> %p; <!ELEMENT b ANY>')),
        (OK, doctype('<!ENTITY % p "<!ENTITY e \'x\'>">%p;', '<a>&e;</a>')),
        (OK, doctype('<!ENTITY % p SYSTEM "p.ent">%p;')),
        (OK, doctype('<!ENTITY % p "<!ELEMENT a ANY>">%p;%q;')),
        (OK, doctype('<!ENTITY % p "<!ELEMENT a ANY>">%p;<!ATTLIST a b CDATA "&undeclared;">')),
        (OK, '<?xml version="1.0" standalone="yes"?><!DOCTYPE a SYSTEM "a.dtd"><a/>'),
        # An internal parameter entity is read where it is referred to: its declarations count.
        (OK, doctype('<!ENTITY % p "<!ATTLIST a b CDATA \'x&#38;#60;\'>">%p;', '<a b="y"/>')),
        (OK, doctype('<!ENTITY % p "<!ENTITY e \'<b/>\'>">%p;', '<a>&e;&e;</a>')),
        (OK, doctype('<!ENTITY % p "<!ENTITY e \'<b>\'>"><!ENTITY e "x">%p;', '<a>&e;</a>')),
        (OK, doctype('<!ENTITY % p "<!NOTATION n SYSTEM \'n\'>">%p;'
                     '<!ENTITY e SYSTEM "e" NDATA n><!ATTLIST a b ENTITY "e">')),
        (OK, doctype('<!ENTITY % p "<?pi x?> <!-- c -->\n<!ELEMENT a ANY>">%p;')),
        (OK, doctype('<!ENTITY % p "&#37;q;"><!ENTITY % q "<!ENTITY e \'x\'>">%p;',
                     '<a>&e;</a>')),
        (OK, doctype('<!ENTITY % p "<!ENTITY &#37; q \'<!ENTITY e &#34;x&#34;>\'>">%p;%q;',
                     '<a>&e;</a>')),
        (OK, doctype('<!ENTITY % p "&#37;q;">%p;<!ENTITY % q "<!ELEMENT a ANY>">')),
        (OK, doctype('<!ENTITY % x SYSTEM "x.ent"><!ENTITY % p "&#37;x;">%p;',
                     '<a>&undeclared;</a>')),
        (OK, doctype('<!ENTITY % p "<!ENTITY e \'x\'>">%p;', '<a>&e;</a>',
                     '<?xml version="1.0" standalone="yes"?>')),
        # Known differences: libxml2 reads a reference inside a declaration of an internal
        # parameter entity's text.
        (OK, doctype('<!ENTITY % q "ANY"><!ENTITY % p "<!ELEMENT a &#37;q;>">%p;'),
         LAX_PARAMETER_ENTITY_IN_DECLARATION),
        (OK, doctype('<!ENTITY % q "x"><!ENTITY % p "<!ENTITY e \'&#37;q;\'>">%p;'),
         LAX_PARAMETER_ENTITY_IN_DECLARATION),
        # Known differences: an undeclared entity in a declaration of a parameter entity's text.
        (BAD, doctype('<!ENTITY % p "<!ATTLIST a b CDATA \'&undeclared;\'>">%p;'),
         UNDECLARED_AFTER_PARAMETER_ENTITY),
        (BAD, doctype('<!ENTITY % p "<!ENTITY e \'&undeclared;\'>">%p;'),
         UNDECLARED_AFTER_PARAMETER_ENTITY),
        # Known differences: what an external parameter entity, not read, may have declared.
        (BAD, doctype('<!ENTITY % p SYSTEM "p.ent">%p;%q;'), UNREAD_PARAMETER_ENTITY),
        (BAD, doctype('<!ENTITY % p SYSTEM "p.ent">%p;<!ATTLIST a b CDATA "&undeclared;">'),
         UNREAD_PARAMETER_ENTITY),
        # Known difference: libxml2 lets it through.
        (OK, '<!DOCTYPEa><a/>', LAX_DOCTYPE_SPACE),
        (OK, '<!DOCTYPE a SYSTEM "a.dtd" [%p;]><a/>'),
        (BAD, '<!DOCTYPE><a/>'),
        (BAD, '<!DOCTYPE a'),
        (BAD, '<!DOCTYPE a [<a/>'),
        (BAD, '<!DOCTYPE 1a><a/>'),
        (BAD, '<!doctype a><a/>'),
        (BAD, '<!DOCTYPE a [><a/>'),
        (BAD, '<!DOCTYPE a []<a/>'),
        (BAD, '<!DOCTYPE a ]><a/>'),
        (BAD, '<!DOCTYPE a [] x><a/>'),
        (BAD, '<!DOCTYPE a [] []><a/>'),
        (BAD, '<!DOCTYPE a [] SYSTEM "a.dtd"><a/>'),
        (BAD, '<!DOCTYPE a SYSTEM><a/>'),
        (BAD, '<!DOCTYPE a SYSTEM a.dtd><a/>'),
        (BAD, '<!DOCTYPE a SYSTEM"a.dtd"><a/>'),
        (BAD, '<!DOCTYPE a system "a.dtd"><a/>'),
        (BAD, '<!DOCTYPE aSYSTEM "a.dtd"><a/>'),
        (BAD, '<!DOCTYPE a SYSTEM "a.dtd" "b.dtd"><a/>'),
        (BAD, '<!DOCTYPE a PUBLIC "p"><a/>'),
        (BAD, '<!DOCTYPE a PUBLIC "p""a.dtd"><a/>'),
        (BAD, '<!DOCTYPE a PUBLIC><a/>'),
        (BAD, '<!DOCTYPE a PUBLIC "{}" "a.dtd"><a/>'),
        (BAD, '<!DOCTYPE a PUBLIC "a\tb" "a.dtd"><a/>'),
        (BAD, '<!DOCTYPE a PUBLIC "a|b" "a.dtd"><a/>'),
        (BAD, '<!DOCTYPE a PUBLIC "a<b" "a.dtd"><a/>'),
        (BAD, '<!DOCTYPE a PUBLIC \'a"b\' "a.dtd"><a/>'),
        (BAD, '<!DOCTYPE a PUBLIC "\u00e9" "a.dtd"><a/>'),
        (BAD, '<!DOCTYPE a PUBLIC "a~b" "a.dtd"><a/>'),
        (BAD, '<!DOCTYPE a><!DOCTYPE a><a/>'),
        (BAD, '<a/><!DOCTYPE a>'),
        (BAD, doctype('<![INCLUDE[<!ELEMENT a ANY>]]>')),
        (BAD, doctype('<![IGNORE[<!ELEMENT a ANY>]]>')),
        (BAD, '<!DOCTYPE a SYSTEM "a.dtd" [<![INCLUDE[<!ELEMENT a ANY>]]>]><a/>'),
        (BAD, doctype('%p;')),
        (BAD, doctype('%p;<!ENTITY % p "<!ELEMENT a ANY>">')),
        (BAD, doctype('<!ENTITY % p "<!ELEMENT a ANY>">%p')),
        (BAD, doctype('<!ENTITY % p "junk">%p;')),
        (BAD, doctype('<!ENTITY % p "<!ELEMENT a">%p; ANY>')),
        (BAD, doctype('<!ENTITY % p "<!ENTITY e \'<b>\'>">%p;', '<a>&e;</a>')),
        (BAD, doctype('<!ENTITY % p "<!ATTLIST a b CDATA \'x\'>">%p;<!ATTLIST a b CDATA "<">')),
        (BAD, doctype('<!ENTITY % p "<!ELEMENT a ANY>">% p;')),
        (BAD, doctype('<!ENTITY % p "<!ELEMENT a ANY>">%p ;')),
        (BAD, doctype('<!ENTITY % p "<!ATTLIST a b CDATA \'&#60;\'>">%p;')),
        (BAD, doctype('<!ENTITY % p "<!ENTITY e \'x\'>"><!ENTITY e "<b>">%p;', '<a>&e;</a>')),
        (BAD, doctype('<!ENTITY % p "<!NOTATION n>">%p;')),
        (BAD, doctype('<!ENTITY % q "<!ENTITY e \'<b>\'>"><!ENTITY % p "&#37;q;">%p;',
                      '<a>&e;</a>')),
        (BAD, doctype('<!ENTITY % q "junk"><!ENTITY % p "<!ELEMENT a ANY>&#37;q;">%p;')),
        (BAD, doctype('<!ENTITY % p "&#37;p;">%p;')),
        (BAD, doctype('<!ENTITY % p "&#37;q;"><!ENTITY % q "&#37;p;">%p;')),
        (BAD, doctype('<!ENTITY % p "<!ELEMENT a ANY>]">%p;')),
        (BAD, doctype('<!ENTITY % p "<!--">%p; -->')),
        (BAD, doctype('<!ENTITY % p "<![INCLUDE[<!ELEMENT a ANY>]]>">%p;')),
        (BAD, doctype('<!ENTITY % p "<![IGNORE[<!ELEMENT a ANY>]]>">%p;')),
        (BAD, doctype('<!ENTITY % p "<?xml version=\'1.0\'?>">%p;')),
        (BAD, doctype('<!ENTITY % p "&#37;undeclared;">%p;', '<a/>',
                      '<?xml version="1.0" standalone="yes"?>')),
        (BAD, doctype('<!ENTITY % p "ANY"><!ELEMENT a %p;>')),
        (BAD, doctype('<!ENTITY % p "a"><!ELEMENT %p; ANY>')),
        (BAD, doctype('<!ENTITY % p "(b)"><!ELEMENT a (c|%p;)>')),
        (BAD, doctype('<!ENTITY % p "CDATA"><!ATTLIST a b %p; #IMPLIED>')),
        (BAD, doctype('<!ENTITY % p "#IMPLIED"><!ATTLIST a b CDATA %p;>')),
        (BAD, doctype('<!ENTITY % p "x"><!ENTITY e %p;>')),
        (BAD, doctype('<!ENTITY % p "x"><!ENTITY e "%p;">')),
        (BAD, doctype('<!ENTITY % p "SYSTEM \'n\'"><!NOTATION n %p;>')),
        (BAD, '<!DOCTYPE a SYSTEM "a.dtd" [<!ELEMENT a %p;>]><a/>'),
        (BAD, '<?xml version="1.0" standalone="yes"?><!DOCTYPE a SYSTEM "a.dtd" [%p;]><a/>'),
        (BAD, doctype('junk')),
        (BAD, doctype('<!-- a -- b -->')),
        (BAD, doctype('<b/>')),
        (BAD, doctype('<!FOO a>')),
        (BAD, doctype('&e;')),
        (BAD, doctype(']')),
    ],
    ELEMENTS: [
        (OK, doctype('<!ELEMENT a EMPTY>')),
        (OK, doctype('<!ELEMENT a ANY>')),
        (OK, doctype('<!ELEMENT a (#PCDATA)>')),
        (OK, doctype('<!ELEMENT a (#PCDATA)*>')),
        (OK, doctype('<!ELEMENT a ( #PCDATA ) >')),
        (OK, doctype('<!ELEMENT a (#PCDATA|b)*>')),
        (OK, doctype('<!ELEMENT a ( #PCDATA | b | c:d )* >')),
        (OK, doctype('<!ELEMENT a (b)>')),
        (OK, doctype('<!ELEMENT a (b,c)>')),
        (OK, doctype('<!ELEMENT a (b|c)>')),
        (OK, doctype('<!ELEMENT a (b?,c*,d+)>')),
        (OK, doctype('<!ELEMENT a ((b|c),d)*>')),
        (OK, doctype('<!ELEMENT a (b,(c|d)+)?>')),
        (OK, doctype('<!ELEMENT a ( b , ( c | d )+ ) >')),
        (OK, doctype('<!ELEMENT a ((((b))))>')),
        (OK, doctype('<!ELEMENT a ((b,c)|(d,e))+>')),
        (OK, doctype('<!ELEMENT a (b?)+>')),
        (OK, doctype('<!ELEMENT\na\n(b\n|\nc)\n>')),
        (OK, doctype('<!ELEMENT a:b EMPTY>')),
        (OK, doctype('<!ELEMENT \u00e9 EMPTY>')),
        (OK, doctype('<!ELEMENT b EMPTY><!ELEMENT c ANY>')),
        # Left to validation; lxml refuses the second.
        (OK, doctype('<!ELEMENT a (#PCDATA|b|b)*>')),
        (OK, doctype('<!ELEMENT a ANY><!ELEMENT a EMPTY>')),
        (BAD, doctype('<!ELEMENT a>')),
        (BAD, doctype('<!ELEMENT a >')),
        (BAD, doctype('<!ELEMENT a empty>')),
        (BAD, doctype('<!ELEMENT a Any>')),
        (BAD, doctype('<!ELEMENT a EMPTY ANY>')),
        (BAD, doctype('<!ELEMENT a CDATA>')),
        (BAD, doctype('<!ELEMENT a #PCDATA>')),
        (BAD, doctype('<!ELEMENT a (#PCDATA|b)>')),
        (BAD, doctype('<!ELEMENT a (b|#PCDATA)*>')),
        (BAD, doctype('<!ELEMENT a (#PCDATA)+>')),
        (BAD, doctype('<!ELEMENT a (#PCDATA)?>')),
        (BAD, doctype('<!ELEMENT a (#PCDATA|b)+>')),
        (BAD, doctype('<!ELEMENT a (#PCDATA,b)*>')),
        (BAD, doctype('<!ELEMENT a (#PCDATA|#PCDATA)*>')),
        (BAD, doctype('<!ELEMENT a (#PCDATA|(b|c))*>')),
        (BAD, doctype('<!ELEMENT a (#pcdata)>')),
        (BAD, doctype('<!ELEMENT a ((#PCDATA))>')),
        (BAD, doctype('<!ELEMENT a (b,c|d)>')),
        (BAD, doctype('<!ELEMENT a (b|c,d)>')),
        (BAD, doctype('<!ELEMENT a ()>')),
        (BAD, doctype('<!ELEMENT a (b,)>')),
        (BAD, doctype('<!ELEMENT a (|b)>')),
        (BAD, doctype('<!ELEMENT a (b c)>')),
        (BAD, doctype('<!ELEMENT a (b>')),
        (BAD, doctype('<!ELEMENT a (b))>')),
        (BAD, doctype('<!ELEMENT a b>')),
        (BAD, doctype('<!ELEMENT a (b)**>')),
        (BAD, doctype('<!ELEMENT a (b) *>')),
        (BAD, doctype('<!ELEMENT a (b *)>')),
        (BAD, doctype('<!ELEMENT a (1b)>')),
        (BAD, doctype('<!ELEMENT a(b)>')),
        (BAD, doctype('<!ELEMENTa EMPTY>')),
        (BAD, doctype('<!ELEMENT 1a EMPTY>')),
        (BAD, doctype('<!ELEMENT a EMPTY')),
        (BAD, doctype('<!element a EMPTY>')),
        (BAD, doctype('<!ELEMENT EMPTY>')),
    ],
    ATTLISTS: [
        (OK, doctype('<!ATTLIST a b CDATA #IMPLIED>')),
        (OK, doctype('<!ATTLIST a b CDATA #REQUIRED>')),
        (OK, doctype('<!ATTLIST a b CDATA "x">')),
        (OK, doctype("<!ATTLIST a b CDATA 'x'>")),
        (OK, doctype('<!ATTLIST a b CDATA #FIXED "x">')),
        (OK, doctype('<!ATTLIST a b CDATA "">')),
        (OK, doctype('<!ATTLIST a b ID #IMPLIED>')),
        (OK, doctype('<!ATTLIST a b IDREF #IMPLIED c IDREFS #IMPLIED>')),
        (OK, doctype('<!ATTLIST a b ENTITY #IMPLIED c ENTITIES #IMPLIED>')),
        (OK, doctype('<!ATTLIST a b NMTOKEN "x" c NMTOKENS "x y">')),
        (OK, doctype('<!ATTLIST a b (x|y|z) "x">')),
        (OK, doctype('<!ATTLIST a b ( x | y ) #IMPLIED>')),
        (OK, doctype('<!ATTLIST a b (1|-2|.3) "1">')),
        (OK, doctype('<!ATTLIST a b (x) #FIXED "x">')),
        (OK, doctype('<!NOTATION n SYSTEM "n"><!ATTLIST a b NOTATION (n) #IMPLIED>')),
        (OK, doctype('<!ATTLIST a b NOTATION ( n | m ) #IMPLIED>')),
        (OK, doctype('<!ATTLIST a>')),
        (OK, doctype('<!ATTLIST a >')),
        (OK, doctype('<!ATTLIST b c CDATA #IMPLIED>')),
        (OK, doctype('<!ATTLIST a b CDATA "x"><!ATTLIST a b CDATA "y">')),
        (OK, doctype('<!ATTLIST a b CDATA "1" b CDATA "2">')),
        (OK, doctype('<!ATTLIST a\n\tb\tCDATA\r\n#IMPLIED\n>')),
        (OK, doctype('<!ATTLIST a b CDATA "&#60;&lt;&amp;&#38;">')),
        (OK, doctype('<!ENTITY e "v"><!ATTLIST a b CDATA "&e;">')),
        (OK, doctype('<!ENTITY e "&#38;#60;"><!ATTLIST a b CDATA "&e;">')),
        (OK, doctype('<!ATTLIST a b CDATA "\'">')),
        (OK, doctype('<!ATTLIST a b CDATA "x">', '<a b="y"/>')),
        (OK, doctype('<!ATTLIST a b:c CDATA "x">', '<a xmlns:b="urn:u"/>')),
        (OK, doctype('<!ATTLIST a b CDATA ">">')),
        # Left to validation; lxml refuses all but the first.
        (OK, doctype('<!ATTLIST a b (x) "y" c ID "x">')),
        (OK, doctype('<!ATTLIST a b ID #IMPLIED c ID #IMPLIED>')),
        (OK, doctype('<!ATTLIST a b (x|x) #IMPLIED>')),
        (OK, doctype('<!ATTLIST a b NMTOKEN "x y">')),
        (BAD, doctype('<!ATTLIST a b CDATA>')),
        (BAD, doctype('<!ATTLIST a b #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b>')),
        (BAD, doctype('<!ATTLIST>')),
        (BAD, doctype('<!ATTLIST a b STRING #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b cdata #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b CDATA #DEFAULT>')),
        (BAD, doctype('<!ATTLIST a b CDATA #implied>')),
        (BAD, doctype('<!ATTLIST a b CDATA # IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b CDATA #FIXED>')),
        (BAD, doctype('<!ATTLIST a b CDATA #FIXED"x">')),
        (BAD, doctype('<!ATTLIST a b CDATA #IMPLIED "x">')),
        (BAD, doctype('<!ATTLIST a b CDATA x>')),
        (BAD, doctype('<!ATTLIST a b CDATA "<">')),
        (BAD, doctype('<!ATTLIST a b CDATA "a<b">')),
        (BAD, doctype('<!ATTLIST a b CDATA "&">')),
        (BAD, doctype('<!ATTLIST a b CDATA "&#0;">')),
        (BAD, doctype('<!ATTLIST a b CDATA "&undeclared;">')),
        (BAD, doctype('<!ATTLIST a b CDATA "&e;"><!ENTITY e "x">')),
        (BAD, doctype('<!ENTITY e "&#60;"><!ATTLIST a b CDATA "&e;">')),
        (BAD, doctype('<!ENTITY e "<b/>"><!ATTLIST a b CDATA "&e;">')),
        (BAD, doctype('<!ENTITY e SYSTEM "e.xml"><!ATTLIST a b CDATA "&e;">')),
        (BAD, doctype('<!NOTATION n SYSTEM "n"><!ENTITY e SYSTEM "e" NDATA n>'
                      '<!ATTLIST a b CDATA "&e;">')),
        (BAD, doctype('<!ENTITY e "&e;"><!ATTLIST a b CDATA "&e;">')),
        (BAD, doctype('<!ATTLIST a b (x|) #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b () #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b (x y) #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b (x,y) #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b (x|y #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b (x|y)#IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b (x@) #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b ("x") #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b NOTATION #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b NOTATION (1n) #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b NOTATION(n) #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b NOTATION () #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a bCDATA #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b CDATA#IMPLIED>')),
        (BAD, doctype('<!ATTLIST ab CDATA #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b CDATA #IMPLIED c>')),
        (BAD, doctype('<!ATTLIST a b CDATA "x"c CDATA "y">')),
        (BAD, doctype('<!ATTLIST a 1b CDATA #IMPLIED>')),
        (BAD, doctype('<!ATTLIST a b CDATA "x"')),
        (BAD, doctype('<!ATTLIST a b CDATA #IMPLIED')),
        (BAD, doctype('<!ATTLIST a b CDATA "x>')),
        (BAD, doctype('<!attlist a b CDATA #IMPLIED>')),
    ],
    ENTITIES: [
        (OK, doctype('<!ENTITY e "x">')),
        (OK, doctype("<!ENTITY e 'x'>")),
        (OK, doctype('<!ENTITY e "">')),
        (OK, doctype('<!ENTITY e "a\'b">')),
        (OK, doctype('<!ENTITY e "x" >')),
        (OK, doctype('<!ENTITY\ne\n"x"\n>')),
        (OK, doctype('<!ENTITY e "&#38;&#x26;&amp;&f;">')),
        (OK, doctype('<!ENTITY e SYSTEM "e.xml">')),
        (OK, doctype('<!ENTITY e SYSTEM \'e"x.xml\'>')),
        (OK, doctype('<!ENTITY e PUBLIC "-//T//ENTITIES e//EN" "e.xml">')),
        (OK, doctype('<!NOTATION n SYSTEM "n"><!ENTITY e SYSTEM "e" NDATA n>')),
        (OK, doctype('<!ENTITY e SYSTEM "e" NDATA undeclared>')),
        (OK, doctype('<!ENTITY e PUBLIC "-//T//NOTATION n//EN" "e" NDATA n>')),
        (OK, doctype('<!ENTITY % p "x">')),
        (OK, doctype('<!ENTITY % p \'<!ELEMENT a ANY>\'>')),
        (OK, doctype('<!ENTITY % p SYSTEM "p.ent">')),
        (OK, doctype('<!ENTITY % p PUBLIC "-//T//ENTITIES p//EN" "p.ent">')),
        (OK, doctype('<!ENTITY e "x"><!ENTITY e "y">')),
        (OK, doctype('<!ENTITY % e "x"><!ENTITY e "y">')),
        (OK, doctype('<!ENTITY e-f.g_h "x">')),
        (OK, doctype('<!ENTITY \u00e9 "x">', '<a>&\u00e9;</a>')),
        (OK, doctype('<!ENTITY lt "&#38;#60;"><!ENTITY amp "&#38;#38;">')),
        (OK, doctype('<!ENTITY gt ">"><!ENTITY apos "\'"><!ENTITY quot \'"\'>')),
        (OK, doctype('<!ENTITY e "<b>x</b><!-- c --><?pi?><![CDATA[y]]>">')),
        (BAD, doctype('<!ENTITY e x>')),
        (BAD, doctype('<!ENTITY e "x>')),
        (BAD, doctype('<!ENTITY e "x" "y">')),
        (BAD, doctype('<!ENTITY e>')),
        (BAD, doctype('<!ENTITY "x">')),
        (BAD, doctype('<!ENTITY e"x">')),
        (BAD, doctype('<!ENTITYe "x">')),
        (BAD, doctype('<!ENTITY 1e "x">')),
        (BAD, doctype('<!ENTITY e "x"')),
        (BAD, doctype('<!entity e "x">')),
        (BAD, doctype('<!ENTITY e SYSTEM>')),
        (BAD, doctype('<!ENTITY e SYSTEM e.xml>')),
        (BAD, doctype('<!ENTITY e SYSTEM"e.xml">')),
        (BAD, doctype('<!ENTITY e PUBLIC "p">')),
        (BAD, doctype('<!ENTITY e PUBLIC "{p}" "e.xml">')),
        (BAD, doctype('<!ENTITY e system "e.xml">')),
        (BAD, doctype('<!ENTITY % p SYSTEM "p" NDATA n>')),
        (BAD, doctype('<!ENTITY e "x" NDATA n>')),
        (BAD, doctype('<!ENTITY e SYSTEM "e"NDATA n>')),
        (BAD, doctype('<!ENTITY e SYSTEM "e" NDATA>')),
        (BAD, doctype('<!ENTITY e SYSTEM "e" NDATAn>')),
        (BAD, doctype('<!ENTITY e SYSTEM "e" ndata n>')),
        (BAD, doctype('<!ENTITY %p "x">')),
        (BAD, doctype('<!ENTITY% p "x">')),
        (BAD, doctype('<!ENTITY % p"x">')),
        (BAD, doctype('<!ENTITY e "a&b">')),
        (BAD, doctype('<!ENTITY e "a&">')),
        (BAD, doctype('<!ENTITY e "&#;">')),
        (BAD, doctype('<!ENTITY e "&#0;">')),
        (BAD, doctype('<!ENTITY e "&#xD800;">')),
        (BAD, doctype('<!ENTITY e "%p;">')),
        (BAD, doctype('<!ENTITY % p "x"><!ENTITY e "%p;">')),
        (BAD, doctype('<!ENTITY % p "%p;">')),
        (BAD, doctype('<!ENTITY e "\x01">')),
    ],
    NOTATIONS: [
        (OK, doctype('<!NOTATION n SYSTEM "n">')),
        (OK, doctype('<!NOTATION n SYSTEM \'n\'>')),
        (OK, doctype('<!NOTATION n SYSTEM "">')),
        (OK, doctype('<!NOTATION n SYSTEM \'a"b\'>')),
        (OK, doctype('<!NOTATION n PUBLIC "-//T//NOTATION n//EN">')),
        (OK, doctype('<!NOTATION n PUBLIC "-//T//NOTATION n//EN" "n">')),
        (OK, doctype('<!NOTATION n PUBLIC \'-//T//NOTATION n//EN\' \'n\'>')),
        (OK, doctype('<!NOTATION n PUBLIC "">')),
        (OK, doctype('<!NOTATION n PUBLIC "p" >')),
        (OK, doctype('<!NOTATION\nn\nSYSTEM\n"n"\n>')),
        (OK, doctype('<!NOTATION n SYSTEM "n"><!NOTATION m PUBLIC "m">')),
        (OK, doctype('<!NOTATION n SYSTEM "a"><!NOTATION n SYSTEM "b">')),
        (BAD, doctype('<!NOTATION n>')),
        (BAD, doctype('<!NOTATION n SYSTEM>')),
        (BAD, doctype('<!NOTATION n PUBLIC>')),
        (BAD, doctype('<!NOTATION n "n">')),
        (BAD, doctype('<!NOTATION n SYSTEM "n" "m">')),
        (BAD, doctype('<!NOTATION n SYSTEM n>')),
        (BAD, doctype('<!NOTATION n PUBLIC "{}">')),
        (BAD, doctype('<!NOTATION n PUBLIC "a\tb">')),
        (BAD, doctype('<!NOTATION n PUBLIC "p""n">')),
        (BAD, doctype('<!NOTATION n PUBLIC"p">')),
        (BAD, doctype('<!NOTATION n PUBLIC "p" "n" "m">')),
        (BAD, doctype('<!NOTATION 1n SYSTEM "n">')),
        (BAD, doctype('<!NOTATION n system "n">')),
        (BAD, doctype('<!NOTATIONn SYSTEM "n">')),
        (BAD, doctype('<!NOTATION nSYSTEM "n">')),
        (BAD, doctype('<!NOTATION n SYSTEM "n"')),
        (BAD, doctype('<!NOTATION SYSTEM "n">')),
        (BAD, doctype('<!notation n SYSTEM "n">')),
        (BAD, doctype('<!NOTATION n SYSTEM "n" NDATA m>')),
    ],
    NAMESPACES: [
        (OK, '<a xmlns="urn:u"/>'),
        (OK, '<a xmlns=""/>'),
        (OK, '<p:a xmlns:p="urn:u"/>'),
        (OK, '<p:a xmlns:p="urn:u"></p:a>'),
        (OK, '<a xmlns:p="urn:u" p:b="1"/>'),
        (OK, '<p:a xmlns:p="urn:u"><p:b p:c="1"/></p:a>'),
        (OK, '<a xmlns:p="urn:u"><b xmlns:p="urn:v" p:c="1"/></a>'),
        (OK, '<a xmlns:p="urn:u" xmlns:q="urn:v" p:x="1" q:x="2"/>'),
        (OK, '<a xmlns="urn:u" xmlns:p="urn:u" x="1" p:x="2"/>'),
        (OK, '<a xmlns:xml="http://www.w3.org/XML/1998/namespace"/>'),
        (OK, '<a xml:lang="en" xml:other="x"/>'),
        (OK, '<xml:a/>'),
        # Namespace names are URI references.
        (BAD, '<a xmlns:p="a b"><p:b/></a>'),
        (BAD, '<a xmlns:p="u&#9;v"/>'),
        (BAD, '<a xmlns="urn:\u00e9"/>'),
        (BAD, '<a xmlns="a b"/>'),
        (BAD, '<a xmlns:p="a%zz"/>'),
        (BAD, '<a xmlns:p="a#b#c"/>'),
        (BAD, '<a xmlns:p="::"/>'),
        (BAD, '<a xmlns:p="a{b}"/>'),
        (OK, '<a xmlns:p="a%20b" xmlns:q="http://[::1]/x?y#z" xmlns:r="rel/a:b"/>'),
        (BAD, '<a xml:lang="en" xml:b:c="x"/>'),
        (BAD, '<a xml:lang="en" xml:lang="fr"/>'),
        (BAD, '<a xml:="x"/>'),
        (BAD, '<a xmlns:p="urn:xml" xml:k="1" p:k="2"><p:b xmlns:p="http://www.w3.org/XML/1998/namespace"/></a>'),
        (OK, '<xmlns/>'),
        (OK, '<a xmlns:p="urn:u" p:xmlns="1"/>'),
        (OK, '<a xmlns:p="http://www.w3.org/XML/1998/namespace/x"/>'),
        (OK, '<a xmlns:p="relative"/>'),
        (OK, '<a xmlns="urn:u"><b xmlns=""/></a>'),
        (OK, '<?pi?><a/>'),
        (OK, doctype('<!ENTITY e "x">', '<a>&e;</a>')),
        (OK, doctype('<!ELEMENT p:a ANY><!ATTLIST p:a xmlns:p CDATA #FIXED "urn:u">',
                     '<p:a xmlns:p="urn:u"/>')),
        (OK, doctype('<!ATTLIST a xmlns:p CDATA "urn:u">', '<a><p:b/></a>')),
        (OK, doctype('<!ENTITY e "<p:b/>">', '<a xmlns:p="urn:u">&e;</a>')),
        (OK, '<!DOCTYPE p:a><p:a xmlns:p="urn:u"/>'),
        (OK, doctype('<!ELEMENT p:a ANY><!ATTLIST p:a q:b CDATA #IMPLIED>')),
        (OK, doctype('<!ENTITY e SYSTEM "e" NDATA a:b>')),
        (OK, doctype('<!NOTATION n SYSTEM "n"><!ATTLIST a t NOTATION (n|a:b) #IMPLIED>')),
        # Refused by lxml; xmllint reports a namespace error and loads them.
        (BAD, '<p:a/>'),
        (BAD, '<a p:b="1"/>'),
        (BAD, '<a><p:b xmlns:p="urn:u"/><p:c/></a>'),
        (BAD, '<p:a xmlns:p="urn:u"><q:b/></p:a>'),
        (BAD, '<a:b:c xmlns:a="urn:u"/>'),
        (BAD, '<a xmlns:a="urn:u" a:b:c="1"/>'),
        (BAD, '<foo: />'),
        (BAD, '<a foo:="1"/>'),
        (BAD, '<:foo/>'),
        (BAD, '<a :b="1"/>'),
        (BAD, '<a xmlns:="urn:u"/>'),
        (BAD, '<a xmlns:p=""/>'),
        (BAD, '<a xmlns:p="urn:u"><b xmlns:p=""/></a>'),
        (BAD, '<a xmlns:xml="urn:u"/>'),
        (BAD, '<a xmlns:xml=""/>'),
        (BAD, '<a xmlns:xmlns="urn:u"/>'),
        (BAD, '<a xmlns:xmlns="http://www.w3.org/2000/xmlns/"/>'),
        (BAD, '<a xmlns:p="http://www.w3.org/XML/1998/namespace"/>'),
        (BAD, '<a xmlns:p="http://www.w3.org/2000/xmlns/"/>'),
        (BAD, '<a xmlns="http://www.w3.org/XML/1998/namespace"/>'),
        (BAD, '<a xmlns="http://www.w3.org/2000/xmlns/"/>'),
        (BAD, '<xmlns:a/>'),
        (BAD, '<a xmlns:p="urn:u" xmlns:q="urn:u" p:x="1" q:x="2"/>'),
        (BAD, '<a xmlns:p="urn:u"><b xmlns:q="urn:u" p:x="1" q:x="2"/></a>'),
        (BAD, '<a xmlns:p="urn:u" xmlns:q="urn:u"><b p:x="1" q:x="2"/></a>'),
        (BAD, '<a xmlns:p="urn:u" p:x="1" p:x="2"/>'),
        (BAD, '<a xmlns:1="urn:u"/>'),
        (BAD, '<a xmlns:p:q="urn:u"/>'),
        (BAD, '<?a:b x?><a/>'),
        (BAD, '<a><?a:b?></a>'),
        (BAD, doctype('<?a:b?>')),
        (BAD, doctype('<!ENTITY a:b "x">')),
        (BAD, doctype('<!ENTITY % a:b "x">')),
        (BAD, doctype('<!NOTATION a:b SYSTEM "x">')),
        (BAD, doctype('<!ATTLIST a b:c CDATA "x">')),
        (BAD, doctype('<!ENTITY e "<p:b/>">', '<a>&e;</a>')),
    ],
}


def xmllint(path):
    """(verdict, whether a namespace error was reported, message)."""
    run = subprocess.run(["xmllint", "--noout", "--nonet", path], capture_output=True,
                         timeout=30)
    message = run.stderr.decode("utf-8", "replace").strip()
    if run.returncode not in (0, 1):
        return BAD, False, f"exit status {run.returncode}: {message}"
    return (OK if run.returncode == 0 else BAD), "namespace error" in message, message


# libxml2 prints a few messages of its own (a notation declared twice) on the standard error,
# past lxml: the parse runs with it sent away, one parse at a time.
quiet = threading.Lock()


def lxml(path):
    parser = etree.XMLParser(resolve_entities=False, load_dtd=False, no_network=True)
    with quiet, open(os.devnull, "wb") as devnull:
        saved = os.dup(2)
        os.dup2(devnull.fileno(), 2)
        try:
            etree.parse(path, parser)
        except etree.XMLSyntaxError as error:
            return BAD, str(error)
        finally:
            os.dup2(saved, 2)
            os.close(saved)
    return OK, ""


def ours(resave, path, out):
    """(verdict, message); no verdict for a crash or a hang."""
    try:
        run = subprocess.run([resave, path, out], capture_output=True, timeout=30)
    except subprocess.TimeoutExpired:
        return None, "timed out"
    message = run.stderr.decode("utf-8", "replace").strip()
    # A sanitizer's report is a fault whatever the exit status.
    if run.returncode not in (0, 1) or "Sanitizer" in message or "runtime error:" in message:
        return None, f"exit status {run.returncode}: {message}"
    return (OK if run.returncode == 0 else BAD), message


def first_line(message):
    lines = message.splitlines()
    return lines[0] if lines else ""


class Result:
    """One row read three ways: problems fail the run, notes do not."""

    def __init__(self, resave, work, name, row):
        expected, document = row[0], row[1]
        self.reason = row[2] if len(row) > 2 else None
        data = document if isinstance(document, bytes) else document.encode("utf-8")
        path = os.path.join(work, name + ".xml")
        with open(path, "wb") as file:
            file.write(data)
        lint, lint_namespace, lint_message = xmllint(path)
        lx, lx_message = lxml(path)
        our, our_message = ours(resave, path, os.path.join(work, name + ".saved.xml"))
        reference = BAD if lint_namespace else lint
        self.problems = []
        self.notes = []
        if lint_namespace and lint == OK:
            self.notes.append("xmllint loads it, reporting a namespace error")
        if lx != reference:
            self.notes.append(f"lxml says {lx}")
        if reference != expected:
            self.problems.append(f"the table expects {expected}: a wrong row, or xmllint reads "
                                 "it otherwise now")
        self.known = our is not None and our != reference and self.reason is not None
        if our is None:
            self.problems.append("our loader failed: " + our_message)
        elif our != reference and self.reason is None:
            self.problems.append(f"we say {our}, the reference says {reference}")
        elif our == reference and self.reason is not None:
            self.problems.append("marked a known difference, but we agree now")
        self.lines = [f"{data!r}", f"  ours: {our}  xmllint: {lint}  lxml: {lx}"]
        self.lines += ["  " + line for line in self.problems + self.notes]
        if self.known:
            self.lines.append("  known difference: " + self.reason)
        for who, message in (("ours", our_message), ("xmllint", lint_message),
                             ("lxml", lx_message)):
            if message:
                self.lines.append(f"  {who}: {first_line(message)}")


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: compare-with-reference-parsers.py RESAVE_TOOL")
    resave = sys.argv[1]
    if shutil.which("xmllint") is None:
        sys.exit("xmllint is missing: install libxml2-utils")
    disagreements = 0
    total = 0
    with tempfile.TemporaryDirectory() as work, \
            concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        runs = {table: [pool.submit(Result, resave, work, f"t{t}-{number}", row)
                        for number, row in enumerate(rows, 1)]
                for t, (table, rows) in enumerate(TABLES.items())}
        for table, futures in runs.items():
            results = [future.result() for future in futures]
            failed = [r for r in results if r.problems]
            known = [r for r in results if r.known and not r.problems]
            noted = [r for r in results if r.notes and not r.problems and not r.known]
            total += len(results)
            disagreements += len(failed)
            print(f"{table}: {len(results)} cases, {len(results) - len(failed) - len(known)} "
                  f"agree, {len(failed)} disagree, {len(known)} known differences, "
                  f"{len([r for r in results if r.notes])} noted")
            for label, group in (("DISAGREES", failed), ("known", known), ("noted", noted)):
                for result in group:
                    number = results.index(result) + 1
                    print(f"  {label} #{number} " + "\n    ".join(result.lines))
    print(f"{total} cases, {disagreements} disagree")
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
