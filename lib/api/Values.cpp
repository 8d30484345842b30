// Reading and writing values by path, and the questions asked about a path.

#include "api/Guards.h"
#include <treskel/Treskel.h>

namespace treskel {
namespace {

bool IsStructural(int kind) {
    return kind == kElementNode || kind == kAttributeNode || kind == kProcessingInstructionNode ||
           kind == kDocumentNode;
}

bool IsNamespaceDeclaration(const std::string& name) {
    return name == "xmlns" || name.rfind("xmlns:", 0) == 0;
}

} // namespace

bool TTreskel::NodeHasValue(const XmlNode& node) const {
    switch (node.Kind()) {
    case kAttributeNode:
        return true;
    case kElementNode:
    case kProcessingInstructionNode:
    case kDocumentNode:
        return node.IsTextElement();
    default:
        return false;
    }
}

bool TTreskel::NodeExists(const std::string& path) {
    return guard::Quiet(false, [&] { return static_cast<bool>(FindNode(ExpandPath(path))); });
}

bool TTreskel::IsValueNode(const std::string& path) {
    return NodeHasValue(FindNode(ExpandPath(path)));
}

bool TTreskel::HasSubNodes(const std::string& path) {
    return guard::Quiet(false, [&] {
        XmlNode node = FindNode(ExpandPath(path));
        for (XmlNode child = node.FirstChild(); child; child = child.NextSibling()) {
            if (IsStructural(child.Kind()))
                return true;
        }
        return false;
    });
}

bool TTreskel::HasAttributes(const std::string& path) {
    return static_cast<bool>(FindNode(ExpandPath(path)).FirstAttribute());
}

Variant TTreskel::GetValue(const std::string& path) {
    return guard::Switched(FRaiseErrors, Variant(std::string()), [&] {
        XmlNode node = FindNode(ExpandPath(path));
        return NodeHasValue(node) ? node.Value() : Variant(std::string());
    });
}

void TTreskel::SetValue(const std::string& path, const Variant& value) {
    guard::Switched(FRaiseErrors, [&] {
        ClearNodeLists();
        const std::string expanded = ExpandPath(path);
        // Without creation the whole path must resolve, the attribute too: a forced lookup
        // that may not create fails for anything missing.
        if (!FCreateMissing && !ForceNode(expanded))
            return;
        const std::string last = LastSegment(expanded);
        if (last.empty() || last.front() != '@') {
            if (XmlNode node = ForceNode(expanded))
                node.SetValue(value);
            return;
        }
        const std::string name = last.substr(1);
        if (!IsNamespaceDeclaration(name)) {
            // The attribute name is used whole here: brackets are part of it.
            if (XmlNode owner = ForceNode(ParentPath(expanded)))
                owner.SetAttribute(name, value);
            return;
        }
        // A namespace declaration creates an element in that namespace, named by the segment in
        // front of the attribute, appended to that segment's parent; an existing declaration
        // keeps its value.
        if (NodeExists(expanded))
            return;
        const std::string owner = ParentPath(expanded);
        if (XmlNode parent = FindNode(ParentPath(owner)))
            parent.AppendElementInNamespace(LastSegment(owner), value.ToString());
    });
}

std::string TTreskel::GetValueStr(const std::string& path) {
    return GetValue(path).ToString();
}

void TTreskel::SetValueStr(const std::string& path, const std::string& value) {
    SetValue(path, Variant(value));
}

std::string TTreskel::GetNodeXML(const std::string& path) {
    const std::string expanded = ExpandPath(path);
    if (!NodeExists(expanded))
        return {};
    XmlNode node = GetNode(expanded);
    return node ? node.Xml() : std::string();
}

} // namespace treskel
