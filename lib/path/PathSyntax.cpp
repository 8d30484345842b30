// SPDX-License-Identifier: MIT
// Separators, segments and predicates of the path language: the one parser of paths.

#include "path/PathSyntax.h"

#include <treskel/XmlDom.h>

#include <algorithm>
#include <charconv>
#include <limits>

namespace treskel {

std::size_t FindSeparator(std::string_view path, std::size_t from) {
    // Without a quote in the segment up to the next "/", that "/" separates.
    const std::size_t slash = path.find('/', from);
    if (slash == std::string_view::npos || !HoldsQuote(path.substr(from, slash - from)))
        return slash;
    SeparatorScanner scanner;
    for (std::size_t position = from; position < path.size(); ++position) {
        if (scanner.Feed(path[position]))
            return position;
    }
    return std::string_view::npos;
}

std::size_t FindLastSeparator(std::string_view path) {
    if (!HoldsQuote(path))
        return path.rfind('/');
    SeparatorScanner scanner;
    std::size_t last = std::string_view::npos;
    for (std::size_t position = 0; position < path.size(); ++position) {
        if (scanner.Feed(path[position]))
            last = position;
    }
    return last;
}

MalformedSegment::MalformedSegment(std::string_view segment, const std::string& reason)
    : Exception(Quoted(segment) + ": " + reason) {}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

namespace {

// Reads one segment, trimmed and not empty, keeping it for the messages of its faults.
class SegmentParser {
public:
    explicit SegmentParser(std::string_view segment) : segment_(segment) {}

    PathStep Parse() {
        PathStep step;
        if (segment_ == "..") {
            step.kind = PathStep::Kind::Parent;
            return step;
        }
        const bool attribute = segment_.front() == '@';
        step.kind = attribute ? PathStep::Kind::Attribute : PathStep::Kind::Element;
        const std::size_t start = attribute ? 1 : 0;
        std::size_t at = start;
        while (at < segment_.size() && segment_[at] != '[' && segment_[at] != ']')
            ++at;
        // Blanks before the first bracket go with the segment's: "Child [1]" is Child[1].
        std::string_view name = segment_.substr(start, at - start);
        while (!name.empty() && IsPathBlank(name.back()))
            name.remove_suffix(1);
        if (at < segment_.size() && segment_[at] == ']')
            Fail("\"]\" closes no \"[\"");
        if (name.empty())
            Fail(attribute ? "\"@\" names no attribute"
                           : std::string("the ") + (HoldsPredicate(at) ? "predicate" : "index") +
                                 " follows no element name");
        step.name = name;
        if (attribute ? !IsValidXmlName(step.name) : !IsElementStepName(step.name))
            Fail(Quoted(name) + " is not an XML name");

        // The brackets: predicates, then at most one index, blanks between them allowed.
        const char* last = nullptr; // what the last bracket held, for the messages
        for (;;) {
            while (at < segment_.size() && IsPathBlank(segment_[at]))
                ++at;
            if (at == segment_.size())
                return step;
            if (segment_[at] != '[') {
                if (last == nullptr)
                    Fail("\"]\" closes no \"[\"");
                Fail(Quoted(TrimmedView(segment_.substr(at))) + " follows the " + last);
            }
            if (HoldsPredicate(at)) {
                if (attribute)
                    Fail("a predicate selects elements, not attributes");
                if (step.index)
                    Fail("the index comes last, after the predicates");
                step.predicates.push_back(ReadPredicate(at));
                last = "predicate";
            } else {
                const int index = ReadIndex(at);
                if (step.index)
                    Fail("a segment takes one index");
                step.index = index;
                last = "index";
            }
        }
    }

private:
    [[noreturn]] void Fail(const std::string& reason) const {
        throw MalformedSegment(segment_, reason);
    }

    // Element steps also reach the nodes that are not elements by the names the path of a node
    // gives them.
    static bool IsElementStepName(std::string_view name) {
        if (name.front() == '#')
            return name == "#text" || name == "#comment" || name == "#cdata-section" ||
                   name == "#doctype";
        return IsValidXmlName(name);
    }

    // Whether the bracket opening at open holds a predicate rather than an index: up to its
    // first "]", one of "@", "=" or a quote, none of which an index can hold.
    bool HoldsPredicate(std::size_t open) const {
        for (std::size_t at = open + 1; at < segment_.size() && segment_[at] != ']'; ++at) {
            const char c = segment_[at];
            if (c == '@' || c == '=' || c == '\'' || c == '"')
                return true;
        }
        return false;
    }

    // An index: a whole number, with or without a sign, that fits an int; blanks around it are
    // trimmed. Moves at past its "]".
    int ReadIndex(std::size_t& at) {
        const std::size_t close = segment_.find(']', at + 1);
        if (close == std::string_view::npos)
            Fail("\"[\" is not closed");
        const std::string_view text = segment_.substr(at + 1, close - at - 1);
        at = close + 1;
        int value = 0;
        const char* end = text.data() + text.size();
        if (auto [stop, error] = std::from_chars(text.data(), end, value);
            error == std::errc() && stop == end)
            return value; // the usual case: digits alone
        const std::string_view number = TrimmedView(text);
        if (number.empty())
            Fail("the brackets hold no index");
        const bool sign = number.front() == '+' || number.front() == '-';
        const std::string_view digits = number.substr(sign ? 1 : 0);
        auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit))
            Fail("the index " + Quoted(number) + " is not a whole number");
        const char* first = number.front() == '+' ? digits.data() : number.data();
        if (std::from_chars(first, number.data() + number.size(), value).ec != std::errc()) {
            using Limits = std::numeric_limits<int>;
            Fail("the index " + Quoted(number) +
                 (number.front() == '-'
                      ? " is too small (the smallest is " + std::to_string(Limits::min()) + ")"
                      : " is too large (the largest is " + std::to_string(Limits::max()) + ")"));
        }
        return value;
    }

    bool BlankAt(std::size_t at) const { return at < segment_.size() && IsPathBlank(segment_[at]); }

    // Exactly [@name='value'], [name='value'] or [.='value'], either quote, no blanks but inside
    // the value and no quote in it. Moves at past its "]".
    Predicate ReadPredicate(std::size_t& at) {
        Predicate predicate;
        ++at;
        if (BlankAt(at))
            Fail("blanks stand between \"[\" and the predicate");
        std::string named = "child element";
        if (segment_[at] == '@') {
            predicate.on = Predicate::On::Attribute;
            named = "attribute";
            ++at;
        } else if (segment_[at] == '.' && (at + 1 == segment_.size() || segment_[at + 1] == '=' ||
                                           IsPathBlank(segment_[at + 1]))) {
            predicate.on = Predicate::On::Self;
            ++at;
        } else {
            predicate.on = Predicate::On::Child;
        }
        if (predicate.on != Predicate::On::Self) {
            const std::size_t nameStart = at;
            while (at < segment_.size() && !IsPathBlank(segment_[at]) &&
                   std::string_view("='\"[]").find(segment_[at]) == std::string_view::npos)
                ++at;
            predicate.name = segment_.substr(nameStart, at - nameStart);
            if (predicate.name.empty())
                Fail("the predicate names no " + named);
            if (!IsValidXmlName(predicate.name))
                Fail("the " + named + " name " + Quoted(predicate.name) + " is not an XML name");
        }

        const bool blankBefore = BlankAt(at);
        while (BlankAt(at))
            ++at;
        if (at == segment_.size())
            Fail("\"[\" is not closed");
        if (segment_[at] != '=') {
            const std::string subject =
                predicate.on == Predicate::On::Attribute ? "@" + std::string(predicate.name)
                : predicate.on == Predicate::On::Child   ? std::string(predicate.name)
                                                         : std::string(".");
            Fail("the predicate gives no value: write [" + subject + "='value']");
        }
        ++at;
        if (blankBefore || BlankAt(at))
            Fail("blanks stand around \"=\"");
        if (at == segment_.size() || (segment_[at] != '\'' && segment_[at] != '"'))
            Fail("the value must stand in quotes, '...' or \"...\"");

        const char quote = segment_[at];
        const std::size_t valueStart = at + 1;
        const std::size_t valueEnd = segment_.find(quote, valueStart);
        if (valueEnd == std::string_view::npos)
            Fail("the quote " + std::string(1, quote) + " that opens the value is not closed");
        const std::string_view value = segment_.substr(valueStart, valueEnd - valueStart);
        at = valueEnd + 1;
        // A quote of either kind inside the value, such as 'it's' or 'a"b', would end or confuse
        // it: paths cannot give such values.
        const std::size_t close = segment_.find(']', at);
        if (value.find_first_of("'\"") != std::string_view::npos ||
            segment_.substr(at, close - at).find_first_of("'\"") != std::string_view::npos)
            Fail("the value holds a quote; a value in a path can hold neither ' nor \"");
        if (!value.empty() && (IsPathBlank(value.front()) || IsPathBlank(value.back())))
            Fail("the value " + Quoted(value) + " starts or ends with a blank");
        predicate.value = value;

        if (at == segment_.size())
            Fail("\"[\" is not closed");
        if (segment_[at] != ']') {
            if (TrimmedView(segment_.substr(at, close - at)).empty() &&
                close != std::string_view::npos)
                Fail("blanks stand around the value");
            Fail(Quoted(segment_.substr(at, close - at)) + " stands between the value and \"]\"");
        }
        ++at;
        return predicate;
    }

    std::string_view segment_;
};

} // namespace

ParsedPath ParsePath(std::string_view path) {
    ParsedPath parsed;
    if (path == "/")
        return parsed;
    // One pass tells how many steps there may be, and whether a quote asks for the slower search
    // of separators that leaves a "/" inside a predicate's value alone.
    std::size_t slashes = 0;
    bool quoted = false;
    for (char c : path) {
        slashes += c == '/' ? 1 : 0;
        quoted = quoted || c == '\'' || c == '"';
    }
    parsed.steps.reserve(slashes + 1);
    // Each segment ends at one separator; slashes in front of a segment are skipped, but a rest
    // of nothing but slashes is a blank segment, as "/" alone is not.
    for (std::size_t position = 0; position < path.size();) {
        position = path.find_first_not_of('/', position);
        if (position == std::string_view::npos) {
            parsed.blankEnd = true;
            break;
        }
        std::size_t end = quoted ? FindSeparator(path, position) : path.find('/', position);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view segment = TrimmedView(path.substr(position, end - position));
        position = end == path.size() ? end : end + 1;
        if (segment.empty()) {
            parsed.blankEnd = true;
            continue;
        }
        PathStep step = SegmentParser(segment).Parse();
        // Past a blank segment the steps are checked, never walked.
        if (!parsed.blankEnd)
            parsed.steps.push_back(std::move(step));
    }
    return parsed;
}

} // namespace treskel
