// SPDX-License-Identifier: MIT
#include "parse/XmlParse.h"

#include "parse/XmlEntities.h"
#include "parse/XmlNamespaceCheck.h"
#include "parse/XmlRawCheck.h"
#include "parse/XmlScan.h"
#include "text/XmlChars.h"
#include <treskel/XmlDom.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace treskel {
namespace {

// Two ways to parse. The quick one drops white-space text unless it is an element's only
// content; the exact one keeps all of it. Which white space is layout, and so no node, the scan
// of the source has decided for every element: after a quick parse the white space that is
// content is put back from the text, after an exact parse the layout is dropped.
constexpr unsigned kQuickFlags =
    pugi::parse_full | pugi::parse_fragment | pugi::parse_ws_pcdata_single;
constexpr unsigned kExactFlags = pugi::parse_full | pugi::parse_fragment | pugi::parse_ws_pcdata;

bool IsWhiteSpace(const char* text) {
    for (; *text; ++text) {
        if (!xmlchars::IsXmlSpace(*text))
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
    [[noreturn]] void At(const RawProblem& problem) const {
        At(static_cast<std::ptrdiff_t>(problem.offset), problem.reason);
    }

private:
    std::string_view text_;
    const std::string& origin_;
};

// White space between the nodes of the document node is layout.
void DropTopLevelSpace(pugi::xml_document& document) {
    for (pugi::xml_node child = document.first_child(); child;) {
        pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_pcdata && IsWhiteSpace(child.value()))
            document.remove_child(child);
        child = next;
    }
}

// Where the white space that ends just before text[at] starts.
std::size_t SpaceStartBefore(std::string_view text, std::size_t at) {
    while (at > 0 && xmlchars::IsXmlSpace(text[at - 1]))
        --at;
    return at;
}

// After a quick parse: puts back the white space it dropped in an element whose white space
// is content, beside its children that are not text (before the first, between two, after the
// last), taken from the text. Answers false when a place cannot be found in the text.
bool RestoreWhiteSpace(pugi::xml_node element, const ElementSpan& span, std::string_view text,
                       ParsedText& parsed) {
    auto restore = [&](std::size_t at, auto insert) {
        const std::size_t space = SpaceStartBefore(text, at);
        if (space == at)
            return;
        pugi::xml_node node = insert();
        node.set_value(xmlchars::LineBreaksAsParsed(text.substr(space, at - space)).c_str());
        parsed.restored.emplace(node.internal_object(), space);
    };
    pugi::xml_node_type previous = pugi::node_null; // the start tag
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        pugi::xml_node_type type = child.type();
        if (type != pugi::node_pcdata && previous != pugi::node_pcdata) {
            std::optional<std::size_t> start = parsed.Offset(child);
            if (!start)
                return false;
            restore(*start, [&] { return element.insert_child_before(pugi::node_pcdata, child); });
        }
        previous = type;
    }
    if (previous == pugi::node_pcdata || previous == pugi::node_null)
        return true;
    restore(EndTagStart(span, text), [&] { return element.append_child(pugi::node_pcdata); });
    return true;
}

// After a quick parse, which leaves no layout to drop: puts back the white space it dropped
// where that is content. Elements come in document order, the order of the scan's spans; only
// the ancestors of elements with such white space, and their siblings, are visited. Answers
// false when it cannot.
bool RestoreContentSpace(pugi::xml_document& document, std::string_view text, ParsedText& parsed) {
    const std::vector<ElementSpan>& spans = parsed.elements;
    std::vector<std::size_t> pending; // the spans of elements to put white space back in
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (spans[i].HasSpaceBesideMarkup())
            pending.push_back(i);
    }
    std::size_t next = 0;  // into pending
    std::size_t index = 0; // of the span of the next element in document order
    pugi::xml_node node = document.first_child();
    while (node && next < pending.size()) {
        bool descend = false;
        if (node.type() == pugi::node_element) {
            if (index >= spans.size() || parsed.Offset(node) != spans[index].Start())
                return false;
            const ElementSpan& span = spans[index];
            if (span.HasSpaceBesideMarkup()) {
                if (!RestoreWhiteSpace(node, span, text, parsed))
                    return false;
                ++next;
            }
            // The elements inside it stand right after it among the spans.
            const auto after = std::lower_bound(
                spans.begin() + static_cast<std::ptrdiff_t>(index) + 1, spans.end(), span.End(),
                [](const ElementSpan& s, std::size_t at) { return s.Start() < at; });
            const std::size_t afterIndex = static_cast<std::size_t>(after - spans.begin());
            descend = next < pending.size() && pending[next] < afterIndex;
            index = descend ? index + 1 : afterIndex;
        }
        if (descend && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent();
        if (node)
            node = node.next_sibling();
    }
    return next == pending.size();
}

// After an exact parse: drops the white space that is layout. Elements that do not stand in
// the source (they come from an entity's replacement text) keep all of theirs.
void DropLayout(pugi::xml_document& document, const ParsedText& parsed) {
    std::vector<pugi::xml_node> layout;
    ForEachNodeBelow(document, [&](pugi::xml_node node) {
        if (node.type() != pugi::node_element)
            return;
        const std::optional<std::size_t> offset = parsed.Offset(node);
        const std::optional<std::size_t> start =
            offset ? parsed.SourceOffset(*offset) : std::nullopt;
        const ElementSpan* span = start ? parsed.SpanAt(*start) : nullptr;
        if (span && span->HasLayout())
            layout.push_back(node);
    });
    for (pugi::xml_node element : layout) {
        for (pugi::xml_node child = element.first_child(); child;) {
            pugi::xml_node next = child.next_sibling();
            if (child.type() == pugi::node_pcdata && IsWhiteSpace(child.value()))
                element.remove_child(child);
            child = next;
        }
    }
}

} // namespace

std::size_t EndTagStart(const ElementSpan& span, std::string_view text) {
    const std::size_t end = span.End();
    if (text[end - 2] == '/')
        return end; // it closes itself
    return text.rfind('<', end - 1);
}

namespace {

// Texts from this size on are scanned on a second thread while the parser reads its own copy:
// the two only read the text, and the parse is kept only once the scan found the text sound.
// Smaller ones are not worth starting a thread for: they are scanned first, and the parse then
// leaves out the conversions the scan found nothing for.
constexpr std::size_t kConcurrentScanFrom = 16 << 20;

// The flags of a quick parse of a text the scan found sound: without the conversion of
// references, of line ends and of white space in attribute values when the text has none.
unsigned QuickFlagsFor(std::string_view text, const MarkupScan& markup) {
    unsigned flags = kQuickFlags;
    if (!markup.anyReferences)
        flags &= ~pugi::parse_escapes;
    if (text.find('\r') == std::string_view::npos)
        flags &= ~pugi::parse_eol;
    if (!markup.attributeWhiteSpace)
        flags &= ~pugi::parse_wconv_attribute;
    return flags;
}

struct Scan {
    std::optional<RawProblem> problem;
    bool cancelled = false;
    MarkupScan markup;
};

void ScanSource(std::string_view source, Scan& scan, const ScanProgress& progress,
                const xmlns::NamespaceBindings& outer) {
    try {
        scan.problem = ScanMarkup(source, scan.markup, progress, outer);
    } catch (const ScanCancelled&) {
        scan.cancelled = true;
    }
}

// Whether the names of the tree are to be checked against namespaces: the scan checked those of
// the source's start tags, unless it could not tell what a declaration binds; the elements that
// entities bring are checked on the tree, when an entity's text may hold a name with a colon or
// a declaration, or the document type gives such an attribute by default.
bool NeedsNamespaceCheckOnTree(const MarkupScan& markup) {
    if (markup.namespacesOnTree)
        return true;
    if (markup.references.empty())
        return false;
    auto namespaced = [](std::string_view text) {
        return text.find(':') != std::string_view::npos ||
               text.find("xmlns") != std::string_view::npos;
    };
    return std::any_of(markup.entities.begin(), markup.entities.end(),
                       [&](const auto& entity) { return namespaced(entity.second.replacement); }) ||
           std::any_of(markup.attributeDefaults.begin(), markup.attributeDefaults.end(),
                       [&](const auto& element) {
                           return std::any_of(element.second.begin(), element.second.end(),
                                              [&](const AttributeDefault& attribute) {
                                                  return namespaced(attribute.name);
                                              });
                       });
}

} // namespace

void ParseXml(pugi::xml_document& target, ParsedText& parsed, std::string_view source,
              const std::string& origin, bool exact, const ScanProgress& progress,
              const xmlns::NamespaceBindings& outer) {
    ParsedText result;
    pugi::xml_document tree;
    // The parse works in a copy of the text, where the tree's names and values then stay.
    auto parseCopy = [&](std::string_view text, unsigned flags) {
        tree.reset();
        result.buffer = TextBuffer(text.size() + 1);
        std::memcpy(result.buffer.get(), text.data(), text.size());
        result.buffer[text.size()] = '\0';
        result.size = text.size();
        // With the zero byte, the parser reads the same bytes as from its own copy of the text:
        // it zeroes the last byte it is given, which is then not part of the text.
        return tree.load_buffer_inplace(result.buffer.get(), text.size() + 1, flags,
                                        pugi::encoding_utf8);
    };

    Scan scan;
    std::optional<pugi::xml_parse_result> early; // of a quick parse made while scanning
    if (!exact && source.size() >= kConcurrentScanFrom) {
        std::jthread scanner([&] { ScanSource(source, scan, progress, outer); });
        early = parseCopy(source, kQuickFlags);
    } else {
        ScanSource(source, scan, progress, outer);
    }
    if (scan.cancelled)
        throw LoadCancelled();
    const ParseFailure failure(source, origin);
    if (scan.problem)
        failure.At(*scan.problem);

    MarkupScan& markup = scan.markup;
    result.elements = std::move(markup.elements);
    result.keptReferences = markup.keptReferences;
    result.documentTypeStart = markup.documentTypeStart;
    result.documentTypeEnd = markup.documentTypeEnd;
    if (!markup.attributeDefaults.empty())
        result.attributeDefaults = std::make_unique<DeclaredDefaults>(markup.attributeDefaults);
    std::string_view text = source;
    if (!markup.references.empty()) {
        if (auto problem = ExpandEntities(source, markup, result.expanded, result.pieces))
            failure.At(*problem);
        text = result.expanded;
        exact = true; // white space beside what an entity brings is found in the tree
    }
    const std::string expandedOrigin = origin + " (with its entities expanded)";
    const ParseFailure parsedFailure(text, result.pieces.empty() ? origin : expandedOrigin);
    auto parse = [&](unsigned flags, std::optional<pugi::xml_parse_result> made = std::nullopt) {
        const pugi::xml_parse_result parsedResult = made ? *made : parseCopy(text, flags);
        if (!parsedResult)
            parsedFailure.At(parsedResult.offset, parsedResult.description());
        DropTopLevelSpace(tree);
    };
    if (!exact) {
        parse(QuickFlagsFor(text, markup), early);
        if (!RestoreContentSpace(tree, text, result)) {
            result.restored.clear();
            exact = true;
        }
    }
    if (exact) {
        parse(kExactFlags);
        DropLayout(tree, result);
    }
    if (NeedsNamespaceCheckOnTree(markup)) {
        if (std::optional<NamespaceProblem> problem =
                CheckNamespaces(tree, markup.attributeDefaults, outer)) {
            // At the name at fault, which the parse left where it stood in the parsed text.
            const char* at =
                problem->attribute ? problem->attribute.name() : problem->element.name();
            const char* buffer = result.buffer.get();
            const std::size_t offset = at >= buffer && at < buffer + result.size
                                           ? static_cast<std::size_t>(at - buffer)
                                           : 0;
            failure.At(static_cast<std::ptrdiff_t>(result.SourcePosition(offset)), problem->reason);
        }
    }
    for (pugi::xml_node child = tree.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_doctype)
            result.documentType = child.value();
    }
    target = std::move(tree);
    parsed = std::move(result);
}

DeclaredDefaults::DeclaredDefaults(
    const std::map<std::string, std::vector<AttributeDefault>, std::less<>>& declared) {
    for (const auto& [element, defaults] : declared) {
        std::vector<pugi::xml_attribute>& attributes = byElement_[element];
        for (const AttributeDefault& declaration : defaults) {
            pugi::xml_node holder = tree_.append_child(pugi::node_element);
            holder.set_name(element.c_str());
            pugi::xml_attribute attribute = holder.append_attribute(declaration.name.c_str());
            attribute.set_value(declaration.value.c_str());
            attributes.push_back(attribute);
        }
    }
}

pugi::xml_attribute DeclaredDefaults::Find(std::string_view element,
                                           std::string_view attribute) const {
    const auto found = byElement_.find(element);
    if (found == byElement_.end())
        return {};
    for (const pugi::xml_attribute& declared : found->second) {
        if (attribute == declared.name())
            return declared;
    }
    return {};
}

std::optional<std::size_t> ParsedText::Offset(pugi::xml_node node) const {
    const char* at = nullptr;
    std::size_t before = 0;
    switch (node.type()) {
    case pugi::node_element:
        at = node.name();
        before = 1; // "<"
        break;
    case pugi::node_pi:
    case pugi::node_declaration:
        at = node.name();
        before = 2; // "<?"
        break;
    case pugi::node_comment:
        at = node.value();
        before = 4; // "<!--"
        break;
    case pugi::node_cdata:
        at = node.value();
        before = 9; // "<![CDATA["
        break;
    case pugi::node_pcdata:
        at = node.value();
        break;
    default:
        return std::nullopt;
    }
    // Only a name or value the parse left where it stood tells.
    const char* text = buffer.get();
    if (!text || at < text + before || at > text + size)
        return std::nullopt;
    return static_cast<std::size_t>(at - text) - before;
}

namespace {

// The piece of the parsed text that holds offset; null before the first.
const ExpandedPiece* PieceHolding(const std::vector<ExpandedPiece>& pieces, std::size_t offset) {
    auto piece = std::upper_bound(
        pieces.begin(), pieces.end(), offset,
        [](std::size_t at, const ExpandedPiece& p) { return at < p.expandedStart; });
    return piece == pieces.begin() ? nullptr : &*(piece - 1);
}

} // namespace

std::optional<std::size_t> ParsedText::SourceOffset(std::size_t offset) const {
    if (pieces.empty())
        return offset;
    const ExpandedPiece* piece = PieceHolding(pieces, offset);
    if (!piece)
        return std::nullopt;
    if (piece->expansion)
        return offset == piece->expandedStart ? std::optional(piece->sourceStart) : std::nullopt;
    return piece->sourceStart + (offset - piece->expandedStart);
}

std::size_t ParsedText::SourcePosition(std::size_t offset) const {
    if (pieces.empty())
        return offset;
    const ExpandedPiece* piece = PieceHolding(pieces, offset);
    if (!piece)
        return 0;
    if (piece->expansion)
        return piece->sourceStart;
    return piece->sourceStart + (offset - piece->expandedStart);
}

const ElementSpan* ParsedText::SpanAt(std::size_t sourceOffset) const {
    auto span =
        std::lower_bound(elements.begin(), elements.end(), sourceOffset,
                         [](const ElementSpan& s, std::size_t at) { return s.Start() < at; });
    return span != elements.end() && span->Start() == sourceOffset ? &*span : nullptr;
}

} // namespace treskel
