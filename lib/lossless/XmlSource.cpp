// SPDX-License-Identifier: MIT
#include "lossless/XmlSource.h"

#include "text/XmlChars.h"

#include <algorithm>
#include <map>

namespace treskel {
namespace {

bool IsSpace(char c) {
    return xmlchars::IsXmlSpace(c);
}

} // namespace

XmlSource::XmlSource(SourceText text, ParsedText parsed)
    : loaded_(true), text_(std::move(text)), parsed_(std::move(parsed)) {
    origins_ = std::move(parsed_.restored);
}

std::optional<std::size_t> XmlSource::Start(pugi::xml_node node) const {
    if (!loaded_)
        return std::nullopt;
    if (node.type() == pugi::node_doctype)
        return parsed_.documentTypeEnd > 0 ? std::optional(parsed_.documentTypeStart)
                                           : std::nullopt;
    const std::optional<std::size_t> offset = ParsedOffset(node);
    if (!offset)
        return std::nullopt;
    if (parsed_.pieces.empty())
        return offset;
    std::optional<std::size_t> start = parsed_.SourceOffset(*offset);
    // An element stands in the source only where its start tag does: an entity that begins
    // with one maps to its reference instead.
    if (start && node.type() == pugi::node_element && !Span(*start))
        return std::nullopt;
    return start;
}

std::size_t XmlSource::End(pugi::xml_node node, std::size_t start) const {
    const std::string_view text = Text();
    auto past = [&](std::string_view terminator) {
        return text.find(terminator, start) + terminator.size();
    };
    switch (node.type()) {
    case pugi::node_element:
        return Span(start)->End();
    case pugi::node_comment:
        return past("-->");
    case pugi::node_pi:
    case pugi::node_declaration:
        return past("?>");
    case pugi::node_cdata:
        return past("]]>");
    case pugi::node_doctype:
        return parsed_.documentTypeEnd;
    default: {
        // Text runs to the next markup, in the text that was parsed: where an entity brought
        // markup, that is where its reference stands.
        if (parsed_.pieces.empty())
            return std::min(text.find('<', start), text.size());
        const std::size_t parsedStart = *ParsedOffset(node);
        const std::string_view parsedText = parsed_.expanded;
        const std::size_t parsedEnd =
            std::min(parsedText.find('<', parsedStart), parsedText.size());
        return parsed_.SourceOffset(parsedEnd).value_or(start);
    }
    }
}

std::optional<std::size_t> XmlSource::NameStart(pugi::xml_node element,
                                                pugi::xml_attribute attribute) const {
    if (!loaded_)
        return std::nullopt;
    const char* at = attribute.name();
    const char* buffer = parsed_.buffer.get();
    if (at >= buffer && at <= buffer + parsed_.size)
        return parsed_.SourceOffset(static_cast<std::size_t>(at - buffer));
    if (attributeOrigins_.empty())
        return std::nullopt;
    auto origin = attributeOrigins_.find({element.internal_object(), attribute.name()});
    return origin == attributeOrigins_.end() ? std::nullopt : std::optional(origin->second);
}

WrittenTag XmlSource::ReadTag(std::size_t start) const {
    const std::string_view text = Text();
    WrittenTag tag;
    std::size_t at = start + (text[start + 1] == '?' ? 2 : 1);
    while (!IsSpace(text[at]) && text[at] != '>' && text[at] != '/' && text[at] != '?')
        ++at;
    tag.nameEnd = at;
    for (;;) {
        const std::size_t separator = at;
        while (IsSpace(text[at]))
            ++at;
        if (text[at] == '>' || text[at] == '/' || text[at] == '?') {
            tag.tail = separator;
            tag.closesItself = text[at] == '/';
            tag.end = at + (text[at] == '>' ? 1 : 2);
            return tag;
        }
        WrittenAttribute attribute{};
        attribute.separator = separator;
        attribute.name = at;
        while (text[at] != '=' && !IsSpace(text[at]))
            ++at;
        attribute.nameEnd = at;
        while (text[at] != '"' && text[at] != '\'')
            ++at;
        attribute.quote = text[at];
        attribute.value = at + 1;
        attribute.valueEnd = text.find(attribute.quote, attribute.value);
        at = attribute.valueEnd + 1;
        tag.attributes.push_back(attribute);
    }
}

void XmlSource::Count(Counts& counts, const void* key, int delta) {
    auto [entry, added] = counts.try_emplace(key, 0);
    entry->second += delta;
    if (entry->second <= 0)
        counts.erase(entry);
}

void XmlSource::MarkDirty(pugi::xml_node node, int delta) {
    // A node's count is its own marks plus the number of its children that are dirty, so a mark
    // climbs only as far as it changes whether a node is dirty: edits deep in a chain of nodes
    // that are dirty already cost one step, not one per level.
    for (; node; node = node.parent()) {
        auto [entry, added] = dirty_.try_emplace(node.internal_object(), 0);
        const bool wasDirty = entry->second > 0;
        entry->second += delta;
        const bool isDirty = entry->second > 0;
        if (!isDirty)
            dirty_.erase(entry);
        if (wasDirty == isDirty)
            return;
        delta = isDirty ? 1 : -1;
    }
}

template <class Loaded, class Key>
int XmlSource::LoadedValueMark(Loaded& loaded, Key&& key, const char* value, std::string_view to) {
    auto found = loaded.find(key);
    if (found == loaded.end()) {
        // Unnoted, the value is still the loaded one.
        if (to == value)
            return 0;
        loaded.emplace(std::forward<Key>(key), value);
        return 1;
    }
    if (to != found->second)
        return 0;
    loaded.erase(found);
    return -1;
}

std::optional<std::size_t> XmlSource::ParsedOffset(pugi::xml_node node) const {
    if (auto origin = origins_.find(node.internal_object()); origin != origins_.end())
        return origin->second;
    return parsed_.Offset(node);
}

bool XmlSource::KeepOrigin(pugi::xml_node node) {
    if (origins_.contains(node.internal_object()))
        return true;
    const std::optional<std::size_t> offset = parsed_.Offset(node);
    if (offset)
        origins_.emplace(node.internal_object(), *offset);
    return offset.has_value();
}

void XmlSource::ValueChanging(pugi::xml_node node, std::string_view to, int delta) {
    if (!loaded_)
        return;
    // The value may move out of the parsed text: where the node stood is kept. Only a node
    // the load made has a value to come back to.
    if (KeepOrigin(node))
        delta = LoadedValueMark(changedValues_, node.internal_object(), node.value(), to);
    if (delta != 0)
        MarkDirty(node, delta);
}

void XmlSource::AttributeValueChanging(pugi::xml_node element, pugi::xml_attribute attribute,
                                       std::string_view to, int delta) {
    if (!loaded_)
        return;
    if (NameStart(element, attribute)) {
        delta = LoadedValueMark(changedAttributes_,
                                AttributeKey(element.internal_object(), attribute.name()),
                                attribute.value(), to);
    }
    if (delta != 0)
        AttributeChanging(element, delta);
}

void XmlSource::AttributeChanging(pugi::xml_node element, int delta) {
    if (!loaded_)
        return;
    Count(changedTags_, element.internal_object(), delta);
    MarkDirty(element, delta);
}

void XmlSource::ChildrenChanging(pugi::xml_node parent, int delta) {
    if (loaded_)
        MarkDirty(parent, delta);
}

void XmlSource::ChildRemoving(pugi::xml_node parent, int delta) {
    if (!loaded_)
        return;
    Count(childRemoved_, parent.internal_object(), delta);
    MarkDirty(parent, delta);
}

void XmlSource::Moving(pugi::xml_node node, int delta) {
    if (loaded_)
        Count(displaced_, node.internal_object(), delta);
}

void XmlSource::Renaming(pugi::xml_node element, int delta) {
    if (!loaded_)
        return;
    // The new name may not fit where the parse left the old one.
    KeepOrigin(element);
    MarkDirty(element, delta);
}

void XmlSource::AttributeRenaming(pugi::xml_node element, pugi::xml_attribute attribute,
                                  const std::string& to, int delta) {
    if (!loaded_)
        return;
    const std::optional<std::size_t> nameStart = NameStart(element, attribute);
    // What is noted under each name goes with the attribute. The element has no attribute
    // named to: what is noted under that name (of one removed) waits under the old name, which
    // the element no longer has either, until the rename is undone.
    const AttributeKey from(element.internal_object(), attribute.name());
    const AttributeKey key(element.internal_object(), to);
    auto swap = [&](auto& noted) {
        auto a = noted.extract(from);
        auto b = noted.extract(key);
        if (a) {
            a.key() = key;
            noted.insert(std::move(a));
        }
        if (b) {
            b.key() = from;
            noted.insert(std::move(b));
        }
    };
    swap(changedAttributes_);
    swap(attributeOrigins_);
    if (nameStart)
        attributeOrigins_[key] = *nameStart;
    AttributeChanging(element, delta);
}

void XmlSource::CopiedFrom(pugi::xml_node copy, pugi::xml_node prototype) {
    if (!loaded_ || IsDirty(prototype) || !Start(prototype))
        return;
    auto note = [&](pugi::xml_node from, pugi::xml_node to) {
        if (std::optional<std::size_t> offset = ParsedOffset(from))
            origins_[to.internal_object()] = *offset;
    };
    note(prototype, copy);
    // The copy has a node for each node of the prototype, in the same order.
    pugi::xml_node from = prototype;
    pugi::xml_node to = copy;
    for (;;) {
        if (from.first_child()) {
            from = from.first_child();
            to = to.first_child();
        } else {
            while (from != prototype && !from.next_sibling()) {
                from = from.parent();
                to = to.parent();
            }
            if (from == prototype)
                break;
            from = from.next_sibling();
            to = to.next_sibling();
        }
        note(from, to);
    }
    Count(displaced_, copy.internal_object(), 1);
}

void XmlSource::Removing(pugi::xml_node node) {
    // pugixml reuses the memory of removed nodes: nothing may be remembered of them.
    if (!origins_.empty())
        origins_.erase(node.internal_object());
    if (!childRemoved_.empty())
        childRemoved_.erase(node.internal_object());
    dirty_.erase(node.internal_object());
    if (!displaced_.empty())
        displaced_.erase(node.internal_object());
    changedTags_.erase(node.internal_object());
    if (!changedValues_.empty())
        changedValues_.erase(node.internal_object());
    if (node.type() == pugi::node_element) {
        // What is noted of its attributes, removed ones too.
        auto forget = [&](auto& noted) {
            auto first = noted.lower_bound({node.internal_object(), std::string()});
            auto last = first;
            while (last != noted.end() && last->first.first == node.internal_object())
                ++last;
            noted.erase(first, last);
        };
        if (!changedAttributes_.empty())
            forget(changedAttributes_);
        if (!attributeOrigins_.empty())
            forget(attributeOrigins_);
    }
}

void XmlSource::AttributeBack(pugi::xml_node element, const std::string& name,
                              std::size_t nameStart) {
    attributeOrigins_[{element.internal_object(), name}] = nameStart;
}

void XmlSource::AttributeGone(pugi::xml_node element, const std::string& name) {
    if (!attributeOrigins_.empty())
        attributeOrigins_.erase({element.internal_object(), name});
}

std::string_view XmlSource::IndentationAt(std::size_t start) const {
    const std::string_view text = Text();
    const std::size_t known = lastIndented_ <= start ? lastIndented_ : 0;
    std::size_t lineStart = start;
    while (lineStart > known && text[lineStart - 1] != '\n' && text[lineStart - 1] != '\r')
        --lineStart;
    if (lineStart == known && known > 0)
        lineStart = lastLineStart_; // no line end since the place asked for last
    lastIndented_ = start;
    lastLineStart_ = lineStart;
    std::size_t end = lineStart;
    while (end < start && (text[end] == ' ' || text[end] == '\t'))
        ++end;
    return text.substr(lineStart, end - lineStart);
}

xmlchars::TextPosition XmlSource::PositionOf(std::size_t offset) const {
    const std::string_view text = Text().substr(0, offset);
    if (offset < lastOffset_ || lastOffset_ > text.size()) {
        lastOffset_ = 0;
        lastPosition_ = {};
    }
    lastPosition_ = xmlchars::PositionAfter(text.substr(lastOffset_), lastPosition_);
    lastOffset_ = text.size();
    return lastPosition_;
}

const SourceLayout& XmlSource::Layout() const {
    if (layout_)
        return *layout_;
    const std::string_view text = Text();
    SourceLayout& layout = layout_.emplace();
    const std::size_t lineFeed = text.find('\n');
    layout.compact = lineFeed == std::string_view::npos;
    if (lineFeed != std::string_view::npos && lineFeed > 0 && text[lineFeed - 1] == '\r')
        layout.lineEnd = "\r\n";
    // The indent unit is the step by which the indentation of lines that start with markup
    // most often grows from one such line to the next.
    std::map<std::string_view, std::size_t> steps;
    std::string_view previous;
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size() && lines < 5000; ++lines) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::size_t first = at;
        while (first < end && (text[first] == ' ' || text[first] == '\t'))
            ++first;
        if (first < end && text[first] == '<') {
            const std::string_view indentation = text.substr(at, first - at);
            if (indentation.size() > previous.size() && indentation.starts_with(previous))
                ++steps[indentation.substr(previous.size())];
            previous = indentation;
        }
        at = end + 1;
    }
    auto most = std::max_element(steps.begin(), steps.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    layout.indentUnit = most != steps.end() ? std::string(most->first) : "\t";
    return layout;
}

} // namespace treskel
