// Structural edits: emptying, erasing, and copying content into a node.

#include "Guards.h"
#include "Treskel.h"

#include <utility>
#include <vector>

namespace treskel {

void CopyAttributes(const XmlNode& source, const XmlNode& target) {
    XmlNode writable = target;
    for (XmlNode attribute = source.FirstAttribute(); attribute;
         attribute = attribute.NextAttribute())
        writable.SetAttribute(attribute.Name(), Variant(attribute.Text()));
}

void CopyChildNodes(const XmlNode& source, const XmlNode& target) {
    // Walks with an explicit stack, so documents of any depth copy without recursion. Each
    // source's children are taken before anything is appended, so copying a node into itself
    // copies what it held at the start.
    std::vector<std::pair<XmlNode, XmlNode>> pending{{source, target}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        std::vector<XmlNode> children;
        for (XmlNode child = from.FirstChild(); child; child = child.NextSibling())
            children.push_back(child);
        for (const XmlNode& child : children) {
            if (child.Kind() == kProcessingInstructionNode) {
                to.AppendCopy(child);
                continue;
            }
            if (child.Kind() != kElementNode)
                continue; // text, CDATA and comments travel only as a text element's value
            XmlNode copy = to.AppendElement(child.Name());
            CopyAttributes(child, copy);
            if (child.IsTextElement())
                copy.SetValue(child.Value());
            pending.emplace_back(child, copy);
        }
    }
}

void TTreskel::SetNodeEmpty(const std::string& path) {
    ClearNodeLists();
    const std::string expanded = ExpandPath(path);
    XmlNode node = ForceNode(expanded);
    if (!node)
        return;
    if (node.Kind() == kAttributeNode)
        SetValueStr(expanded, "");
    else
        node.RemoveChildren();
}

void TTreskel::EraseNode(const std::string& path) {
    ClearNodeLists();
    XmlNode node = FindNode(ExpandPath(path));
    // The document node stays, and attributes (which have no parent) are only ever emptied.
    if (!node || node.Kind() == kDocumentNode || !node.Parent())
        return;
    node.Remove();
}

void TTreskel::AssignNode(const XmlNode& source, const std::string& path) {
    const std::string expanded = ExpandPath(path);
    SetNodeEmpty(expanded);
    XmlNode target = GetNode(expanded);
    if (!target)
        return;
    CopyAttributes(source, target);
    if (source.IsTextElement())
        target.SetValue(source.Value());
    CopyChildNodes(source, target);
}

void TTreskel::PasteXML(const std::string& path, const std::string& text) {
    guard::Switched(FRaiseErrors, [&] {
        const std::string expanded = ExpandPath(path);
        // Parse before touching the target: text that is not XML changes nothing.
        XmlDocument pasted;
        pasted.LoadFromXML(text);
        SetNodeEmpty(expanded);
        XmlNode target = GetNode(expanded);
        if (!target)
            return;
        if (target.Kind() == kDocumentNode) {
            // Pasting onto the whole document makes it a copy of the pasted one.
            for (XmlNode child = pasted.DocumentNode().FirstChild(); child;
                 child = child.NextSibling())
                target.AppendCopy(child);
            return;
        }
        if (XmlNode root = pasted.DocumentElement())
            AssignNode(root, expanded);
    });
}

} // namespace treskel
