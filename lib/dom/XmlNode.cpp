// SPDX-License-Identifier: MIT
#include "dom/XmlChildIndex.h"
#include "dom/XmlDomImpl.h"
#include "dom/XmlNamespaces.h"
#include "lossless/XmlSourceWriter.h"
#include "lossless/XmlWriter.h"
#include "text/XmlChars.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace treskel {
namespace {

// Handles keep the bare pugixml struct pointer, and this wraps it again for each use. A null
// pointer gives an empty pugi::xml_node, whose getters return empty results, so a slot with no
// previous sibling can be wrapped and tested like any other node.
pugi::xml_node Tree(pugi::xml_node_struct* node) {
    return pugi::xml_node(node);
}

// The document node has few children, and what is put aside stands among them: its children
// are walked, not indexed. The first child that passes test, or none.
template <class Test> XmlNode FirstTopChild(const XmlNode& document, Test&& test) {
    // The handle's own steps are used rather than pugixml's, because FirstChild and NextSibling
    // end the walk at the first node put aside.
    for (XmlNode child = document.FirstChild(); child; child = child.NextSibling()) {
        // Test may carry state: it is called once per child, in document order, and not again
        // after it has passed. Counting callers return false from it so that the walk reaches the
        // end.
        if (test(child))
            return child;
    }
    return {};
}

// The first child of the name that passes test, or none.
template <class Test>
XmlNode FirstTopChildNamed(const XmlNode& document, std::string_view name, Test&& test) {
    // The name is compared first, so test runs only for namesakes. NthChildNamed and
    // CountChildrenNamed count inside test and would count the wrong children if the two operands
    // were swapped.
    return FirstTopChild(document,
                         [&](const XmlNode& child) { return child.Name() == name && test(child); });
}

// Makes top, a new node of source's type, a copy of source and everything below it, without
// recursion. Names and values are copied into the document's own storage: pugixml's own copy
// would share them with a source in the same document, and so with text the source was loaded
// from, which would make the copy pass for the original. A top made inside source is passed
// over, so that the copy is of source as it stood before.
void CopyTree(pugi::xml_node top, pugi::xml_node source) {
    auto fill = [](pugi::xml_node copy, pugi::xml_node from) {
        // Empty names and values are skipped, since a text node has no name and an element no
        // value to set. The copy is returned so that the loop below can step onto it.
        if (*from.name())
            copy.set_name(from.name());
        if (*from.value())
            copy.set_value(from.value());
        for (pugi::xml_attribute attribute : from.attributes())
            copy.append_attribute(attribute.name()).set_value(attribute.value());
        return copy;
    };
    // One step past top is enough, as top is a single node. Without it, a copy made inside its own
    // source would meet itself during the walk and keep growing.
    auto skipTop = [&](pugi::xml_node node) { return node == top ? node.next_sibling() : node; };
    fill(top, source);
    pugi::xml_node from = source;
    pugi::xml_node to = top;
    for (;;) {
        // From and to move in step through the two trees. For <a><b><c/></b><d/></a> the walk goes
        // down to b and c, finds nothing after c, climbs to b, crosses to d, then climbs to a and
        // ends.
        if (pugi::xml_node child = skipTop(from.first_child())) {
            from = child;
            to = fill(to.append_child(child.type()), child);
            continue;
        }
        // The climb stops at source before its siblings are looked at, so nothing beside the
        // copied node is taken along.
        while (from != source && !skipTop(from.next_sibling())) {
            from = from.parent();
            to = to.parent();
        }
        if (from == source)
            return;
        from = skipTop(from.next_sibling());
        // At this point to is the copy of the sibling before from, so the new copy goes under to's
        // parent. The children come out in source order because each is appended.
        to = fill(to.parent().append_child(from.type()), from);
    }
}

// Text as a node of that type can hold it. A save writes CDATA sections, comments and
// processing instructions as they are, and a reload reads every line break in them as a line
// feed: they hold line breaks as a reload would give them.
std::string CheckedContent(pugi::xml_node_type type, std::string text, const std::string& what) {
    // This check holds for text of each type; the switch then adds what the markup of one type
    // cannot contain. Callers run the function before they edit, so a refused text leaves the tree
    // as it was.
    xmlchars::RequireXmlText(text, what);
    switch (type) {
    case pugi::node_cdata:
        if (text.find("]]>") != std::string::npos)
            throw Exception(what + " is a CDATA section, which cannot hold \"]]>\"");
        break;
    case pugi::node_comment:
        // "a--b" is refused for the pair inside it. "note-" is refused because its last hyphen
        // would run into the closing mark and give "--->". The test for empty text must come
        // before back(), which needs a character.
        if (text.find("--") != std::string::npos || (!text.empty() && text.back() == '-'))
            throw Exception(what + " is a comment, which cannot hold \"--\" or end with \"-\"");
        break;
    case pugi::node_pi:
        if (text.find("?>") != std::string::npos)
            throw Exception(what + " is a processing instruction, which cannot hold \"?>\"");
        break;
    default:
        return text; // text is written with references where it needs them
    }
    return xmlchars::LineBreaksAsParsed(text);
}

// Throws unless element may get a new attribute name with that value (a declaration's checks
// do not depend on the element).
void RequireNewAttribute(pugi::xml_node element, const std::string& name,
                         const std::string& value) {
    xmlchars::RequireXmlName(name, "attribute");
    xmlchars::RequireXmlText(value, "The value of attribute \"" + name + "\"");
    xmlns::RequireNewAttribute(element, name, value);
}

// Whether element's children are text and CDATA sections only, one at least.
bool HoldsTextOnly(pugi::xml_node element) {
    // An element without children gives false, not true. SetValue therefore tests for a first
    // child itself before it takes false to mean that other content is in the way.
    pugi::xml_node child = element.first_child();
    if (!child)
        return false;
    for (; child; child = child.next_sibling()) {
        if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata)
            return false;
    }
    return true;
}

// What keeps an element that is not a text element from taking a value: its element children,
// comments and processing instructions, and whether text stands beside them.
std::string ContentInTheWay(pugi::xml_node element) {
    // SetValue calls this only for an element that has children and is not text only, so at least
    // one of the three counts is above zero and the list is not empty.
    std::size_t elements = 0;
    std::size_t comments = 0;
    std::size_t instructions = 0;
    bool text = false;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
        case pugi::node_element:
            ++elements;
            break;
        case pugi::node_comment:
            ++comments;
            break;
        case pugi::node_pi:
            ++instructions;
            break;
        default:
            text = true;
            break;
        }
    }
    std::vector<std::string> kinds;
    if (elements)
        kinds.emplace_back(elements == 1 ? "an element child" : "element children");
    if (comments)
        kinds.emplace_back(comments == 1 ? "a comment" : "comments");
    if (instructions)
        kinds.emplace_back(instructions == 1 ? "a processing instruction"
                                             : "processing instructions");
    std::string listed;
    // The last of several kinds is joined with "and", those between with a comma: "an element
    // child, comments and a processing instruction". Two element children and a comment beside
    // text give "mixed content: text beside element children and a comment".
    for (std::size_t i = 0; i < kinds.size(); ++i)
        listed += (i == 0 ? "" : i + 1 == kinds.size() ? " and " : ", ") + kinds[i];
    return text ? "mixed content: text beside " + listed : listed;
}

// How messages name a node that an edit places.
std::string Described(pugi::xml_node node) {
    // The XML declaration, the document type and text nodes have no case of their own here and are
    // named by their DOM name in the default branch.
    switch (node.type()) {
    case pugi::node_element:
        return "element \"" + std::string(node.name()) + "\"";
    case pugi::node_comment:
        return "a comment";
    case pugi::node_cdata:
        return "a CDATA section";
    case pugi::node_pi:
        return "processing instruction \"" + std::string(node.name()) + "\"";
    default:
        return "\"" + std::string(DomName(node)) + "\"";
    }
}

// Throws unless a node of that type, named what in messages, may stand under parent after
// previous (none: first). moving is the node that is to go there from elsewhere in the
// document, if any: it does not count as standing where it stands now.
void RequireChildPlace(pugi::xml_node parent, pugi::xml_node previous, pugi::xml_node_type type,
                       const std::string& what, const pugi::xml_node_struct* aside,
                       pugi::xml_node moving = {}) {
    // Under an element the order of children is free and only two types are barred. The walk over
    // siblings further down is needed only for the top of the document, where order and number
    // matter.
    const bool top = parent.type() == pugi::node_document;
    if (!top && parent.type() != pugi::node_element)
        throw Exception("Cannot add " + what + " under \"" + std::string(DomName(parent)) +
                        "\": only elements and the document hold child nodes");
    if (!top) {
        if (type == pugi::node_declaration || type == pugi::node_doctype)
            throw Exception("Cannot add " + what + " under element \"" + parent.name() +
                            "\": it can only stand at the top of a document");
        return;
    }
    if (type == pugi::node_pcdata || type == pugi::node_cdata)
        throw Exception("A document cannot hold text outside its root element");
    // What stands before and after the place, the moving node aside.
    pugi::xml_node root;
    // These flags are relative to the place asked for: whether an element stands before it, and
    // whether a document type stands after it. The switch below reads them once the walk is done.
    bool rootBefore = false;
    bool typeAfter = false;
    // Past is true once the walk is beyond the place. With no previous the place is before the
    // first child, so it starts out true.
    bool past = !previous;
    for (pugi::xml_node child = parent.first_child(); child && child.internal_object() != aside;
         child = child.next_sibling()) {
        // The moving node is left out so that a root element can change its place among the top
        // comments without being taken for a second root beside itself.
        if (child != moving) {
            if (child.type() == pugi::node_element) {
                root = child;
                rootBefore = rootBefore || !past;
            }
            if (child.type() == pugi::node_doctype)
                typeAfter = typeAfter || past;
            // This holds for a new node of whatever type, so it also refuses a second declaration
            // at the front. The declaration case in the switch refuses one anywhere else.
            if (!previous && child.type() == pugi::node_declaration)
                throw Exception("Cannot add " + what +
                                " before the XML declaration, which stands first in a document");
        }
        // Updated after the tests, so previous itself still counts as standing before the place.
        // With a declaration, a document type and a root, a place after the declaration sees the
        // document type as after it, and one after the document type sees it as before.
        past = past || child == previous;
    }
    switch (type) {
    case pugi::node_element:
        if (root)
            throw Exception("Cannot add " + what + " beside the root element \"" + root.name() +
                            "\": a document has one root element");
        // Reached only when there is no other root element. In a document that has just a document
        // type, an element can follow it but cannot go in front of it.
        if (typeAfter)
            throw Exception("Cannot add " + what +
                            " before the document type, which comes before the root element");
        break;
    case pugi::node_declaration:
        if (previous)
            throw Exception("The XML declaration can only stand first in a document");
        break;
    case pugi::node_doctype:
        if (rootBefore)
            throw Exception("The document type must come before the root element");
        break;
    default:
        break;
    }
}

// Throws unless node is of a kind that copies and moves place among child nodes: an element,
// a comment, a processing instruction or a CDATA section.
void RequirePlaceable(const XmlNode& node, pugi::xml_node tree, const char* verb) {
    // The verb goes into the messages as it is, "copy" or "move", so the same checks serve
    // InsertCopy and MoveHere.
    const std::string cannot = std::string("Cannot ") + verb;
    switch (node.Kind()) {
    case kElementNode:
    case kCommentNode:
    case kCDataNode:
        return;
    case kProcessingInstructionNode:
        // Kind gives the declaration and ordinary processing instructions the same number, so the
        // type in the tree has to tell them apart.
        if (tree.type() == pugi::node_declaration)
            throw Exception(cannot + " the XML declaration: it stands first in its document");
        return;
    case kNoNode:
        throw Exception(cannot + " a node: there is no node");
    case kAttributeNode:
        throw Exception(cannot + " attribute \"" + node.Name() +
                        "\": an attribute has no place among child nodes");
    case kTextNode:
        // Text is handled through its element, by SetValue or by copying or moving that element.
        // AppendCopy, which does not come through here, does take a text node.
        throw Exception(cannot + " a text node: " + verb + " the element that holds it");
    case kDocumentNode:
        throw Exception(cannot + " the document node");
    default:
        throw Exception(cannot + " \"" + node.Name() + "\": it stays where it stands");
    }
}

} // namespace

// Methods that must have a node to work on call this first and throw. Most readers, by contrast,
// answer an empty handle with an empty result.
void XmlNode::RequireNode(const char* operation) const {
    if (!node_)
        throw Exception(std::string("Cannot ") + operation + ": there is no node");
}

void XmlNode::RequireElement(const char* operation) const {
    // Tested first so that an empty handle gets its own message rather than one about a node with
    // no name. Attribute handles fail the next test, since their kind is not an element even
    // though they carry one.
    RequireNode(operation);
    if (Kind() != kElementNode)
        throw Exception(std::string("Cannot ") + operation + " on " +
                        (Kind() == kDocumentNode ? std::string("the document node")
                                                 : "\"" + Name() + "\", which is not an element"));
}

int XmlNode::Kind() const {
    if (!node_)
        return kNoNode;
    // This must come before the look at the tree: an attribute handle also holds its element in
    // node_, and would otherwise pass for the element itself.
    if (attribute_)
        return kAttributeNode;
    switch (Tree(node_).type()) {
    case pugi::node_document:
        return kDocumentNode;
    case pugi::node_element:
        return kElementNode;
    case pugi::node_pcdata:
        return kTextNode;
    case pugi::node_cdata:
        return kCDataNode;
    case pugi::node_comment:
        return kCommentNode;
    case pugi::node_pi:
    // The DOM has no kind of its own for the declaration here. Code that must treat it
    // differently, such as RequirePlaceable and Rename, asks the tree for its type.
    case pugi::node_declaration:
        return kProcessingInstructionNode;
    case pugi::node_doctype:
        return kDocumentTypeNode;
    default:
        return kNoNode;
    }
}

std::string XmlNode::Name() const {
    if (!node_)
        return {};
    if (attribute_)
        return pugi::xml_attribute(attribute_).name();
    return std::string(DomName(Tree(node_)));
}

XmlNode XmlNode::Parent() const {
    // An attribute is not a child of its element, so it has no parent here; OwnerElement gives the
    // element instead. The document node ends the chain with an empty handle.
    if (!node_ || attribute_)
        return {};
    pugi::xml_node parent = Tree(node_).parent();
    return parent ? XmlNode(document_, parent.internal_object()) : XmlNode();
}

XmlNode XmlNode::OwnerElement() const {
    return attribute_ ? XmlNode(document_, node_) : XmlNode();
}

XmlNode XmlNode::FirstChild() const {
    if (!node_ || attribute_)
        return {};
    pugi::xml_node child = Tree(node_).first_child();
    // What is put aside stands after the children that still count, so when the first child is
    // already aside there are no children to show.
    return child && !document_->impl_->IsAside(child) ? XmlNode(document_, child.internal_object())
                                                      : XmlNode();
}

XmlNode XmlNode::LastChild() const {
    if (!node_ || attribute_)
        return {};
    // Pugixml's own last child could be a node put aside, so the last one that counts is asked of
    // the document. SlotAt relies on the same call to place new nodes in front of what is aside.
    pugi::xml_node child = document_->impl_->LastChildOf(Tree(node_));
    return child ? XmlNode(document_, child.internal_object()) : XmlNode();
}

XmlNode XmlNode::NextSibling() const {
    if (!node_ || attribute_)
        return {};
    pugi::xml_node sibling = Tree(node_).next_sibling();
    return sibling && !document_->impl_->IsAside(sibling)
               ? XmlNode(document_, sibling.internal_object())
               : XmlNode();
}

XmlNode XmlNode::PreviousSibling() const {
    if (!node_ || attribute_)
        return {};
    // No test for nodes put aside is needed in this direction, since they stand behind the others.
    pugi::xml_node sibling = Tree(node_).previous_sibling();
    return sibling ? XmlNode(document_, sibling.internal_object()) : XmlNode();
}

bool XmlNode::HasChildNodes() const {
    return static_cast<bool>(FirstChild());
}

std::size_t XmlNode::ChildCount() const {
    std::size_t count = 0;
    // This walks the children on each call and counts nodes of each kind, text and comments
    // included. ListedChildCount is the count that matches node lists.
    for (XmlNode child = FirstChild(); child; child = child.NextSibling())
        ++count;
    return count;
}

XmlNode XmlNode::ChildAt(std::size_t position) const {
    XmlNode child = FirstChild();
    // Position counts from 0: for 2 the loop takes two steps and ends on the third child. A
    // position beyond the end runs out of children and gives an empty handle.
    for (; child && position > 0; --position)
        child = child.NextSibling();
    return child;
}

XmlNode XmlNode::ChildNamed(std::string_view name) const {
    return NthChildNamed(name, 0);
}

XmlNode XmlNode::NthChildNamed(std::string_view name, int index) const {
    if (!node_ || attribute_)
        return {};
    // The lambda counts index down once per namesake. With index 1 the first namesake sees 1 and
    // leaves 0, the second sees 0 and passes. Elements use the child index instead of this walk.
    if (Kind() == kDocumentNode)
        return FirstTopChildNamed(*this, name, [&](const XmlNode&) { return index-- == 0; });
    pugi::xml_node child = document_->impl_->childIndex.Nth(Tree(node_), name, index);
    return child ? XmlNode(document_, child.internal_object()) : XmlNode();
}

XmlNode XmlNode::FindChildNamed(std::string_view name,
                                const std::function<bool(const XmlNode&)>& test) const {
    if (!node_ || attribute_)
        return {};
    if (Kind() == kDocumentNode)
        return FirstTopChildNamed(*this, name, test);
    // The index works on tree nodes while callers test handles, so each candidate is wrapped
    // before it reaches test.
    pugi::xml_node child =
        document_->impl_->childIndex.FirstWhere(Tree(node_), name, [&](pugi::xml_node candidate) {
            return test(XmlNode(document_, candidate.internal_object()));
        });
    return child ? XmlNode(document_, child.internal_object()) : XmlNode();
}

std::size_t XmlNode::CountChildrenNamed(std::string_view name) const {
    if (!node_ || attribute_)
        return 0;
    if (Kind() == kDocumentNode) {
        std::size_t count = 0;
        // The comma expression counts and then yields false, so no child passes and the walk
        // covers them all.
        FirstTopChildNamed(*this, name, [&](const XmlNode&) { return ++count, false; });
        return count;
    }
    return document_->impl_->childIndex.Count(Tree(node_), name);
}

std::size_t XmlNode::IndexAmongNamesakes() const {
    // The result 0 stands both for the first namesake and for a handle that has no place among
    // children, so a caller must know which it holds.
    if (!node_ || attribute_)
        return 0;
    return document_->impl_->childIndex.OrdinalAmongNamesakes(Tree(node_));
}

bool XmlNode::IsListed() const {
    return node_ && !attribute_ && IsListedChild(Tree(node_));
}

std::size_t XmlNode::ListedChildCount() const {
    if (!node_ || attribute_)
        return 0;
    if (Kind() == kDocumentNode) {
        std::size_t count = 0;
        FirstTopChild(*this,
                      [&](const XmlNode& child) { return count += child.IsListed(), false; });
        return count;
    }
    return document_->impl_->childIndex.ListedCount(Tree(node_));
}

XmlNode XmlNode::ListedChildAt(std::size_t position) const {
    if (!node_ || attribute_)
        return {};
    if (Kind() == kDocumentNode)
        return FirstTopChild(
            *this, [&](const XmlNode& child) { return child.IsListed() && position-- == 0; });
    pugi::xml_node child = document_->impl_->childIndex.NthListed(Tree(node_), position);
    return child ? XmlNode(document_, child.internal_object()) : XmlNode();
}

std::size_t XmlNode::ListedIndex() const {
    if (!IsListed())
        return 0;
    if (Parent().Kind() == kDocumentNode) {
        std::size_t before = 0;
        for (XmlNode sibling = PreviousSibling(); sibling; sibling = sibling.PreviousSibling())
            before += sibling.IsListed() ? 1 : 0;
        return before;
    }
    return document_->impl_->childIndex.OrdinalAmongListed(Tree(node_));
}

XmlNode XmlNode::FirstAttribute() const {
    if (!node_ || attribute_)
        return {};
    // Only attributes the element writes are walked from here and counted by AttributeCount. A
    // default declared by the document type is reached by name, through AttributeOrDefault.
    pugi::xml_attribute attribute = Tree(node_).first_attribute();
    return attribute ? XmlNode(document_, node_, attribute.internal_object()) : XmlNode();
}

XmlNode XmlNode::NextAttribute() const {
    if (!attribute_)
        return {};
    // The next handle keeps the same node_, so OwnerElement still works on each attribute reached
    // this way.
    pugi::xml_attribute next = pugi::xml_attribute(attribute_).next_attribute();
    return next ? XmlNode(document_, node_, next.internal_object()) : XmlNode();
}

XmlNode XmlNode::PreviousAttribute() const {
    if (!attribute_)
        return {};
    pugi::xml_attribute previous = pugi::xml_attribute(attribute_).previous_attribute();
    return previous ? XmlNode(document_, node_, previous.internal_object()) : XmlNode();
}

std::size_t XmlNode::AttributeCount() const {
    std::size_t count = 0;
    for (XmlNode attribute = FirstAttribute(); attribute; attribute = attribute.NextAttribute())
        ++count;
    return count;
}

XmlNode XmlNode::AttributeNamed(std::string_view name) const {
    if (!node_ || attribute_)
        return {};
    // Compared as whole strings, so a name holding a NUL byte matches nothing.
    for (pugi::xml_attribute attribute = Tree(node_).first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        if (name == attribute.name())
            return XmlNode(document_, node_, attribute.internal_object());
    }
    return {};
}

XmlNode XmlNode::AttributeOrDefault(std::string_view name) const {
    // A written attribute wins over a declared one, even if its value is empty.
    if (XmlNode written = AttributeNamed(name))
        return written;
    if (Kind() != kElementNode)
        return {};
    const pugi::xml_attribute declared = document_->impl_->DeclaredDefault(Tree(node_), name);
    // The handle pairs this element with an attribute that belongs to the declared defaults, not
    // to the element. It can be read like any other; IsDefault tells the two apart, and the edits
    // ask it before they change anything.
    return declared ? XmlNode(document_, node_, declared.internal_object()) : XmlNode();
}

bool XmlNode::IsDefault() const {
    return attribute_ &&
           document_->impl_->IsDeclaredDefault(Tree(node_), pugi::xml_attribute(attribute_));
}

pugi::xml_attribute XmlDocument::Impl::DeclaredDefault(pugi::xml_node element,
                                                       std::string_view name) const {
    const ParsedText& parsed = source.Parsed();
    // Without declared defaults the lookup ends here, before the top of the document is walked.
    if (!parsed.attributeDefaults)
        return {};
    // The document type stands before the root element. A copy of one pasted in its place
    // does not bring the defaults back: its value is not where the parse left it.
    for (pugi::xml_node child = tree.first_child();
         child && !IsAside(child) && child.type() != pugi::node_element;
         child = child.next_sibling()) {
        if (child.type() == pugi::node_doctype) {
            return child.value() == parsed.documentType
                       ? parsed.attributeDefaults->Find(element.name(), name)
                       : pugi::xml_attribute();
        }
    }
    return {};
}

bool XmlDocument::Impl::IsDeclaredDefault(pugi::xml_node element,
                                          pugi::xml_attribute attribute) const {
    const ParsedText& parsed = source.Parsed();
    return parsed.attributeDefaults &&
           parsed.attributeDefaults->Find(element.name(), attribute.name()) == attribute;
}

bool XmlNode::IsTextElement() const {
    return Kind() == kElementNode && HoldsTextOnly(Tree(node_));
}

const char* XmlNode::RawText() const {
    // The pointer leads into the document's own storage, or to a literal for nodes without a
    // value. It must not be kept across an edit of that node. Elements give an empty string here;
    // Text and TextIs join their pieces.
    if (!node_)
        return "";
    if (attribute_)
        return pugi::xml_attribute(attribute_).value();
    switch (Tree(node_).type()) {
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
        return Tree(node_).value();
    default:
        return "";
    }
}

std::string XmlNode::Text() const {
    if (attribute_) // the usual case, in reads by path
        return pugi::xml_attribute(attribute_).value();
    // Only an element holding nothing but text and sections has its pieces joined: "x" followed by
    // a section "y" reads "xy". Mixed content and elements without children fall to RawText and
    // read as empty.
    if (!IsTextElement())
        return RawText();
    pugi::xml_node child = Tree(node_).first_child();
    std::string text = child.value();
    for (child = child.next_sibling(); child; child = child.next_sibling())
        text.append(child.value());
    return text;
}

bool XmlNode::TextIs(std::string_view text) const {
    if (attribute_) // the usual case, in predicates over many siblings
        return text == pugi::xml_attribute(attribute_).value();
    if (!IsTextElement())
        return text == RawText();
    // Piece by piece, without joining them.
    for (pugi::xml_node child = Tree(node_).first_child(); child; child = child.next_sibling()) {
        const std::string_view piece = child.value();
        // Each piece must open what is left of text and is then cut off. "xyz" against the pieces
        // "x" and "yz" leaves "yz" and then nothing, which matches; a remainder after the last
        // piece means text was longer.
        if (!text.starts_with(piece))
            return false;
        text.remove_prefix(piece.size());
    }
    return text.empty();
}

Variant XmlNode::Value() const {
    std::string text = Text();
    // Empty text and an absent node both come out as Null, so a caller that needs to tell them
    // apart must test the handle.
    return text.empty() ? Variant::Null() : Variant(std::move(text));
}

void XmlNode::SetValue(const Variant& value) {
    RequireNode("set a value");
    std::string text = value.ToString();
    if (attribute_) {
        // The checks on the new value come before the default is written and before the change, so
        // a refused value leaves the element without a new attribute.
        xmlchars::RequireXmlText(text, "The value of attribute \"" + Name() + "\"");
        pugi::xml_attribute attribute(attribute_);
        xmlns::RequireAttributeValue(attribute.name(), text);
        // A default its element does not write becomes written, whatever the value; the
        // handle then refers to the written attribute.
        if (IsDefault()) {
            *this = AddAttribute(attribute.name(), text);
            return;
        }
        // An equal value makes no edit at all.
        if (text != attribute.value())
            document_->impl_->SetAttribute(Tree(node_), attribute.name(), text, {});
        return;
    }
    pugi::xml_node node = Tree(node_);
    switch (node.type()) {
    case pugi::node_document:
        return; // the document node has no value; writing one changes nothing
    case pugi::node_element: {
        pugi::xml_node child = node.first_child();
        // HoldsTextOnly is false for an element without children as well, so the test of child
        // keeps an empty element from being refused.
        if (child && !HoldsTextOnly(node))
            throw Exception("Cannot set the value of element \"" + Name() + "\": it holds " +
                            ContentInTheWay(node));
        // The value goes into one child: the first CDATA section, so that text its author
        // chose to keep as a section stays one, else the first text.
        pugi::xml_node holder = child;
        // For "a", a section "b" and "c", the section becomes the holder and the two texts are
        // removed further down.
        while (holder && holder.type() != pugi::node_cdata)
            holder = holder.next_sibling();
        if (!holder)
            holder = child;
        // The check depends on the node that will hold the text: "]]>" is fine in a text node,
        // which is written with references, but refused for a section. An element with no children
        // will get a text node, hence the fallback type.
        text = CheckedContent(holder ? holder.type() : pugi::node_pcdata, std::move(text),
                              "The value of element \"" + Name() + "\"");
        XmlDocument::Impl& impl = *document_->impl_;
        if (!holder) {
            impl.Append(node, pugi::node_pcdata,
                        [&](pugi::xml_node added) { added.set_value(text.c_str()); });
            return;
        }
        // The pieces are compared as one text, so setting "ab" on an element that holds "a" and
        // "b" leaves both pieces as they are.
        if (TextIs(text))
            return;
        // The holder may already have the value while others stand beside it. For "x" and a
        // section "y" set to "y", the section is not edited and only "x" is removed.
        if (text != holder.value())
            impl.SetValue(holder, text);
        while (child) {
            // Read before the removal, since a removed child no longer leads to its old sibling.
            const pugi::xml_node next = child.next_sibling();
            if (child != holder)
                impl.Remove(child);
            child = next;
        }
        return;
    }
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
        text = CheckedContent(node.type(), std::move(text), "The value of \"" + Name() + "\"");
        if (text != node.value())
            document_->impl_->SetValue(node, text);
        return;
    default:
        throw Exception("Cannot set the value of \"" + Name() + "\"");
    }
}

void XmlNode::SetAttribute(const std::string& name, const Variant& value) {
    RequireElement("set an attribute");
    XmlNode existing = AttributeNamed(name);
    // Null removes the attribute, and does nothing if the element does not write it. An empty
    // string is not Null and is written as an empty value.
    if (value.IsNull()) {
        if (existing)
            existing.Remove();
        return;
    }
    std::string text = value.ToString();
    // AttributeNamed finds written attributes only, so a name that so far reads as a declared
    // default goes to AddAttribute and becomes written.
    if (existing)
        existing.SetValue(text);
    else
        AddAttribute(name, text);
}

XmlNode XmlNode::CreateAttribute(const std::string& name) {
    RequireElement("add an attribute");
    // A declared default does not count as present, so it can be created here; the new attribute
    // starts out empty and hides the default.
    if (AttributeNamed(name))
        throw Exception("Element \"" + Name() + "\" already has an attribute \"" + name + "\"");
    return AddAttribute(name, {});
}

XmlNode XmlNode::AddAttribute(const std::string& name, const std::string& value) {
    const pugi::xml_node element = Tree(node_);
    RequireNewAttribute(element, name, value);
    // The new attribute goes behind the present last one. The return below depends on that,
    // because it reads the last attribute again to find what was added.
    document_->impl_->SetAttribute(element, name, value, element.last_attribute());
    return XmlNode(document_, node_, element.last_attribute().internal_object());
}

XmlNode XmlNode::AppendElement(const std::string& name) {
    return AppendNewElement(name, nullptr);
}

XmlNode XmlNode::AppendElementInNamespace(const std::string& name,
                                          const std::string& namespaceUri) {
    RequireNode("add an element");
    // The declaration is written only if the prefix does not already stand for this namespace at
    // the parent. Two items appended one after the other under a parent that lacks it each carry
    // their own declaration.
    const bool inScope =
        xmlns::NamespaceInScope(Tree(node_), xmlns::PrefixOf(name)) == namespaceUri;
    return AppendNewElement(name, inScope ? nullptr : &namespaceUri);
}

XmlNode XmlNode::AppendNewElement(const std::string& name, const std::string* namespaceUri) {
    RequireNode("add an element");
    // A null namespaceUri means that the new element declares nothing. Otherwise NewElementAt
    // writes a declaration for the prefix of name.
    return NewElementAt(SlotAt(XmlPlace::Inside, "element \"" + name + "\""), name, namespaceUri);
}

XmlNode::Slot XmlNode::SlotAt(XmlPlace place, const std::string& what) const {
    // A slot is a parent and the sibling the new node follows, null for the first place. Callers
    // must have run RequireNode, as node_ is used here without a test.
    if (attribute_) {
        throw Exception("Cannot add " + what + (place == XmlPlace::Inside ? " under" : " beside") +
                        " attribute \"" + Name() +
                        "\": an attribute holds no nodes and has no siblings");
    }
    const pugi::xml_node node = Tree(node_);
    // Inside means behind the last child that counts. In a document this keeps new nodes in front
    // of what is put aside.
    if (place == XmlPlace::Inside)
        return {node_, document_->impl_->LastChildOf(node).internal_object()};
    // The document node is the only one expected to have no parent, which is why the message names
    // it.
    const pugi::xml_node parent = node.parent();
    if (!parent)
        throw Exception("Cannot add " + what + " beside the document node: it has no siblings");
    // With siblings a and b, "before b" and "after a" both give a as the previous node. Before the
    // first child the previous sibling is null, which the callers read as the front.
    return {parent.internal_object(),
            place == XmlPlace::Before ? node.previous_sibling().internal_object() : node_};
}

XmlNode XmlNode::NewElementAt(const Slot& slot, const std::string& name,
                              const std::string* namespaceUri) {
    const pugi::xml_node parent = Tree(slot.parent);
    // The checks run from here to the declaration, and only then is the tree touched. A name or
    // namespace that is refused thus leaves no half-made element behind.
    RequireChildPlace(parent, Tree(slot.previous), pugi::node_element, "element \"" + name + "\"",
                      document_->impl_->aside);
    xmlchars::RequireXmlName(name, "element");
    xmlns::RequireElementName(parent, name, namespaceUri != nullptr);
    const std::string declaration =
        namespaceUri ? xmlns::DeclarationOf(xmlns::PrefixOf(name)) : std::string();
    // The element does not exist yet, so the parent stands in for it; that works because the
    // checks of a declaration do not look at the element.
    if (namespaceUri)
        RequireNewAttribute(parent, declaration, *namespaceUri);
    const pugi::xml_node element =
        document_->impl_->Add(parent, Tree(slot.previous), pugi::node_element,
                              [&](pugi::xml_node added) { added.set_name(name.c_str()); });
    if (namespaceUri)
        document_->impl_->SetAttribute(element, declaration, *namespaceUri, {});
    return XmlNode(document_, element.internal_object());
}

void XmlNode::RequireCanTakeContentOf(const XmlNode& source) const {
    // Only a pair of elements is checked; for other kinds this does nothing. It edits neither
    // side, so a caller can ask before it starts to change the target.
    if (Kind() == kElementNode && source.Kind() == kElementNode)
        xmlns::RequireCopyable(Tree(source.node_), Tree(node_), false);
}

XmlNode XmlNode::AppendCopy(const XmlNode& source) {
    RequireNode("copy a node");
    int sourceKind = source.Kind();
    // Unlike InsertCopy this lets text, a document type and a declaration through;
    // RequireChildPlace then decides whether they may stand at the end of this parent.
    if (sourceKind == kNoNode || sourceKind == kAttributeNode || sourceKind == kDocumentNode)
        throw Exception("Cannot copy \"" + source.Name() + "\" as a child node");
    pugi::xml_node prototype = Tree(source.node_);
    const std::string what = Described(prototype);
    const Slot slot = SlotAt(XmlPlace::Inside, what);
    const pugi::xml_node parent = Tree(slot.parent);
    const pugi::xml_node last = Tree(slot.previous);
    RequireChildPlace(parent, last, prototype.type(), what, document_->impl_->aside);
    xmlns::RequireCopyable(prototype, parent);
    // Text after text is one text, as a reload would read it.
    XmlDocument::Impl& impl = *document_->impl_;
    // With "ab" last and "cd" copied, the last node becomes "abcd" and no node is added. The
    // handle returned is then the older text node. An empty text changes nothing.
    if (prototype.type() == pugi::node_pcdata && last.type() == pugi::node_pcdata) {
        if (*prototype.value())
            impl.SetValue(last, std::string(last.value()) + prototype.value());
        return XmlNode(document_, last.internal_object());
    }
    const pugi::xml_node copy = impl.Add(parent, last, prototype.type(),
                                         [&](pugi::xml_node added) { CopyTree(added, prototype); });
    return XmlNode(document_, copy.internal_object());
}

XmlNode XmlNode::InsertElement(XmlPlace place, const std::string& name) {
    RequireNode("add an element");
    return NewElementAt(SlotAt(place, "element \"" + name + "\""), name, nullptr);
}

XmlNode XmlNode::InsertComment(XmlPlace place, const std::string& text) {
    RequireNode("add a comment");
    const Slot slot = SlotAt(place, "a comment");
    RequireChildPlace(Tree(slot.parent), Tree(slot.previous), pugi::node_comment, "a comment",
                      document_->impl_->aside);
    // The text is checked after the place, and both before Add, so neither failure leaves an empty
    // comment in the tree.
    const std::string checked = CheckedContent(pugi::node_comment, text, "The new node");
    const pugi::xml_node comment =
        document_->impl_->Add(Tree(slot.parent), Tree(slot.previous), pugi::node_comment,
                              [&](pugi::xml_node added) { added.set_value(checked.c_str()); });
    return XmlNode(document_, comment.internal_object());
}

XmlNode XmlNode::InsertCopy(XmlPlace place, const XmlNode& source) {
    RequireNode("copy a node");
    // The kind is checked before the source's tree node is described, so an empty or attribute
    // handle ends here with its own message.
    RequirePlaceable(source, Tree(source.node_), "copy");
    const pugi::xml_node prototype = Tree(source.node_);
    const std::string what = Described(prototype);
    const Slot slot = SlotAt(place, what);
    const pugi::xml_node parent = Tree(slot.parent);
    XmlDocument::Impl& impl = *document_->impl_;
    RequireChildPlace(parent, Tree(slot.previous), prototype.type(), what, impl.aside);
    xmlns::RequireCopyable(prototype, parent);
    // The text of a copy inside its own source is not the source's: it is written anew.
    bool same = source.document_ == document_;
    // The walk climbs from the target parent to the document and clears same if it meets the
    // source on the way. Copying an element into one of its own children is such a case; copying
    // it next to itself is not.
    for (pugi::xml_node above = parent; same && above; above = above.parent())
        same = above != prototype;
    const pugi::xml_node copy =
        impl.Add(parent, Tree(slot.previous), prototype.type(), [&](pugi::xml_node added) {
            // The tree below added must be filled before CopiedFrom relates it to the prototype. A
            // source from another document is not related at all, because same starts out false.
            CopyTree(added, prototype);
            if (same)
                impl.source.CopiedFrom(added, prototype);
        });
    return XmlNode(document_, copy.internal_object());
}

void XmlNode::MoveHere(XmlPlace place, const XmlNode& node) {
    RequireNode("move a node");
    RequirePlaceable(node, Tree(node.node_), "move");
    const pugi::xml_node moved = Tree(node.node_);
    const std::string what = Described(moved);
    // Tested before the slot is worked out, since everything after it compares nodes of a single
    // tree.
    if (node.document_ != document_)
        throw Exception("Cannot move " + what + " into another document: copy it instead");
    const Slot slot = SlotAt(place, what);
    const pugi::xml_node parent = Tree(slot.parent);
    const pugi::xml_node previous = Tree(slot.previous);
    // Next to itself, or after the sibling it follows, it stays where it is.
    if (previous == moved || (parent == moved.parent() && previous == moved.previous_sibling()))
        return;
    // The climb starts at the parent itself, so it catches a move inside the node as well as one
    // deeper down. Such a move would cut the node off from the document.
    for (pugi::xml_node above = parent; above; above = above.parent()) {
        if (above == moved)
            throw Exception("Cannot move " + what + " into itself or below itself");
    }
    // Moved is passed as the moving node, so a root element is not refused as a second root next
    // to itself.
    RequireChildPlace(parent, previous, moved.type(), what, document_->impl_->aside, moved);
    xmlns::RequireCopyable(moved, parent, true, "move");
    document_->impl_->Move(moved, parent, previous);
}

void XmlNode::Rename(const std::string& name) {
    RequireNode("rename a node");
    XmlDocument::Impl& impl = *document_->impl_;
    const pugi::xml_node element = Tree(node_);
    if (attribute_) {
        // Copied into a string, because the messages and the call to Rename still need the old
        // name.
        const std::string old = pugi::xml_attribute(attribute_).name();
        const std::string subject = "Cannot rename attribute \"" + old + "\" to \"" + name + "\"";
        // A default belongs to the document type's declarations and not to this element, so there
        // is nothing here to rename. This is refused even if the name would stay the same.
        if (IsDefault())
            throw Exception(subject + ": the element does not write it (it reads as the default "
                                      "its document type declares)");
        if (name == old)
            return;
        xmlchars::RequireXmlName(name, "attribute");
        if (OwnerElement().AttributeNamed(name))
            throw Exception(subject + ": element \"" + element.name() + "\" already has one");
        // Prefix is only there because IsDeclaration hands one back; the answer is what counts.
        // Both names are tested, so an ordinary attribute cannot become a declaration either.
        std::string_view prefix;
        if (xmlns::IsDeclaration(old, prefix) || xmlns::IsDeclaration(name, prefix))
            throw Exception(subject + ": a namespace declaration is not renamed (remove it and "
                                      "add another)");
        xmlns::RequireNewAttribute(element, name, Text(), subject);
        // The last argument tells an attribute from the element itself, as both calls pass the
        // element and the two names.
        impl.Rename(element, old, name, true);
        return;
    }
    if (Kind() != kElementNode) {
        // Kind cannot name the declaration apart from other instructions, so the tree's type is
        // asked for the message.
        const std::string which = Kind() == kDocumentNode                    ? "the document node"
                                  : element.type() == pugi::node_declaration ? "the XML declaration"
                                                                             : "\"" + Name() + "\"";
        throw Exception("Cannot rename " + which + ": only elements and attributes are renamed");
    }
    const std::string old = element.name();
    if (name == old)
        return;
    xmlchars::RequireXmlName(name, "element");
    xmlns::RequireElementName(element, name, false,
                              "Cannot rename element \"" + old + "\" to \"" + name + "\"");
    impl.Rename(element, old, name, false);
}

void XmlNode::RemoveChildren() {
    if (!node_ || attribute_)
        return;
    // Last first: undoing puts each child back as the last one, which the index of a wide
    // node takes in without being built again.
    XmlDocument::Impl& impl = *document_->impl_;
    for (pugi::xml_node child = impl.LastChildOf(Tree(node_)); child;) {
        // Read before the removal, for the same reason as in SetValue: a removed child has lost
        // its place among its siblings.
        const pugi::xml_node previous = child.previous_sibling();
        impl.Remove(child);
        child = previous;
    }
}

void XmlNode::Remove() {
    RequireNode("remove a node");
    if (attribute_) {
        // A default its element does not write is not there to remove, as an attribute the
        // element lacks: nothing changes, and it still reads as declared.
        if (IsDefault())
            return;
        // This check may throw, so it comes before the removal, and the handle then still refers
        // to the attribute.
        xmlns::RequireRemovable(Tree(node_), pugi::xml_attribute(attribute_).name());
        document_->impl_->RemoveAttribute(Tree(node_), pugi::xml_attribute(attribute_));
    } else {
        if (!Tree(node_).parent())
            throw Exception("Cannot remove the document node");
        document_->impl_->Remove(Tree(node_));
    }
    // The handle no longer has a node to refer to and tests as empty from here on. Other handles
    // to the same node are not reached by this and must not be used as if it still stood there.
    node_ = nullptr;
    attribute_ = nullptr;
}

bool XmlNode::Untouched() const {
    if (!node_ || attribute_)
        return false;
    const XmlSource& source = document_->impl_->source;
    // The document node has no place of its own in the text, so it is judged by whether there is a
    // source text and whether anything marks it dirty.
    if (Tree(node_).type() == pugi::node_document)
        return source.HasText() && !source.IsDirty(Tree(node_));
    if (!source.Start(Tree(node_)) || source.IsDirty(Tree(node_)))
        return false;
    // The walk begins at the node and goes up to the document: a node that is itself unchanged
    // does not count as untouched when something above it has been displaced.
    for (pugi::xml_node node = Tree(node_); node; node = node.parent()) {
        if (source.Displaced(node))
            return false;
    }
    return true;
}

std::size_t XmlNodeHash::operator()(const XmlNode& node) const {
    // An element and its attributes share node_, so the attribute pointer is mixed in to spread
    // them. The shift keeps the two pointers from playing the same part in the result.
    return std::hash<const void*>{}(node.node_) ^ (std::hash<const void*>{}(node.attribute_) << 1);
}

std::string XmlNode::Xml() const {
    if (!node_)
        return {};
    if (attribute_) {
        std::string text;
        XmlOutput out(text);
        // The attribute is written together with its element, because the handle's node_ is the
        // owner and the source is looked up through the document.
        WriteSourceAttribute(document_->impl_->source, pugi::xml_attribute(attribute_), Tree(node_),
                             out);
        return text;
    }
    const XmlSource& source = document_->impl_->source;
    std::string text;
    XmlOutput out(text);
    const pugi::xml_node end(document_->impl_->aside); // what is put aside is not written
    // With a source text the node is written with its help; otherwise it is written by the
    // document's write options. Both get the same end, so what is put aside stays out either way.
    if (source.HasText()) {
        WriteSourceNode(source, Tree(node_), out, end);
        return text;
    }
    XmlWriteOptions options = document_->WriteOptions();
    options.end = end;
    WriteXml(Tree(node_), options, out);
    // A document built from nothing ends with a line break, which its text leaves out.
    if (text.ends_with('\n'))
        text.pop_back();
    return text;
}

} // namespace treskel
