/*
 * Appends a pugixml tree to a caller's string as XML text. WriteXml hands each top node to a
 * Writer, whose Subtree walks it in document order with a stack of its own instead of recursion;
 * leaves, attributes and escaping go through free functions that share only the output string.
 * Whether an element's children get lines of their own is settled when its start tag is written,
 * and once the answer is no, it stays no for everything below.
 */
#include "XmlWriter.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace treskel {
namespace {

enum class Context { Text, Attribute };

// What each byte becomes in text and in attribute values; null for "itself".
struct EscapeTable {
    std::array<const char*, 256> text{};
    std::array<const char*, 256> attribute{};
    // The entries for bytes below 32 point into this array, so a copy of the table would still
    // point into the object it was copied from; Escapes therefore hands out a reference to one
    // instance. The longest entry, "&#31;", takes 6 of the 8 bytes with its NUL.
    std::array<std::array<char, 8>, 32> controls{};

    EscapeTable() {
        for (unsigned c = 0; c < 32; ++c) {
            std::snprintf(controls[c].data(), controls[c].size(), "&#%u;", c);
            text[c] = attribute[c] = controls[c].data();
        }
        // Tab and line feed are themselves in text; a carriage return is kept as a reference,
        // since a reload would read a literal one as a line feed.
        text['\t'] = nullptr;
        // Only the text entries are cleared: a parser turns a literal tab or line feed in an
        // attribute value into a space, so there they stay "&#9;" and "&#10;".
        text['\n'] = nullptr;
        text['&'] = attribute['&'] = "&amp;";
        text['<'] = attribute['<'] = "&lt;";
        text['>'] = attribute['>'] = "&gt;";
        attribute['"'] = "&quot;";
    }
};

const EscapeTable& Escapes() {
    static const EscapeTable table;
    return table;
}

// Copies unchanged stretches in one go: for "a<b" it appends "a" when it meets "<", then "&lt;",
// and the final append adds "b".
void AppendEscaped(std::string& out, const char* text, Context context) {
    const auto& table = context == Context::Text ? Escapes().text : Escapes().attribute;
    const char* run = text;
    for (const char* p = text; *p; ++p) {
        // Without the cast, a UTF-8 byte above 127 would be a negative index where char is signed.
        if (const char* replacement = table[static_cast<unsigned char>(*p)]) {
            out.append(run, p);
            out.append(replacement);
            run = p + 1;
        }
    }
    out.append(run);
}

void AppendAttributes(std::string& out, pugi::xml_node node) {
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        out += ' ';
        out += attribute.name();
        out += "=\"";
        AppendEscaped(out, attribute.value(), Context::Attribute);
        out += '"';
    }
}

void AppendCData(std::string& out, const char* value) {
    // "]]>" cannot stand inside one section: it is split over two.
    out += "<![CDATA[";
    // Resuming at end + 2 leaves the ">" for the next section: "a]]>b" becomes
    // "<![CDATA[a]]]]><![CDATA[>b]]>".
    for (const char* end; (end = std::strstr(value, "]]>")) != nullptr; value = end + 2) {
        out.append(value, end + 2);
        out += "]]><![CDATA[";
    }
    out += value;
    out += "]]>";
}

void AppendLeaf(std::string& out, pugi::xml_node node) {
    switch (node.type()) {
    case pugi::node_pcdata:
        AppendEscaped(out, node.value(), Context::Text);
        break;
    case pugi::node_cdata:
        AppendCData(out, node.value());
        break;
    case pugi::node_comment:
        out.append("<!--").append(node.value()).append("-->");
        break;
    case pugi::node_pi:
        out.append("<?").append(node.name());
        if (*node.value())
            out.append(" ").append(node.value());
        out += "?>";
        break;
    case pugi::node_declaration:
        out.append("<?").append(node.name());
        AppendAttributes(out, node);
        out += "?>";
        break;
    case pugi::node_doctype:
        out.append("<!DOCTYPE ").append(node.value()).append(">");
        break;
    default:
        break;
    }
}

// Whether white space is significant for element, from xml:space on it or the inherited value.
bool PreservesSpace(pugi::xml_node element, bool inherited) {
    pugi::xml_attribute space = element.attribute("xml:space");
    if (!space)
        return inherited;
    // Only "default" switches an inherited "preserve" off; an unknown value leaves the inherited
    // setting in force.
    return std::strcmp(space.value(), "preserve") == 0 ||
           (inherited && std::strcmp(space.value(), "default") != 0);
}

// Starts at the parent, because the node's own xml:space is read by PreservesSpace when Subtree
// reaches it. The nearest ancestor with the attribute decides.
bool InheritedPreserve(pugi::xml_node node) {
    for (pugi::xml_node ancestor = node.parent(); ancestor; ancestor = ancestor.parent()) {
        if (pugi::xml_attribute space = ancestor.attribute("xml:space"))
            return std::strcmp(space.value(), "preserve") == 0;
    }
    return false;
}

// Children are laid out on lines of their own only where a reload drops that white space
// again: among element children, with no text beside them.
bool LaysOutChildren(pugi::xml_node element) {
    // Looks at direct children only. An element holding nothing but comments or processing
    // instructions also gives false, so no white space is added to it.
    bool hasElement = false;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
            return false;
        case pugi::node_element:
            hasElement = true;
            break;
        default:
            break;
        }
    }
    return hasElement;
}

// Keeps references only, so the options and the output string must outlive it.
class Writer {
public:
    Writer(const XmlWriteOptions& options, std::string& out) : options_(options), out_(out) {}

    void Subtree(pugi::xml_node top, bool layout) {
        struct Open {
            pugi::xml_node element;
            bool layout;   // its children go on lines of their own
            bool preserve; // xml:space="preserve" is in force
        };
        // Holds the elements whose start tag is written and whose end tag is still due, so its
        // size is the depth of the current node below top.
        std::vector<Open> open;
        const bool topPreserve = InheritedPreserve(top);
        pugi::xml_node node = top;
        for (;;) {
            if (!open.empty() && open.back().layout)
                NewLine(open.size());
            if (node.type() != pugi::node_element) {
                AppendLeaf(out_, node);
            } else {
                out_.append("<").append(node.name());
                AppendAttributes(out_, node);
                if (node.first_child()) {
                    out_ += '>';
                    bool inLayout = open.empty() ? layout : open.back().layout;
                    bool preserve =
                        PreservesSpace(node, open.empty() ? topPreserve : open.back().preserve);
                    // The size is read before the push, so top counts as depth 0: with a limit of
                    // 1, only top's children are laid out.
                    bool childLayout = inLayout && !preserve && LaysOutChildren(node) &&
                                       static_cast<int>(open.size()) < options_.maxIndentedDepth;
                    open.push_back({node, childLayout, preserve});
                    node = node.first_child();
                    continue;
                }
                out_ += " />";
            }
            // On to the next node, closing the elements that end here.
            for (;;) {
                // Tested before the sibling step, so the walk never strays to top's siblings. Any
                // other node has its parent on the stack, which makes open.back() below valid.
                if (node == top)
                    return;
                if (pugi::xml_node next = node.next_sibling()) {
                    node = next;
                    break;
                }
                Open closing = open.back();
                // Popped before the line break, so that the end tag lines up with its start tag: a
                // holding an empty b gives "<a>", a tab and "<b />", then "</a>" without a tab.
                open.pop_back();
                if (closing.layout)
                    NewLine(open.size());
                out_.append("</").append(closing.element.name()).append(">");
                node = closing.element;
            }
        }
    }

private:
    void NewLine(std::size_t depth) {
        out_ += '\n';
        for (std::size_t i = 0; i < depth; ++i)
            out_ += options_.indentText;
    }

    const XmlWriteOptions& options_;
    std::string& out_;
};

} // namespace

void WriteXml(pugi::xml_node top, const XmlWriteOptions& options, std::string& out) {
    Writer writer(options, out);
    // A null node also comes this way and writes nothing, as AppendLeaf has no case for it.
    if (top.type() != pugi::node_document) {
        writer.Subtree(top, options.indent);
        return;
    }
    for (pugi::xml_node child = top.first_child(); child; child = child.next_sibling()) {
        writer.Subtree(child, options.indent);
        if (options.indent)
            out += '\n';
    }
}

} // namespace treskel
