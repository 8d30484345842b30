// SPDX-License-Identifier: MIT
#pragma once

// The element the save benchmarks change before a save.

#include <treskel/XmlDom.h>

namespace treskel::bench {

// The deepest element that has an attribute on the way from the document element down its last
// element children: a change there makes a save write that element and its ancestors piece by
// piece and copy the rest. None when no element on the way has an attribute.
inline XmlNode LastElementWithAttribute(XmlDocument& document) {
    XmlNode found;
    for (XmlNode node = document.DocumentElement(); node;) {
        if (node.FirstAttribute())
            found = node;
        node = node.LastChild();
        while (node && node.Kind() != kElementNode)
            node = node.PreviousSibling();
    }
    return found;
}

} // namespace treskel::bench
