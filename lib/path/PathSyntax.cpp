// Separators and predicates of the path language.

#include "path/PathSyntax.h"

#include <treskel/XmlDom.h>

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

bool PathHoldsPredicate(std::string_view path) {
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = FindSeparator(path, start);
        if (end == std::string_view::npos)
            end = path.size();
        if (HoldsPredicate(path.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

PredicateSegment ReadPredicateSegment(std::string_view segment) {
    auto fail = [&](const std::string& reason) { throw MalformedSegment(segment, reason); };
    const std::string alone = "a predicate stands alone in its segment: no index or second "
                              "predicate beside it";
    const std::size_t open = segment.find('[');
    PredicateSegment result;
    result.element = std::string(TrimmedView(segment.substr(0, open)));
    if (result.element.empty())
        fail("the predicate follows no element name");
    const std::size_t firstClose = segment.find(']', open);
    if (segment.substr(open, firstClose - open).find_first_of("@='\"") == std::string_view::npos)
        fail(alone);

    std::size_t at = open + 1;
    auto blankAt = [&](std::size_t position) {
        return position < segment.size() && IsPathBlank(segment[position]);
    };
    if (blankAt(at))
        fail("blanks stand between \"[\" and the predicate");
    result.onAttribute = at < segment.size() && segment[at] == '@';
    if (result.onAttribute)
        ++at;
    const std::size_t nameStart = at;
    while (at < segment.size() && !IsPathBlank(segment[at]) &&
           std::string_view("='\"[]").find(segment[at]) == std::string_view::npos)
        ++at;
    result.name = std::string(segment.substr(nameStart, at - nameStart));
    const std::string named = result.onAttribute ? "attribute" : "child element";
    if (result.name.empty())
        fail("the predicate names no " + named);
    if (!IsValidXmlName(result.name))
        fail("the " + named + " name " + Quoted(result.name) + " is not an XML name");

    const bool blankBefore = blankAt(at);
    while (blankAt(at))
        ++at;
    if (at == segment.size())
        fail("\"[\" is not closed");
    if (segment[at] != '=')
        fail("the predicate gives no value: write [" + std::string(result.onAttribute ? "@" : "") +
             result.name + "='value']");
    ++at;
    if (blankBefore || blankAt(at))
        fail("blanks stand around \"=\"");
    if (at == segment.size() || (segment[at] != '\'' && segment[at] != '"'))
        fail("the value must stand in quotes, '...' or \"...\"");

    const char quote = segment[at];
    const std::size_t valueStart = at + 1;
    const std::size_t valueEnd = segment.find(quote, valueStart);
    if (valueEnd == std::string_view::npos)
        fail("the quote " + std::string(1, quote) + " that opens the value is not closed");
    const std::string_view value = segment.substr(valueStart, valueEnd - valueStart);
    at = valueEnd + 1;
    // A quote of either kind inside the value, such as 'it's' or 'a"b', would end or confuse
    // it: paths cannot give such values.
    const std::size_t close = segment.find(']', at);
    if (value.find_first_of("'\"") != std::string_view::npos ||
        segment.substr(at, close - at).find_first_of("'\"") != std::string_view::npos)
        fail("the value holds a quote; a value in a path can hold neither ' nor \"");
    if (!value.empty() && (IsPathBlank(value.front()) || IsPathBlank(value.back())))
        fail("the value " + Quoted(value) + " starts or ends with a blank");
    result.value = std::string(value);

    if (at == segment.size())
        fail("\"[\" is not closed");
    if (segment[at] != ']') {
        if (TrimmedView(segment.substr(at, close - at)).empty() && close != std::string_view::npos)
            fail("blanks stand around the value");
        fail(Quoted(segment.substr(at, close - at)) + " stands between the value and \"]\"");
    }
    const std::string_view rest = segment.substr(at + 1);
    if (!rest.empty()) {
        if (TrimmedView(rest).front() == '[')
            fail(alone);
        fail(Quoted(rest) + " follows the predicate");
    }
    return result;
}

} // namespace treskel
