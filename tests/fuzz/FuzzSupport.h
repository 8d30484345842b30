// SPDX-License-Identifier: MIT
#pragma once

// Checks shared by the fuzz targets.

#include "NodeWalk.h"
#include <treskel/Treskel.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace treskel::fuzz {

// A broken promise is a finding: report it and stop, so that libFuzzer keeps the input.
inline void Require(bool holds, const std::string& promise, const std::string& detail = {}) {
    if (holds)
        return;
    std::fprintf(stderr, "Broken: %s\n%s\n", promise.c_str(), detail.c_str());
    std::abort();
}

inline bool IsWhiteSpace(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Whether a reload keeps this text node: empty text is not written at all, and white space
// beside element children and no other text is layout, which loading drops.
inline bool ReloadKeeps(const XmlNode& text) {
    if (text.Kind() != kTextNode)
        return true;
    const std::string value = text.Text();
    if (value.empty())
        return false;
    if (!IsWhiteSpace(value))
        return true;
    XmlNode parent = text.Parent();
    if (parent.Kind() != kElementNode)
        return false;
    bool hasElement = false;
    for (XmlNode sibling = parent.FirstChild(); sibling; sibling = sibling.NextSibling()) {
        int kind = sibling.Kind();
        if (kind == kElementNode)
            hasElement = true;
        if (kind == kCDataNode || (kind == kTextNode && !IsWhiteSpace(sibling.Text())))
            return true;
    }
    if (!hasElement)
        return true;
    for (XmlNode element = parent; element; element = element.Parent()) {
        if (XmlNode space = element.AttributeNamed("xml:space"))
            return space.Text() == "preserve";
    }
    return false;
}

// The tree as text, one line per node in document order, leaving out what a reload does not
// keep. Two documents with the same dump hold the same tree.
inline std::string Dump(XmlDocument& document) {
    std::string dump;
    std::vector<std::pair<XmlNode, int>> pending{{document.DocumentNode(), 0}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (!ReloadKeeps(node))
            continue;
        dump += std::to_string(depth) + " " + std::to_string(node.Kind()) + " " + node.Name();
        if (node.Kind() != kElementNode && node.Kind() != kDocumentNode)
            dump += " [" + node.Text() + "]";
        for (XmlNode a = node.FirstAttribute(); a; a = a.NextAttribute())
            dump += " @" + a.Name() + "=[" + a.Text() + "]";
        dump += "\n";
        std::vector<XmlNode> children;
        for (XmlNode child = node.FirstChild(); child; child = child.NextSibling())
            children.push_back(child);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(*child, depth + 1);
    }
    return dump;
}

inline void Reload(XmlDocument& target, const std::string& saved) {
    try {
        target.LoadFromXML(saved);
    } catch (const Exception& error) {
        Require(false, "what was saved loads again", std::string(error.what()) + "\n" + saved);
    }
}

// A save and a reload give the same tree; from then on saving gives the same text each time
// (the first save may still write an element holding only empty text as <a></a>).
inline void RequireRoundTrip(XmlDocument& document) {
    // Without a root element there is no document to read again (and none is saved).
    if (!document.DocumentElement())
        return;
    const std::string saved = document.SaveToXML();
    XmlDocument reloaded;
    Reload(reloaded, saved);
    Require(Dump(reloaded) == Dump(document), "a save and a reload keep the tree",
            saved + "\n--- before\n" + Dump(document) + "--- after\n" + Dump(reloaded));
    const std::string savedAgain = reloaded.SaveToXML();
    XmlDocument again;
    Reload(again, savedAgain);
    Require(again.SaveToXML() == savedAgain, "saving a reloaded document gives the same text",
            savedAgain);
}

} // namespace treskel::fuzz
