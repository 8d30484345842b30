// SPDX-License-Identifier: MIT
#pragma once

// Every node of a document, for checks that go over all of them.

#include <treskel/XmlDom.h>

#include <vector>

namespace treskel::test {

// The document node and every node below it, attributes included, in document order.
inline std::vector<XmlNode> AllNodes(XmlDocument& document) {
    std::vector<XmlNode> nodes;
    std::vector<XmlNode> pending{document.DocumentNode()};
    while (!pending.empty()) {
        XmlNode node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        for (XmlNode a = node.FirstAttribute(); a; a = a.NextAttribute())
            nodes.push_back(a);
        std::vector<XmlNode> children;
        for (XmlNode child = node.FirstChild(); child; child = child.NextSibling())
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return nodes;
}

} // namespace treskel::test
