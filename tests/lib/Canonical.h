// SPDX-License-Identifier: MIT
#pragma once

#include <treskel/XmlDom.h>

#include <string>

namespace treskel::test {

// The tree of a document as a document built from nothing writes it: one node per line where
// white space is layout, text as it is where it is content. Two documents with the same tree
// give the same text, however their sources lay it out.
inline std::string Canonical(XmlDocument& document) {
    XmlDocument fresh;
    for (XmlNode child = document.DocumentNode().FirstChild(); child; child = child.NextSibling())
        fresh.DocumentNode().AppendCopy(child);
    return fresh.SaveToXML();
}

} // namespace treskel::test
