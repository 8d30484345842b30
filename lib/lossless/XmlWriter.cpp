// SPDX-License-Identifier: MIT
#include "lossless/XmlWriter.h"

#include "text/XmlChars.h"

#include <array>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

namespace treskel {
namespace {

// What each byte becomes in text and in attribute values; null for "itself".
struct EscapeTable {
    std::array<const char*, 256> text{};
    std::array<const char*, 256> textCrLf{};
    std::array<const char*, 256> attribute{}; // between double quotes
    std::array<const char*, 256> attributeInSingleQuotes{};
    std::array<std::array<char, 8>, 32> controls{};

    EscapeTable() {
        for (unsigned c = 0; c < 32; ++c) {
            std::snprintf(controls[c].data(), controls[c].size(), "&#%u;", c);
            text[c] = attribute[c] = controls[c].data();
        }
        // Tab and line feed are themselves in text; a carriage return is kept as a reference,
        // since a reload would read a literal one as a line feed.
        text['\t'] = nullptr;
        text['\n'] = nullptr;
        text['&'] = attribute['&'] = "&amp;";
        text['<'] = attribute['<'] = "&lt;";
        text['>'] = attribute['>'] = "&gt;";
        attributeInSingleQuotes = attribute;
        attribute['"'] = "&quot;";
        attributeInSingleQuotes['\''] = "&apos;";
        textCrLf = text;
        textCrLf['\n'] = "\r\n";
    }
};

// Built before main: the writer looks it up for every value, so without the guard a local
// static would check each time.
const EscapeTable kEscapes;

void AppendEscaped(XmlOutput& out, const char* text, const std::array<const char*, 256>& table) {
    const std::size_t size = std::strlen(text);
    std::size_t run = 0; // start of the text not appended yet
    std::size_t i = 0;
    auto escape = [&](std::size_t at) {
        out.Append(std::string_view(text + run, at - run));
        out.Append(table[static_cast<unsigned char>(text[at])]);
        run = at + 1;
    };
#if defined(__SSE2__)
    // Sixteen bytes at a time to the next byte that may need a reference: a control character
    // or one of the few that markup uses; the table decides.
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    const __m128i ampersand = _mm_set1_epi8('&');
    const __m128i less = _mm_set1_epi8('<');
    const __m128i greater = _mm_set1_epi8('>');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    while (i + 16 <= size) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        __m128i special = _mm_or_si128(
            _mm_cmpeq_epi8(_mm_max_epu8(block, lastControl), lastControl),
            _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(block, ampersand), _mm_cmpeq_epi8(block, less)),
                _mm_or_si128(_mm_cmpeq_epi8(block, greater),
                             _mm_or_si128(_mm_cmpeq_epi8(block, quote),
                                          _mm_cmpeq_epi8(block, apostrophe)))));
        int mask = _mm_movemask_epi8(special);
        while (mask != 0) {
            const std::size_t at =
                i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
            if (table[static_cast<unsigned char>(text[at])])
                escape(at);
            mask &= mask - 1;
        }
        i += 16;
    }
#endif
    for (; i < size; ++i) {
        if (table[static_cast<unsigned char>(text[i])])
            escape(i);
    }
    out.Append(std::string_view(text + run, size - run));
}

// Text written as it stands but for its line breaks, which become lineEnd.
void AppendWithLineEnds(XmlOutput& out, const char* text, std::string_view lineEnd) {
    if (lineEnd == "\n") {
        out.Append(text);
        return;
    }
    for (const char* end; (end = std::strchr(text, '\n')) != nullptr; text = end + 1) {
        out.Append(std::string_view(text, static_cast<std::size_t>(end - text)));
        out.Append(lineEnd);
    }
    out.Append(text);
}

// Answers the value of xml:space among them, or null when there is none.
const char* AppendAttributes(XmlOutput& out, pugi::xml_node node) {
    const char* space = nullptr;
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        const char* name = attribute.name();
        out.Append(' ');
        out.Append(name);
        out.Append("=\"");
        AppendEscaped(out, attribute.value(), kEscapes.attribute);
        out.Append('"');
        if (xmlchars::IsXmlSpaceName(name))
            space = attribute.value();
    }
    return space;
}

void AppendCData(XmlOutput& out, const char* value, std::string_view lineEnd) {
    // "]]>" cannot stand inside one section: it is split over two.
    out.Append("<![CDATA[");
    std::string part;
    for (const char* end; (end = std::strstr(value, "]]>")) != nullptr; value = end + 2) {
        part.assign(value, static_cast<std::size_t>(end + 2 - value));
        AppendWithLineEnds(out, part.c_str(), lineEnd);
        out.Append("]]><![CDATA[");
    }
    AppendWithLineEnds(out, value, lineEnd);
    out.Append("]]>");
}

void AppendLeaf(XmlOutput& out, pugi::xml_node node, std::string_view lineEnd) {
    switch (node.type()) {
    case pugi::node_pcdata:
        AppendEscapedText(out, node.value(), lineEnd);
        break;
    case pugi::node_cdata:
        AppendCData(out, node.value(), lineEnd);
        break;
    case pugi::node_comment:
        out.Append("<!--");
        AppendWithLineEnds(out, node.value(), lineEnd);
        out.Append("-->");
        break;
    case pugi::node_pi:
        out.Append("<?");
        out.Append(node.name());
        if (*node.value()) {
            out.Append(' ');
            AppendWithLineEnds(out, node.value(), lineEnd);
        }
        out.Append("?>");
        break;
    case pugi::node_declaration:
        out.Append("<?");
        out.Append(node.name());
        AppendAttributes(out, node);
        out.Append("?>");
        break;
    case pugi::node_doctype:
        out.Append("<!DOCTYPE ");
        out.Append(node.value());
        out.Append('>');
        break;
    default:
        break;
    }
}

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
    bool hasElement = false;
    pugi::xml_node_type type;
    // node_null past the last child.
    for (pugi::xml_node child = element.first_child(); (type = child.type()) != pugi::node_null;
         child = child.next_sibling()) {
        switch (type) {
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

class Writer {
public:
    Writer(const XmlWriteOptions& options, XmlOutput& out) : options_(options), out_(out) {}

    void Subtree(pugi::xml_node top, bool layout) {
        struct Open {
            pugi::xml_node element;
            bool layout;   // its children go on lines of their own
            bool preserve; // xml:space="preserve" is in force
        };
        std::vector<Open> open;
        const bool topPreserve = InheritedPreserve(top);
        pugi::xml_node node = top;
        for (;;) {
            if (!open.empty() && open.back().layout)
                NewLine(open.size());
            if (node.type() != pugi::node_element) {
                AppendLeaf(out_, node, options_.lineEnd);
            } else {
                out_.Append('<');
                out_.Append(node.name());
                const char* space = AppendAttributes(out_, node);
                if (node.first_child()) {
                    out_.Append('>');
                    bool inLayout = open.empty() ? layout : open.back().layout;
                    bool preserve = xmlchars::PreservesSpace(
                        space, open.empty() ? topPreserve : open.back().preserve);
                    bool childLayout = inLayout && !preserve && LaysOutChildren(node) &&
                                       static_cast<int>(open.size()) < options_.maxIndentedDepth;
                    open.push_back({node, childLayout, preserve});
                    node = node.first_child();
                    continue;
                }
                out_.Append(" />");
            }
            // On to the next node, closing the elements that end here.
            for (;;) {
                if (open.empty()) // back at top
                    return;
                if (pugi::xml_node next = node.next_sibling(); next.type() != pugi::node_null) {
                    node = next;
                    break;
                }
                Open closing = open.back();
                open.pop_back();
                if (closing.layout)
                    NewLine(open.size());
                out_.Append("</");
                out_.Append(closing.element.name());
                out_.Append('>');
                node = closing.element;
            }
        }
    }

private:
    void NewLine(std::size_t depth) {
        const std::size_t size = lineBreakSize_ + depth * options_.indentText.size();
        while (lineBreak_.size() < size)
            lineBreak_ += options_.indentText;
        out_.Append(std::string_view(lineBreak_.data(), size));
    }

    const XmlWriteOptions& options_;
    XmlOutput& out_;
    // A line break with the base indentation, and the indentation of the deepest line so far.
    std::string lineBreak_ = options_.lineEnd + options_.baseIndent;
    std::size_t lineBreakSize_ = lineBreak_.size();
};

} // namespace

void WriteXml(pugi::xml_node top, const XmlWriteOptions& options, XmlOutput& out) {
    Writer writer(options, out);
    if (top.type() != pugi::node_document) {
        writer.Subtree(top, options.indent);
    } else {
        for (pugi::xml_node child = top.first_child(); child && child != options.end;
             child = child.next_sibling()) {
            writer.Subtree(child, options.indent);
            if (options.indent)
                out.Append(options.lineEnd);
        }
    }
    out.Flush();
}

void WriteXmlNode(pugi::xml_node node, const XmlWriteOptions& options, XmlOutput& out) {
    Writer(options, out).Subtree(node, options.indent);
}

void AppendEscapedText(XmlOutput& out, const char* text, std::string_view lineEnd) {
    AppendEscaped(out, text, lineEnd == "\n" ? kEscapes.text : kEscapes.textCrLf);
}

void AppendEscapedAttribute(XmlOutput& out, const char* value, char quote) {
    AppendEscaped(out, value,
                  quote == '\'' ? kEscapes.attributeInSingleQuotes : kEscapes.attribute);
}

std::string WriteXmlText(pugi::xml_node top, const XmlWriteOptions& options) {
    std::string text;
    XmlOutput out(text);
    WriteXml(top, options, out);
    return text;
}

} // namespace treskel
