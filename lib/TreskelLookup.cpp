// Resolving an absolute path to a node, and forcing it into existence.

#include <treskel/Treskel.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

namespace treskel {
namespace {

// One step of a forced lookup appends at most this many elements; a larger index is refused
// instead of exhausting memory.
constexpr std::size_t kMaxElementsPerStep = 100000;

std::string_view TrimmedView(std::string_view text) {
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string Trimmed(std::string_view text) {
    return std::string(TrimmedView(text));
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

InvalidPathError SegmentError(std::string_view segment, const std::string& reason) {
    return InvalidPathError(Quoted(segment) + ": " + reason);
}

// An index text: a whole number, with or without a sign, that fits an int; blanks around it
// are trimmed. Anything else makes the path invalid.
int ReadIndex(std::string_view text, std::string_view segment) {
    int value = 0;
    const char* last = text.data() + text.size();
    if (auto [end, error] = std::from_chars(text.data(), last, value);
        error == std::errc() && end == last)
        return value; // the usual case: digits alone
    const std::string_view number = TrimmedView(text);
    if (number.empty())
        throw SegmentError(segment, "the brackets hold no index");
    const bool sign = number.front() == '+' || number.front() == '-';
    const std::string_view digits = number.substr(sign ? 1 : 0);
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit))
        throw SegmentError(segment, "the index " + Quoted(number) + " is not a whole number");
    const char* first = number.front() == '+' ? digits.data() : number.data();
    if (std::from_chars(first, number.data() + number.size(), value).ec != std::errc()) {
        using Limits = std::numeric_limits<int>;
        throw SegmentError(
            segment,
            "the index " + Quoted(number) +
                (number.front() == '-'
                     ? " is too small (the smallest is " + std::to_string(Limits::min()) + ")"
                     : " is too large (the largest is " + std::to_string(Limits::max()) + ")"));
    }
    return value;
}

// The position of the first "[" or "]" at or after from; a plain loop, which is much faster
// than find_first_of on the short texts of paths.
std::size_t FindBracket(std::string_view text, std::size_t from = 0) {
    for (std::size_t position = from; position < text.size(); ++position) {
        if (text[position] == '[' || text[position] == ']')
            return position;
    }
    return std::string_view::npos;
}

// Refuses an element segment whose brackets are not indexes. Such a segment is a name, then
// one or more indexes in brackets with nothing but blanks between them, then text without
// brackets, which a forced lookup ignores. Attribute segments ignore their brackets.
void RequireValidSegment(std::string_view segment) {
    if (segment.empty() || segment.front() == '@')
        return;
    for (auto open = FindBracket(segment); open != std::string_view::npos;) {
        if (segment[open] == ']')
            throw SegmentError(segment, "\"]\" closes no \"[\"");
        auto close = segment.find(']', open + 1);
        if (close == std::string_view::npos)
            throw SegmentError(segment, "\"[\" is not closed");
        ReadIndex(segment.substr(open + 1, close - open - 1), segment);
        open = FindBracket(segment, close + 1);
        if (open == std::string_view::npos || segment[open] == ']')
            continue;
        std::string_view between = TrimmedView(segment.substr(close + 1, open - close - 1));
        if (!between.empty())
            throw SegmentError(segment, Quoted(between) + " stands between two indexes");
    }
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

// Checks every segment before a walk reads or creates anything, so that an invalid path
// changes nothing, also through the segments before the one at fault.
void RequireValidPath(std::string_view path) {
    // Only the segments that hold a bracket need a look.
    for (auto bracket = FindBracket(path); bracket != std::string_view::npos;) {
        auto start = path.rfind('/', bracket);
        start = start == std::string_view::npos ? 0 : start + 1;
        auto end = path.find('/', bracket);
        if (end == std::string_view::npos)
            end = path.size();
        RequireValidSegment(TrimmedView(path.substr(start, end - start)));
        bracket = FindBracket(path, end);
    }
}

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

// A name that holds a bracket is no XML name, so no node bears it: a segment is looked up
// whole only when it holds no bracket.
bool MayBeAName(std::string_view segment) {
    return FindBracket(segment) == std::string_view::npos;
}

XmlNode FindElement(const XmlNode& current, const std::string& segment) {
    if (MayBeAName(segment))
        return FindNthChild(current, segment, 0);
    if (!HasIndexSuffix(segment))
        return {};
    auto open = segment.rfind('[');
    int index =
        ReadIndex(std::string_view(segment).substr(open + 1, segment.size() - open - 2), segment);
    std::string name = Trimmed(std::string_view(segment).substr(0, open));
    XmlNode found = FindNthChild(current, name, index);
    while (!found && name.find('[') != std::string::npos) {
        name = Trimmed(std::string_view(name).substr(0, name.rfind('[')));
        found = FindNthChild(current, name, index);
    }
    return found;
}

// Where a forced lookup of an element segment lands: the node when it exists, otherwise the
// name and index of the element that it creates.
struct ForcedElement {
    XmlNode found;
    std::string name;
    int index = 0;
};

ForcedElement LocateForced(const XmlNode& current, const std::string& segment) {
    ForcedElement target{{}, segment, 0};
    if (MayBeAName(segment)) {
        target.found = FindNthChild(current, segment, 0);
        return target;
    }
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
            target.index =
                ReadIndex(open == std::string::npos ? view : view.substr(open + 1), segment);
            target.name =
                Trimmed(open == std::string::npos ? std::string_view() : view.substr(0, open));
            target.found = FindNthChild(current, target.name, target.index);
            if (target.found || target.name.find('[') == std::string::npos)
                break;
            text = target.name;
        }
    }
    return target;
}

XmlNode ForceElement(XmlNode& current, const std::string& segment) {
    ForcedElement target = LocateForced(current, segment);
    if (target.found || target.index < 0)
        return target.found;
    // Append as many namesakes as it takes for the index to exist, after all children.
    std::size_t wanted = static_cast<std::size_t>(target.index) + 1;
    std::size_t existing = current.CountChildrenNamed(target.name);
    if (wanted > existing) {
        std::size_t missing = wanted - existing;
        if (missing > kMaxElementsPerStep)
            throw Exception("Cannot create \"" + segment + "\": it would add " +
                            std::to_string(missing) + " elements, more than " +
                            std::to_string(kMaxElementsPerStep) + " in one step");
        for (std::size_t i = 0; i < missing; ++i)
            current.AppendElement(target.name);
    }
    return FindNthChild(current, target.name, target.index);
}

// The message of a failed lookup, with the reason on a line of its own.
std::string LookupFailure(const std::string& path, const Exception& error) {
    return "讀取 XML Node \"" + path + "\" 時發生錯誤: \r" + error.what();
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
        RequireValidPath(path);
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
    } catch (const InvalidPathError& error) {
        if (!FRaiseErrors)
            return {};
        throw InvalidPathError(LookupFailure(path, error));
    } catch (const Exception& error) {
        if (!FRaiseErrors)
            return {};
        throw Exception(LookupFailure(path, error));
    }
}

int TTreskel::ForcedKind(const std::string& path) {
    XmlNode current = FDocument->DocumentNode();
    if (path == "/")
        return kDocumentNode;
    try {
        RequireValidPath(path);
        int kind = kDocumentNode;
        SegmentReader segments(path);
        while (!segments.AtEnd()) {
            std::string segment = Trimmed(segments.Next());
            if (segment.empty())
                break; // a forced lookup ignores the rest
            const bool attribute = segment.front() == '@';
            if (current)
                current = attribute ? ResolveAttribute(current, segment.substr(1), false)
                                    : LocateForced(current, segment).found;
            // Past the nodes that exist, each segment would be created.
            kind = current ? current.Kind() : attribute ? kAttributeNode : kElementNode;
        }
        return kind;
    } catch (const Exception&) {
        return kNoNode;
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
