// SPDX-License-Identifier: MIT
// Structural edits: emptying, erasing, copying content into a node, and placing nodes: new
// ones, moved ones, copies and renamed ones.

#include "api/Policy.h"
#include "path/Lookup.h"
#include <treskel/Treskel.h>

#include <utility>
#include <vector>

namespace treskel {

void CopyAttributes(const XmlNode& source, const XmlNode& target) {
    // Namespace declarations first, so that the attributes in their namespaces find them
    // declared.
    XmlNode writable = target;
    for (bool declarations : {true, false}) {
        for (XmlNode attribute = source.FirstAttribute(); attribute;
             attribute = attribute.NextAttribute()) {
            const std::string name = attribute.Name();
            if ((name == "xmlns" || name.starts_with("xmlns:")) == declarations)
                writable.SetAttribute(name, Variant(attribute.Text()));
        }
    }
}

namespace {

bool IsSameOrInside(const XmlNode& node, const XmlNode& ancestor) {
    for (XmlNode current = node; current; current = current.Parent()) {
        if (current == ancestor)
            return true;
    }
    return false;
}

// Copies source into scratch, for copies whose writing would change the source itself.
XmlNode CopyAside(const XmlNode& source, XmlDocument& scratch) {
    XmlNode top = scratch.DocumentNode();
    if (source.Kind() != kDocumentNode)
        return top.AppendCopy(source);
    for (XmlNode child = source.FirstChild(); child; child = child.NextSibling())
        top.AppendCopy(child);
    return top;
}

// Only elements, processing instructions (the declaration with its pseudo-attributes) and
// the document node carry anything a copy takes: attributes, a text value or children.
bool CarriesContent(const XmlNode& node) {
    int kind = node.Kind();
    return kind == kElementNode || kind == kProcessingInstructionNode || kind == kDocumentNode;
}

// What a node of a kind that holds neither attributes nor child nodes is called in messages.
std::string KindName(int kind) {
    switch (kind) {
    case kAttributeNode:
        return "an attribute";
    case kTextNode:
        return "a text node";
    case kCDataNode:
        return "a CDATA section";
    case kProcessingInstructionNode:
        return "a processing instruction";
    case kCommentNode:
        return "a comment";
    default:
        return "the document type";
    }
}

// Only the document node and elements hold attributes and child nodes; any other target takes
// at most the text of a text element; and an element takes only names whose prefixes stay
// declared. A root that carries more is refused here, before the paste empties or creates
// anything. A target still to be created has the scope of the last node on its way.
void RequireRoomFor(const XmlNode& root, const ForcedTarget& target, const std::string& path) {
    const int targetKind = target.kind;
    if (root && targetKind == kElementNode)
        target.reached.RequireCanTakeContentOf(root);
    if (!root || targetKind == kNoNode || targetKind == kElementNode || targetKind == kDocumentNode)
        return;
    bool textOnly = !root.FirstAttribute();
    for (XmlNode child = root.FirstChild(); child && textOnly; child = child.NextSibling())
        textOnly = child.Kind() != kElementNode && child.Kind() != kProcessingInstructionNode;
    if (!textOnly)
        throw Exception("Cannot paste \"" + root.Name() + "\" onto \"" + path + "\": " +
                        KindName(targetKind) + " takes only text, not attributes or elements");
}

} // namespace

void CopyChildNodes(const XmlNode& source, const XmlNode& target) {
    // A target inside the source would be copied into itself over and over: copy from a
    // snapshot of the source instead.
    XmlDocument scratch;
    XmlNode from = source;
    if (source.Document() == target.Document() && IsSameOrInside(target, source) &&
        CarriesContent(source))
        from = CopyAside(source, scratch);

    std::vector<XmlNode> children;
    for (XmlNode child = from.FirstChild(); child; child = child.NextSibling())
        children.push_back(child);
    XmlNode to = target;
    for (const XmlNode& child : children) {
        const int kind = child.Kind();
        // The XML declaration belongs to the top of a document; the document holds no text.
        if (kind == kProcessingInstructionNode && child.Name() == "xml")
            continue;
        if ((kind == kTextNode || kind == kCDataNode) && target.Kind() == kDocumentNode)
            continue;
        // Everything below comes along: attributes, text beside elements, CDATA sections,
        // comments and processing instructions, to any depth.
        to.AppendCopy(child);
    }
}

namespace {

// Gives target the attributes and the content of from, which is not inside target. What holds
// no children (an attribute) takes a text element's text as its value.
void CopyContent(const XmlNode& from, XmlNode& target) {
    CopyAttributes(from, target);
    if (from.IsTextElement() && target.Kind() != kElementNode && target.Kind() != kDocumentNode) {
        target.SetValue(from.Value());
        return;
    }
    CopyChildNodes(from, target);
}

} // namespace

XmlNode TTreskel::EmptyNode(const std::string& expanded) {
    XmlNode node = Locate(expanded, true);
    if (node.Kind() == kAttributeNode)
        node.SetValue(Variant(std::string()));
    else
        node.RemoveChildren();
    return node;
}

void TTreskel::SetNodeEmpty(const std::string& path) {
    guard::Switched(FRaiseErrors, [&] {
        RetireNodeLists();
        EmptyNode(ExpandPath(path));
    });
}

void TTreskel::EraseNode(const std::string& path) {
    guard::Switched(FRaiseErrors, [&] {
        RetireNodeLists();
        XmlNode node = Locate(ExpandPath(path), false);
        // The document node stays, and attributes (which have no parent) are only ever emptied.
        if (node && node.Kind() != kDocumentNode && node.Parent())
            node.Remove();
    });
}

void TTreskel::AssignNode(const XmlNode& source, const std::string& path) {
    const std::string expanded = ExpandPath(path);
    // Emptying the target removes everything below it, which may include the source: a source
    // of this document is copied aside first. Sources of other kinds carry nothing to copy.
    XmlDocument scratch;
    XmlNode from;
    if (CarriesContent(source))
        from = source.Document() == FDocument.get() ? CopyAside(source, scratch) : source;
    // A malformed path fails below, under the policy; content the target cannot take, here.
    const ForcedTarget forced = guard::Quiet(
        ForcedTarget(), [&] { return ForcedTargetOf(FDocument->DocumentNode(), expanded); });
    RequireRoomFor(from, forced, expanded);
    guard::Switched(FRaiseErrors, [&] {
        RetireNodeLists();
        // The target is looked up once: emptying it may take away what its path found it by.
        XmlNode target = EmptyNode(expanded);
        if (from)
            CopyContent(from, target);
    });
}

void TTreskel::PasteXML(const std::string& path, const std::string& text) {
    guard::Switched(FRaiseErrors, [&] {
        const std::string expanded = ExpandPath(path);
        // Parse and check before touching the target: text that is not XML, or that the
        // target cannot hold, changes nothing. The text is read in the scope of its target
        // (that of the last node on the way to one still to be made), unless it is to be the
        // whole document.
        const ForcedTarget forced = ForcedTargetOf(FDocument->DocumentNode(), expanded);
        XmlDocument pasted;
        pasted.LoadFromXML(text, forced.kind == kDocumentNode ? XmlNode() : forced.reached);
        RequireRoomFor(pasted.DocumentElement(), forced, expanded);
        RetireNodeLists();
        XmlNode target = EmptyNode(expanded);
        if (target.Kind() == kDocumentNode) {
            // Pasting onto the whole document makes it the pasted one, as the text has it.
            FDocument->TakeContentOf(pasted);
            return;
        }
        if (XmlNode root = pasted.DocumentElement())
            CopyContent(root, target);
    });
}

XmlNode TTreskel::Existing(const std::string& expanded) {
    return Resolve(FDocument->DocumentNode(), expanded, Walk::Force);
}

std::string TTreskel::InsertElement(const std::string& path, TTreskelPlace place,
                                    const std::string& name) {
    return guard::Switched(FRaiseErrors, std::string(), [&] {
        XmlNode anchor = Existing(ExpandPath(path));
        RetireNodeLists();
        return AbsolutePath(anchor.InsertElement(place, name));
    });
}

std::string TTreskel::InsertComment(const std::string& path, TTreskelPlace place,
                                    const std::string& text) {
    return guard::Switched(FRaiseErrors, std::string(), [&] {
        XmlNode anchor = Existing(ExpandPath(path));
        RetireNodeLists();
        return AbsolutePath(anchor.InsertComment(place, text));
    });
}

std::string TTreskel::RenameNode(const std::string& path, const std::string& newName) {
    return guard::Switched(FRaiseErrors, std::string(), [&] {
        XmlNode node = Existing(ExpandPath(path));
        RetireNodeLists();
        node.Rename(newName);
        return AbsolutePath(node);
    });
}

std::string TTreskel::MoveNode(const std::string& path, const std::string& target,
                               TTreskelPlace place) {
    return guard::Switched(FRaiseErrors, std::string(), [&] {
        const XmlNode node = Existing(ExpandPath(path));
        XmlNode anchor = Existing(ExpandPath(target));
        RetireNodeLists();
        anchor.MoveHere(place, node);
        return AbsolutePath(node);
    });
}

std::string TTreskel::CopyNode(const std::string& path, const std::string& target,
                               TTreskelPlace place) {
    return guard::Switched(FRaiseErrors, std::string(), [&] {
        const XmlNode node = Existing(ExpandPath(path));
        XmlNode anchor = Existing(ExpandPath(target));
        RetireNodeLists();
        return AbsolutePath(anchor.InsertCopy(place, node));
    });
}

} // namespace treskel
