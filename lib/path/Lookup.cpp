// Resolving an absolute path to a node, and forcing it into existence.

#include "path/PathSyntax.h"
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

std::string Trimmed(std::string_view text) {
    return std::string(TrimmedView(text));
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
        throw MalformedSegment(segment, "the brackets hold no index");
    const bool sign = number.front() == '+' || number.front() == '-';
    const std::string_view digits = number.substr(sign ? 1 : 0);
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit))
        throw MalformedSegment(segment, "the index " + Quoted(number) + " is not a whole number");
    const char* first = number.front() == '+' ? digits.data() : number.data();
    if (std::from_chars(first, number.data() + number.size(), value).ec != std::errc()) {
        using Limits = std::numeric_limits<int>;
        throw MalformedSegment(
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

// Refuses a segment whose brackets are neither indexes nor one predicate. An index segment is
// a name, then one or more indexes in brackets with nothing but blanks between them, then text
// without brackets, which a forced lookup ignores. Attribute segments ignore their indexes but
// take no predicate.
void RequireValidSegment(std::string_view segment) {
    if (segment.empty())
        return;
    if (HoldsPredicate(segment)) {
        if (segment.front() == '@')
            throw MalformedSegment(segment, "a predicate selects elements, not attributes");
        ReadPredicateSegment(segment);
        return;
    }
    if (segment.front() == '@')
        return;
    for (auto open = FindBracket(segment); open != std::string_view::npos;) {
        if (segment[open] == ']')
            throw MalformedSegment(segment, "\"]\" closes no \"[\"");
        auto close = segment.find(']', open + 1);
        if (close == std::string_view::npos)
            throw MalformedSegment(segment, "\"[\" is not closed");
        ReadIndex(segment.substr(open + 1, close - open - 1), segment);
        open = FindBracket(segment, close + 1);
        if (open == std::string_view::npos || segment[open] == ']')
            continue;
        std::string_view between = TrimmedView(segment.substr(close + 1, open - close - 1));
        if (!between.empty())
            throw MalformedSegment(segment, Quoted(between) + " stands between two indexes");
    }
}

bool HasIndexSuffix(std::string_view text) {
    return !text.empty() && text.back() == ']' && text.find('[') != std::string_view::npos;
}

// Splits "/a/b" into segments as NextToken(rest, "/", false) does, without copying the rest,
// and leaving the "/" inside the quotes of a predicate to its value.
class SegmentReader {
public:
    // quoted: whether the path holds a quote (HoldsQuote); without one, every "/" separates.
    SegmentReader(std::string_view path, bool quoted) : path_(path), quoted_(quoted) {}
    bool AtEnd() const { return position_ >= path_.size(); }
    std::string_view Next() {
        position_ = path_.find_first_not_of('/', position_);
        if (position_ == std::string::npos) {
            position_ = path_.size();
            return {};
        }
        auto end = quoted_ ? FindSeparator(path_, position_) : path_.find('/', position_);
        if (end == std::string::npos)
            end = path_.size();
        std::string_view segment = path_.substr(position_, end - position_);
        position_ = end == path_.size() ? end : end + 1;
        return segment;
    }

private:
    std::string_view path_;
    bool quoted_;
    std::size_t position_ = 0;
};

// Checks every segment before a walk reads or creates anything, so that an invalid path
// changes nothing, also through the segments before the one at fault.
void RequireValidPath(std::string_view path, bool quoted) {
    // Only the segments that hold a bracket need a look. Without quotes, the "/" on either side
    // of a bracket bound its segment.
    if (!quoted) {
        for (auto bracket = FindBracket(path); bracket != std::string_view::npos;) {
            auto start = path.rfind('/', bracket);
            start = start == std::string_view::npos ? 0 : start + 1;
            auto end = path.find('/', bracket);
            if (end == std::string_view::npos)
                end = path.size();
            RequireValidSegment(TrimmedView(path.substr(start, end - start)));
            bracket = FindBracket(path, end);
        }
        return;
    }
    for (SegmentReader segments(path, quoted); !segments.AtEnd();) {
        const std::string_view segment = segments.Next();
        if (FindBracket(segment) != std::string_view::npos)
            RequireValidSegment(TrimmedView(segment));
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

// Whether a child of the name the predicate names passes its test: the attribute has the value,
// or a child element has it as its text (an element without children has the empty text).
bool Satisfies(const XmlNode& candidate, const PredicateSegment& predicate) {
    if (predicate.onAttribute) {
        const XmlNode attribute = candidate.AttributeNamed(predicate.name);
        return attribute && attribute.TextIs(predicate.value);
    }
    return static_cast<bool>(candidate.FindChildNamed(predicate.name, [&](const XmlNode& child) {
        if (child.Kind() != kElementNode)
            return false;
        if (child.IsTextElement())
            return child.TextIs(predicate.value);
        return predicate.value.empty() && !child.HasChildNodes();
    }));
}

// The first child that the predicate segment names: one pass over the children of its name.
XmlNode FindByPredicate(const XmlNode& current, const PredicateSegment& predicate) {
    return current.FindChildNamed(predicate.element, [&](const XmlNode& candidate) {
        return Satisfies(candidate, predicate);
    });
}

// Appends, when nothing matches, an element that does: the predicate's attribute or child
// element carries the value.
XmlNode ForceByPredicate(XmlNode& current, const PredicateSegment& predicate) {
    if (XmlNode found = FindByPredicate(current, predicate))
        return found;
    XmlNode created = current.AppendElement(predicate.element);
    if (predicate.onAttribute)
        created.SetAttribute(predicate.name, Variant(predicate.value));
    else
        created.AppendElement(predicate.name).SetValue(Variant(predicate.value));
    return created;
}

// One step of a walk from current, on a path that RequireValidPath accepted, and that holds a
// quote when quoted is true (a valid predicate has one). A forced step (force) reads segments as
// a forced lookup does, and creates what is missing only when create is true as well.
XmlNode Step(XmlNode& current, const std::string& segment, bool quoted, bool force, bool create) {
    if (segment.front() == '@')
        return ResolveAttribute(current, segment.substr(1), create);
    if (quoted && HoldsPredicate(segment)) {
        const PredicateSegment predicate = ReadPredicateSegment(segment);
        return create ? ForceByPredicate(current, predicate) : FindByPredicate(current, predicate);
    }
    if (!force)
        return FindElement(current, segment);
    return create ? ForceElement(current, segment) : LocateForced(current, segment).found;
}

} // namespace

XmlNode FindNthChild(const XmlNode& parent, const std::string& name, int index) {
    return parent.NthChildNamed(name, index);
}

XmlNode TTreskel::Lookup(const std::string& path, bool force) {
    XmlNode documentNode = FDocument->DocumentNode();
    if (path == "/")
        return documentNode;
    const bool create = force && FCreateMissing;
    const bool quoted = HoldsQuote(path);
    try {
        RequireValidPath(path, quoted);
        XmlNode current = documentNode;
        XmlNode found = documentNode;
        SegmentReader segments(path, quoted);
        while (!segments.AtEnd() && current) {
            std::string segment = Trimmed(segments.Next());
            if (segment.empty()) {
                // Only slashes or blanks left: a lookup finds nothing, a forced one stops here.
                if (!force)
                    return {};
                break;
            }
            found = Step(current, segment, quoted, force, create);
            current = found;
        }
        if (!found)
            throw LookupError(path, "Node 不存在.");
        return found;
    } catch (const MalformedSegment& error) {
        if (!FRaiseErrors)
            return {};
        throw InvalidPathError(path, error.what());
    } catch (const LookupError&) {
        if (!FRaiseErrors)
            return {};
        throw;
    } catch (const Exception& error) {
        // What the document layer refused while creating.
        if (!FRaiseErrors)
            return {};
        throw PathError(path, error.what());
    }
}

int TTreskel::ForcedKind(const std::string& path) {
    XmlNode current = FDocument->DocumentNode();
    if (path == "/")
        return kDocumentNode;
    const bool quoted = HoldsQuote(path);
    try {
        RequireValidPath(path, quoted);
        int kind = kDocumentNode;
        SegmentReader segments(path, quoted);
        while (!segments.AtEnd()) {
            std::string segment = Trimmed(segments.Next());
            if (segment.empty())
                break; // a forced lookup ignores the rest
            if (current)
                current = Step(current, segment, quoted, true, false);
            // Past the nodes that exist, each segment would be created.
            kind = current                  ? current.Kind()
                   : segment.front() == '@' ? kAttributeNode
                                            : kElementNode;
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
