#include "XmlChars.h"
#include "XmlDomImpl.h"
#include "XmlEntities.h"
#include "XmlRawCheck.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace treskel {
namespace {

constexpr unsigned kParseFlags = pugi::parse_full | pugi::parse_ws_pcdata | pugi::parse_fragment;

bool IsWhiteSpace(const char* text) {
    for (; *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    }
    return true;
}

class ParseFailure {
public:
    ParseFailure(std::string_view text, const std::string& origin) : text_(text), origin_(origin) {}

    // Fails with the reason and the line and column of a byte offset into the text.
    [[noreturn]] void At(std::ptrdiff_t offset, const std::string& reason) const {
        std::size_t end = offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), text_.size());
        throw Exception("Cannot parse " + origin_ + ": " + reason +
                        xmlchars::PositionAfter(text_.substr(0, end)));
    }

private:
    std::string_view text_;
    const std::string& origin_;
};

void CheckTopLevel(pugi::xml_document& document, const ParseFailure& failure) {
    bool seenElement = false;
    bool first = true;
    for (pugi::xml_node child = document.first_child(); child;) {
        pugi::xml_node next = child.next_sibling();
        switch (child.type()) {
        case pugi::node_pcdata:
            if (!IsWhiteSpace(child.value())) {
                std::string_view text = child.value();
                failure.At(child.offset_debug() +
                               static_cast<std::ptrdiff_t>(text.find_first_not_of(" \t\r\n")),
                           "text outside the root element");
            }
            document.remove_child(child);
            child = next;
            continue;
        case pugi::node_cdata:
            failure.At(child.offset_debug(), "CDATA section outside the root element");
        case pugi::node_element:
            if (seenElement)
                failure.At(child.offset_debug(), "a second root element");
            seenElement = true;
            break;
        case pugi::node_declaration:
            if (!first)
                failure.At(child.offset_debug(), "the XML declaration is not at the start");
            break;
        case pugi::node_doctype:
            if (seenElement)
                failure.At(child.offset_debug(), "the document type follows the root element");
            break;
        default:
            break;
        }
        first = false;
        child = next;
    }
}

void CheckAttributes(pugi::xml_node element, const ParseFailure& failure) {
    pugi::xml_attribute firstAttribute = element.first_attribute();
    if (!firstAttribute || !firstAttribute.next_attribute())
        return;
    std::unordered_set<std::string_view> names;
    for (pugi::xml_attribute attribute = firstAttribute; attribute;
         attribute = attribute.next_attribute()) {
        if (!names.insert(attribute.name()).second)
            failure.At(element.offset_debug(),
                       std::string("attribute \"") + attribute.name() + "\" appears twice");
    }
}

// Indentation is layout, not content: white-space text is dropped from an element that has
// element children and no other text, unless xml:space="preserve" is in force.
void DropIndentation(pugi::xml_node element) {
    bool hasElementChild = false;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
        case pugi::node_element:
            hasElementChild = true;
            break;
        case pugi::node_cdata:
            return;
        case pugi::node_pcdata:
            if (!IsWhiteSpace(child.value()))
                return;
            break;
        default:
            break;
        }
    }
    if (!hasElementChild)
        return;
    for (pugi::xml_node child = element.first_child(); child;) {
        pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_pcdata)
            element.remove_child(child);
        child = next;
    }
}

void TidyElements(pugi::xml_document& document, const ParseFailure& failure) {
    std::vector<std::pair<pugi::xml_node, bool>> pending;
    for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            pending.emplace_back(child, false);
    }
    while (!pending.empty()) {
        auto [element, preserve] = pending.back();
        pending.pop_back();
        CheckAttributes(element, failure);
        if (pugi::xml_attribute space = element.attribute("xml:space")) {
            if (std::strcmp(space.value(), "preserve") == 0)
                preserve = true;
            else if (std::strcmp(space.value(), "default") == 0)
                preserve = false;
        }
        if (!preserve)
            DropIndentation(element);
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element)
                pending.emplace_back(child, preserve);
        }
    }
}

} // namespace

void ParseXml(pugi::xml_document& target, std::string_view text, const std::string& origin) {
    ParseFailure failure(text, origin);
    RawScan scan = ScanRawXml(text);
    if (scan.forbidden)
        failure.At(static_cast<std::ptrdiff_t>(scan.forbidden->offset), scan.forbidden->reason);
    pugi::xml_document parsed;
    pugi::xml_parse_result result =
        parsed.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8);
    if (!result)
        failure.At(result.offset, result.description());

    std::vector<ReadReference> references = ReadReferences(text, scan.suspectReferences);
    std::string expanded;
    const std::string expandedOrigin = origin + " (with its entities expanded)";
    ParseFailure expandedFailure(expanded, expandedOrigin);
    if (!references.empty()) {
        // References to entities the document type declares: parse the text with them expanded.
        pugi::xml_node documentType = parsed.find_child(
            [](pugi::xml_node child) { return child.type() == pugi::node_doctype; });
        if (auto problem = ExpandEntities(text, documentType.value(), references, expanded))
            failure.At(static_cast<std::ptrdiff_t>(problem->offset), problem->reason);
        if (auto forbidden = ScanRawXml(expanded).forbidden)
            expandedFailure.At(static_cast<std::ptrdiff_t>(forbidden->offset), forbidden->reason);
        result =
            parsed.load_buffer(expanded.data(), expanded.size(), kParseFlags, pugi::encoding_utf8);
        if (!result)
            expandedFailure.At(result.offset, result.description());
    }
    // Node offsets are offsets into the text that was parsed last.
    const ParseFailure& structure = references.empty() ? failure : expandedFailure;
    CheckTopLevel(parsed, structure);
    TidyElements(parsed, structure);
    target = std::move(parsed);
}

} // namespace treskel
