// Resolving an absolute path to a node, and forcing it into existence.

#include "Treskel.h"

#include <charconv>
#include <string_view>

namespace treskel {
namespace {

// One step of a forced lookup appends at most this many elements; a larger index is refused
// instead of exhausting memory.
constexpr std::size_t kMaxElementsPerStep = 100000;

std::string Trimmed(std::string_view text) {
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// An index text as a 32-bit signed integer; anything else reads as 0.
int IndexValue(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

bool HasIndexSuffix(std::string_view text) {
    return !text.empty() && text.back() == ']' && text.find('[') != std::string_view::npos;
}

// Splits "/a/b" into segments as NextToken(rest, "/", false) does, without copying the rest.
class SegmentReader {
public:
    explicit SegmentReader(const std::string& path) : path_(path) {}
    bool AtEnd() const { return position_ >= path_.size(); }
    std::string_view Next() {
        position_ = path_.find_first_not_of('/', position_);
        if (position_ == std::string::npos) {
            position_ = path_.size();
            return {};
        }
        auto end = path_.find('/', position_);
        if (end == std::string::npos)
            end = path_.size();
        std::string_view segment(path_.data() + position_, end - position_);
        position_ = end == path_.size() ? end : end + 1;
        return segment;
    }

private:
    const std::string& path_;
    std::size_t position_ = 0;
};

XmlNode ResolveAttribute(XmlNode& current, std::string name, bool force) {
    XmlNode attribute = current.AttributeNamed(name);
    if (!attribute && HasIndexSuffix(name)) {
        // Index suffixes mean nothing on attributes: @Age[3] is Age.
        do {
            name = Trimmed(std::string_view(name).substr(0, name.rfind('[')));
            attribute = current.AttributeNamed(name);
        } while (!attribute && name.find('[') != std::string::npos);
    }
    if (!attribute && force) {
        current.CreateAttribute(name);
        attribute = current.AttributeNamed(name);
    }
    return attribute;
}

XmlNode FindElement(const XmlNode& current, const std::string& segment) {
    XmlNode found = FindNthChild(current, segment, 0);
    if (found || !HasIndexSuffix(segment))
        return found;
    auto open = segment.rfind('[');
    int index = IndexValue(std::string_view(segment).substr(open + 1, segment.size() - open - 2));
    std::string name = Trimmed(std::string_view(segment).substr(0, open));
    found = FindNthChild(current, name, index);
    while (!found && name.find('[') != std::string::npos) {
        name = Trimmed(std::string_view(name).substr(0, name.rfind('[')));
        found = FindNthChild(current, name, index);
    }
    return found;
}

XmlNode ForceElement(XmlNode& current, const std::string& segment) {
    XmlNode found = FindNthChild(current, segment, 0);
    if (found)
        return found;
    int index = 0;
    std::string name = segment;
    auto open = segment.rfind('[');
    auto close = segment.rfind(']');
    if (open != std::string::npos && close != std::string::npos && close > open) {
        // Text after the last "]" is ignored, so Child[1]x means Child[1].
        std::string text = segment;
        for (;;) {
            close = text.rfind(']');
            if (close != std::string::npos)
                text.erase(close);
            open = text.rfind('[');
            std::string_view view = text;
            index = IndexValue(open == std::string::npos ? view : view.substr(open + 1));
            name = Trimmed(open == std::string::npos ? std::string_view() : view.substr(0, open));
            found = FindNthChild(current, name, index);
            if (found || name.find('[') == std::string::npos)
                break;
            text = name;
        }
        if (found)
            return found;
    }
    if (index >= 0) {
        // Append as many namesakes as it takes for the index to exist, after all children.
        std::size_t wanted = static_cast<std::size_t>(index) + 1;
        std::size_t existing = current.CountChildrenNamed(name);
        if (wanted > existing) {
            std::size_t missing = wanted - existing;
            if (missing > kMaxElementsPerStep)
                throw Exception("Cannot create \"" + segment + "\": it would add " +
                                std::to_string(missing) + " elements, more than " +
                                std::to_string(kMaxElementsPerStep) + " in one step");
            for (std::size_t i = 0; i < missing; ++i)
                current.AppendElement(name);
        }
    }
    return FindNthChild(current, name, index);
}

} // namespace

XmlNode FindNthChild(const XmlNode& parent, const std::string& name, int index) {
    return parent.NthChildNamed(name, index);
}

XmlNode TTreskel::Lookup(const std::string& path, bool force) {
    XmlNode documentNode = FDocument->DocumentNode();
    if (path == "/")
        return documentNode;
    try {
        XmlNode current = documentNode;
        XmlNode found = documentNode;
        SegmentReader segments(path);
        while (!segments.AtEnd() && current) {
            std::string segment = Trimmed(segments.Next());
            if (segment.empty()) {
                // Only slashes or blanks left: a lookup finds nothing, a forced one stops here.
                if (!force)
                    return {};
                break;
            }
            if (segment.front() == '@')
                found = ResolveAttribute(current, segment.substr(1), force);
            else
                found = force ? ForceElement(current, segment) : FindElement(current, segment);
            current = found;
        }
        if (!found)
            throw Exception("Node 不存在.");
        return found;
    } catch (const Exception& error) {
        if (!FRaiseErrors)
            return {};
        throw Exception("讀取 XML Node \"" + path + "\" 時發生錯誤: \r" + error.what());
    }
}

XmlNode TTreskel::FindNode(const std::string& path) {
    return Lookup(path, false);
}

XmlNode TTreskel::ForceNode(const std::string& path) {
    return Lookup(path, true);
}

XmlNode TTreskel::GetNode(const std::string& path) {
    return ForceNode(ExpandPath(path));
}

} // namespace treskel
