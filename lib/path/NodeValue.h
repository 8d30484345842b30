// SPDX-License-Identifier: MIT
#pragma once

// The value a read of a node gives, the one rule that reads and predicates share, and the
// children node lists count.

#include <treskel/XmlDom.h>

#include <string_view>

namespace treskel {

// Whether the node has a value: an attribute, or an element whose content is text.
inline bool HasValue(const XmlNode& node) {
    const int kind = node.Kind();
    return kind == kAttributeNode || (kind == kElementNode && node.IsTextElement());
}

// Whether a read of the node gives text: its value, or "" for a node without one. An element's
// TextIs already reads an element without a value as "".
inline bool ValueIs(const XmlNode& node, std::string_view text) {
    const int kind = node.Kind();
    return kind == kElementNode || kind == kAttributeNode ? node.TextIs(text) : text.empty();
}

// What a read of the node gives: its value (Null for empty text), or "" without one.
inline Variant ValueOf(const XmlNode& node) {
    return HasValue(node) ? node.Value() : Variant(std::string());
}

// Whether the node has element, instruction or document children: what node lists list below
// it besides attributes.
inline bool IsListedKind(int kind) {
    return kind == kElementNode || kind == kAttributeNode || kind == kProcessingInstructionNode ||
           kind == kDocumentNode;
}

inline bool HasStructuralChildren(const XmlNode& node) {
    for (XmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
        if (IsListedKind(child.Kind()))
            return true;
    }
    return false;
}

} // namespace treskel
