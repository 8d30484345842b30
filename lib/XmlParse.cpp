#include "XmlChars.h"
#include "XmlDomImpl.h"
#include "XmlEntities.h"
#include "XmlRawCheck.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace treskel {
namespace {

// Two ways to parse. The quick one drops white-space text unless it is an element's only
// content; the exact one keeps all of it, for the white-space rule below to sort out. Where an
// element keeps its white space (mixed content, markup without elements) and had some beside
// other markup, the walk after a quick parse puts it back from the text; under
// xml:space="preserve", or when the text does not show where it stood, the exact parse runs.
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

// Thrown after a parse in place when the load needs the text as it was: a fault's line and
// column are counted in it, and a slower parse reads it again.
struct NeedsFreshText {};

class ParseFailure {
public:
    ParseFailure(std::string_view text, const std::string& origin, bool inPlace = false)
        : text_(text), origin_(origin), inPlace_(inPlace) {}

    // Fails with the reason and the line and column of a byte offset into the text.
    [[noreturn]] void At(std::ptrdiff_t offset, const std::string& reason) const {
        if (inPlace_)
            throw NeedsFreshText{};
        std::size_t end = offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), text_.size());
        throw Exception("Cannot parse " + origin_ + ": " + reason +
                        xmlchars::PositionAfter(text_.substr(0, end)));
    }

private:
    std::string_view text_;
    const std::string& origin_;
    bool inPlace_;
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

[[noreturn]] void RefuseTwice(pugi::xml_node element, const char* name,
                              const ParseFailure& failure) {
    failure.At(element.offset_debug(), std::string("attribute \"") + name + "\" appears twice");
}

// CheckAttributes for an element with three attributes or more.
bool CheckManyAttributes(pugi::xml_node element, const ParseFailure& failure) {
    auto twice = [&](const char* name) { RefuseTwice(element, name, failure); };
    // A name is compared only with earlier names that start with the same byte.
    constexpr std::size_t kFew = 16;
    std::array<const char*, kFew> names;
    std::uint64_t firstBytes = 0; // bit (byte % 64) of the first byte of each name so far
    std::size_t count = 0;
    bool space = false;
    pugi::xml_attribute attribute = element.first_attribute();
    const char* name = attribute.name(); // "" past the last, as in CheckAttributes
    for (; *name && count < kFew; attribute = attribute.next_attribute(), name = attribute.name()) {
        space = space || xmlchars::IsXmlSpaceName(name);
        const std::uint64_t bit = std::uint64_t{1} << (static_cast<unsigned char>(name[0]) % 64);
        if (firstBytes & bit) {
            for (std::size_t i = 0; i < count; ++i) {
                if (names[i][0] == name[0] && std::strcmp(names[i], name) == 0)
                    twice(name);
            }
        }
        firstBytes |= bit;
        names[count++] = name;
    }
    if (!*name)
        return !space;
    // Many attributes: a set of their names.
    std::unordered_set<std::string_view> seen(names.begin(), names.end());
    for (; *name; attribute = attribute.next_attribute(), name = attribute.name()) {
        space = space || xmlchars::IsXmlSpaceName(name);
        if (!seen.insert(name).second)
            twice(name);
    }
    return !space;
}

// Refuses an attribute named twice; answers false when the element has xml:space. Runs for
// every element of every file loaded, and most elements have two attributes or fewer.
// A parsed attribute always has a name, and a null one answers "", so the name tells both.
bool CheckAttributes(pugi::xml_node element, const ParseFailure& failure) {
    const pugi::xml_attribute first = element.first_attribute();
    const char* firstName = first.name();
    if (!*firstName)
        return true;
    const pugi::xml_attribute second = first.next_attribute();
    const char* secondName = second.name();
    if (!*secondName)
        return !xmlchars::IsXmlSpaceName(firstName);
    if (*second.next_attribute().name())
        return CheckManyAttributes(element, failure);
    if (firstName[0] == secondName[0] && std::strcmp(firstName, secondName) == 0)
        RefuseTwice(element, secondName, failure);
    return !xmlchars::IsXmlSpaceName(firstName) && !xmlchars::IsXmlSpaceName(secondName);
}

// Where a node of the parsed text starts: the offset of its "<", or of its first character for
// text. pugixml's offsets point at names (elements, instructions) or values (the others).
std::optional<std::size_t> RawStart(pugi::xml_node node) {
    std::ptrdiff_t at = node.offset_debug();
    std::ptrdiff_t before = 0;
    switch (node.type()) {
    case pugi::node_element:
        before = 1;
        break; // "<"
    case pugi::node_pi:
        before = 2;
        break; // "<?"
    case pugi::node_comment:
        before = 4;
        break; // "<!--"
    case pugi::node_cdata:
        before = 9;
        break; // "<![CDATA["
    case pugi::node_pcdata:
        break;
    default:
        return std::nullopt;
    }
    if (at < before)
        return std::nullopt;
    return static_cast<std::size_t>(at - before);
}

// Where the white space that ends just before text[at] starts.
std::size_t SpaceStartBefore(std::string_view text, std::size_t at) {
    while (at > 0 && xmlchars::IsXmlSpace(text[at - 1]))
        --at;
    return at;
}

// Where end tags start in the parsed text ("</"), found backwards from the start of the node
// that follows an element in document order, over the end tags of the elements closed in
// between: those bytes are white space and end tags, which a parse in place leaves as they were.
// The starts found for the elements around the one asked about are remembered, so the end tags
// of nested elements are read once each; elements are asked about children first, so the one
// asked about is never asked about again.
class EndTags {
public:
    explicit EndTags(std::string_view text) : text_(text) {}

    // nullopt when the text does not show it: markup that the tree no longer holds (white
    // space written as character references, dropped as indentation) stands in between.
    std::optional<std::size_t> StartOf(pugi::xml_node element) {
        // Up from element to the nearest element whose end tag is known or that has a node
        // after it; past the last element, the text's end.
        chain_.clear();
        std::optional<std::size_t> after = text_.size();
        for (pugi::xml_node node = element; node.type() == pugi::node_element;
             node = node.parent()) {
            if (auto known = starts_.find(node.internal_object()); known != starts_.end()) {
                after = known->second;
                break;
            }
            chain_.push_back(node);
            if (pugi::xml_node next = NextFromText(node)) {
                after = RawStart(next);
                break;
            }
        }
        // Back down: each end tag ends where the white space before the next one starts.
        for (auto node = chain_.rbegin(); node != chain_.rend() && after; ++node) {
            after = EndTagBefore(*node, *after);
            if (after && *node != element)
                starts_.emplace(node->internal_object(), *after);
        }
        return after;
    }

private:
    // The sibling after node that the parse made, past white space put back after the parse
    // (it stands where the backwards walk skips white space anyway).
    static pugi::xml_node NextFromText(pugi::xml_node node) {
        pugi::xml_node next = node.next_sibling();
        while (next && next.type() == pugi::node_pcdata && !RawStart(next) &&
               IsWhiteSpace(next.value()))
            next = next.next_sibling();
        return next;
    }

    // The start of element's end tag when it is the last markup before offset after.
    std::optional<std::size_t> EndTagBefore(pugi::xml_node element, std::size_t after) const {
        std::size_t at = SpaceStartBefore(text_, after);
        if (at == 0 || text_[at - 1] != '>')
            return std::nullopt;
        at = SpaceStartBefore(text_, at - 1);
        std::string_view name = element.name();
        if (at < name.size() + 2)
            return std::nullopt;
        at -= name.size();
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (text_[at + i] != name[i])
                return std::nullopt;
        }
        if (text_[at - 1] != '/' || text_[at - 2] != '<')
            return std::nullopt;
        return at - 2;
    }

    std::string_view text_;
    std::unordered_map<const void*, std::size_t> starts_;
    std::vector<pugi::xml_node> chain_; // kept for its storage
};

// After a quick parse: puts back the white space it dropped in an element that keeps white
// space, beside its children that are not text (before the first, between two, after the
// last), taken from the text. Answers false when a place cannot be found in the text.
bool RestoreWhiteSpace(pugi::xml_node element, std::string_view text, EndTags& endTags) {
    // The white space just before text[at], as a parse reads it; empty when there is none.
    auto spaceBefore = [&](std::size_t at) {
        const std::size_t space = SpaceStartBefore(text, at);
        return xmlchars::LineBreaksAsParsed(text.substr(space, at - space));
    };
    pugi::xml_node_type previous = pugi::node_null; // the start tag
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        pugi::xml_node_type type = child.type();
        if (type != pugi::node_pcdata && previous != pugi::node_pcdata) {
            std::optional<std::size_t> start = RawStart(child);
            if (!start)
                return false;
            if (std::string space = spaceBefore(*start); !space.empty())
                element.insert_child_before(pugi::node_pcdata, child).set_value(space.c_str());
        }
        previous = type;
    }
    if (previous == pugi::node_pcdata)
        return true;
    std::optional<std::size_t> endTag = endTags.StartOf(element);
    if (!endTag)
        return false;
    if (std::string space = spaceBefore(*endTag); !space.empty())
        element.append_child(pugi::node_pcdata).set_value(space.c_str());
    return true;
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
        const pugi::xml_attribute space = element.attribute("xml:space");
        preserve = xmlchars::PreservesSpace(space ? space.value() : nullptr, preserve);
        if (!preserve)
            DropIndentation(element);
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() == pugi::node_element)
                pending.emplace_back(child, preserve);
        }
    }
}

// What the walk after a quick parse has seen of an element's children so far.
struct ChildrenSeen {
    pugi::xml_node element;
    pugi::xml_node_type previous = pugi::node_null; // the start tag
    bool hasElement = false;
    bool hasCharacters = false; // text or CDATA
    bool hasPlace = false;      // beside a child that is not text, with no text on the other side

    void Add(pugi::xml_node_type type) {
        hasElement = hasElement || type == pugi::node_element;
        hasCharacters = hasCharacters || type == pugi::node_pcdata || type == pugi::node_cdata;
        hasPlace = hasPlace || (type != pugi::node_pcdata && previous != pugi::node_pcdata);
        previous = type;
    }
};

// Once all of an element's children are seen: drops indentation, or puts back white space that
// is content. Answers false when a place for it cannot be found in the text.
bool SettleWhiteSpace(const ChildrenSeen& seen, std::string_view text, EndTags& endTags) {
    if (seen.hasElement) {
        if (!seen.hasCharacters)
            return true; // elements only: nothing was dropped that is content
        // Text beside elements: indentation unless some of it is more than white space. The
        // quick parse kept white space only where it was written as references.
        bool hasText = false;
        bool hasWhiteSpace = false;
        for (pugi::xml_node child = seen.element.first_child(); child && !hasText;
             child = child.next_sibling()) {
            if (child.type() == pugi::node_cdata)
                hasText = true;
            else if (child.type() == pugi::node_pcdata) {
                bool space = IsWhiteSpace(child.value());
                hasWhiteSpace = hasWhiteSpace || space;
                hasText = !space;
            }
        }
        if (!hasText) {
            if (hasWhiteSpace)
                DropIndentation(seen.element);
            return true;
        }
    }
    const bool hasPlace =
        seen.hasPlace || (seen.previous != pugi::node_pcdata && seen.previous != pugi::node_null);
    return !hasPlace || RestoreWhiteSpace(seen.element, text, endTags);
}

// The checks of TidyElements after a quick parse, which leaves no indentation to drop, and
// puts back the white space it dropped where that is content. Answers false when it cannot, and
// under xml:space, which makes white space content everywhere below it.
// One walk in document order, the order the parser laid the nodes out in memory: each node is
// read once, right after its predecessor, and the text is read only where elements and text mix.
bool CheckQuickParse(pugi::xml_document& document, std::string_view text,
                     const ParseFailure& failure) {
    EndTags endTags(text);
    std::vector<ChildrenSeen> open; // the elements the walk is inside, outermost first
    for (pugi::xml_node top = document.first_child(); top; top = top.next_sibling()) {
        if (top.type() != pugi::node_element)
            continue;
        pugi::xml_node node = top;
        do {
            // node_null past the last child.
            if (const pugi::xml_node_type type = node.type(); type != pugi::node_null) {
                if (!open.empty())
                    open.back().Add(type);
                if (type == pugi::node_element) {
                    if (!CheckAttributes(node, failure))
                        return false;
                    open.push_back({node});
                    node = node.first_child();
                } else {
                    node = node.next_sibling();
                }
            } else {
                const ChildrenSeen seen = open.back();
                open.pop_back();
                if (!SettleWhiteSpace(seen, text, endTags))
                    return false;
                if (!open.empty())
                    node = seen.element.next_sibling();
            }
        } while (!open.empty());
    }
    return true;
}

// ParseXml, with the raw scan of text made already.
void ParseScanned(pugi::xml_document& target, std::string_view text, const RawScan& scan,
                  const std::string& origin, bool exact) {
    ParseFailure failure(text, origin);
    if (scan.forbidden)
        failure.At(static_cast<std::ptrdiff_t>(scan.forbidden->offset), scan.forbidden->reason);
    pugi::xml_document parsed;
    pugi::xml_parse_result result = parsed.load_buffer(
        text.data(), text.size(), exact ? kExactFlags : kQuickFlags, pugi::encoding_utf8);
    if (!result)
        failure.At(result.offset, result.description());

    std::vector<ReadReference> references = ReadReferences(text, scan.suspectReferences, parsed);
    std::string expanded;
    const std::string expandedOrigin = origin + " (with its entities expanded)";
    ParseFailure expandedFailure(expanded, expandedOrigin);
    std::string_view parsedText = text;
    if (!references.empty()) {
        // References to entities the document type declares: parse the text with them expanded.
        pugi::xml_node documentType = parsed.find_child(
            [](pugi::xml_node child) { return child.type() == pugi::node_doctype; });
        if (auto problem = ExpandEntities(text, documentType.value(), references, expanded))
            failure.At(static_cast<std::ptrdiff_t>(problem->offset), problem->reason);
        if (auto forbidden = ScanRawXml(expanded).forbidden)
            expandedFailure.At(static_cast<std::ptrdiff_t>(forbidden->offset), forbidden->reason);
        parsedText = expanded;
        result = parsed.load_buffer(expanded.data(), expanded.size(),
                                    exact ? kExactFlags : kQuickFlags, pugi::encoding_utf8);
        if (!result)
            expandedFailure.At(result.offset, result.description());
    }
    // Node offsets are offsets into the text that was parsed last.
    const ParseFailure& structure = references.empty() ? failure : expandedFailure;
    CheckTopLevel(parsed, structure);
    if (!exact && !CheckQuickParse(parsed, parsedText, structure)) {
        exact = true;
        parsed.load_buffer(parsedText.data(), parsedText.size(), kExactFlags, pugi::encoding_utf8);
        CheckTopLevel(parsed, structure);
    }
    if (exact)
        TidyElements(parsed, structure);
    target = std::move(parsed);
}

} // namespace

void ParseXml(pugi::xml_document& target, std::string_view text, const std::string& origin,
              bool exact) {
    ParseScanned(target, text, ScanRawXml(text), origin, exact);
}

InPlaceParse ParseXmlInPlace(pugi::xml_document& target, std::span<char> buffer,
                             const std::string& origin) {
    const std::string_view text(buffer.data(), buffer.size() - 1);
    RawScan scan = ScanRawXml(text);
    if (text.empty() || scan.forbidden || !scan.suspectReferences.empty()) {
        // A fault to report, or entities to expand: both read the text as it is.
        ParseScanned(target, text, scan, origin, /*exact=*/false);
        return InPlaceParse::kCopied;
    }
    // With the zero byte, the parser reads the same bytes as from its own copy of the text: it
    // zeroes the last byte it is given, which is then not part of the text.
    pugi::xml_document parsed;
    if (!parsed.load_buffer_inplace(buffer.data(), buffer.size(), kQuickFlags, pugi::encoding_utf8))
        return InPlaceParse::kSpoilt;
    const ParseFailure failure(text, origin, /*inPlace=*/true);
    try {
        CheckTopLevel(parsed, failure);
        if (!CheckQuickParse(parsed, text, failure))
            return InPlaceParse::kSpoilt;
    } catch (const NeedsFreshText&) {
        return InPlaceParse::kSpoilt;
    }
    target = std::move(parsed);
    return InPlaceParse::kInPlace;
}

} // namespace treskel
