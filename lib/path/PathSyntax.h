#pragma once

// The syntax of paths that the lookup, the path text routines and the editor's tree share:
// which "/" separate segments, the segments the lookup writes, and predicates.

#include <treskel/Exception.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace treskel {

// A path segment for the index-th node of a name: the bare name for the first, name[index]
// after that. The form the lookup reads back.
inline std::string IndexedSegment(const std::string& name, std::size_t index) {
    if (index == 0)
        return name;
    std::string segment;
    segment.reserve(name.size() + 12);
    segment.append(name).append(1, '[').append(std::to_string(index)).append(1, ']');
    return segment;
}

// Blanks are spaces and control characters; segments are trimmed of them.
inline bool IsPathBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

inline std::string_view TrimmedView(std::string_view text) {
    while (!text.empty() && IsPathBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsPathBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Tells, character by character from the start of a path or of a segment, which "/" separate
// segments: every one but those between the quotes of a predicate ("[@url='a/b']"), which
// belong to its value. Outside brackets quotes are ordinary characters.
class SeparatorScanner {
public:
    // Whether c, the next character, is a separator. A separator ends whatever bracket is open.
    bool Feed(char c) {
        if (quote_ != 0) {
            if (c == quote_)
                quote_ = 0;
            return false;
        }
        if (c == '/') {
            inBracket_ = false;
            return true;
        }
        if (!inBracket_)
            inBracket_ = c == '[';
        else if (c == '\'' || c == '"')
            quote_ = c;
        else if (c == ']')
            inBracket_ = false;
        return false;
    }
    // Starts afresh, as after a separator.
    void Reset() {
        inBracket_ = false;
        quote_ = 0;
    }

private:
    bool inBracket_ = false;
    char quote_ = 0;
};

// Whether text holds a quote of either kind: without one, every "/" is a separator.
inline bool HoldsQuote(std::string_view text) {
    // A plain loop: paths are short, and two searches cost more than one pass.
    for (char c : text) {
        if (c == '\'' || c == '"')
            return true;
    }
    return false;
}

// The first separator at or after from, which must start a segment (or be 0); npos when none.
std::size_t FindSeparator(std::string_view path, std::size_t from = 0);
// The last separator of the path; npos when none.
std::size_t FindLastSeparator(std::string_view path);

// A segment that is not well formed. Its message names the segment and what is wrong; the
// lookup raises it as an InvalidPathError naming the whole path.
class MalformedSegment : public Exception {
public:
    MalformedSegment(std::string_view segment, const std::string& reason);
};

// Quotes text for messages: "text".
std::string Quoted(std::string_view text);

// Whether a segment's brackets hold a predicate rather than an index: one of them holds "@", "="
// or a quote, none of which an XML name or an index can hold.
inline bool HoldsPredicate(std::string_view segment) {
    bool inside = false;
    for (char c : segment) {
        if (c == '[')
            inside = true;
        else if (c == ']')
            inside = false;
        else if (inside && (c == '@' || c == '=' || c == '\'' || c == '"'))
            return true;
    }
    return false;
}

// Whether any segment of a path holds a predicate.
bool PathHoldsPredicate(std::string_view path);

// An element segment with a predicate: Name[@attr='value'], Name[@attr="value"] (the first
// child Name whose attribute attr has the value) or Name[child='value'] (the first child Name
// with a child element child whose text is the value).
struct PredicateSegment {
    std::string element; // Name
    bool onAttribute;    // [@attr=...] rather than [child=...]
    std::string name;    // attr or child, an XML name
    std::string value;   // without its quotes
};

// Reads a trimmed element segment for which HoldsPredicate is true. Throws MalformedSegment for
// anything but exactly the forms above: blanks inside the brackets outside the value or at
// either end of it, a value that is not quoted or that holds a quote of either kind, an
// unterminated quote, a missing "]", an empty or invalid name, text after the "]", and an
// index or a second predicate beside the predicate.
PredicateSegment ReadPredicateSegment(std::string_view segment);

} // namespace treskel
