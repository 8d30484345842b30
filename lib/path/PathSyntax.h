// SPDX-License-Identifier: MIT
#pragma once

// The syntax of paths: which "/" separate segments, and the one parser that turns a path into
// typed steps. Lookups, forced lookups, the forced kind, node lists and the lists of every match
// all read a path through ParsePath, so a path means the same to each of them.

#include <treskel/Exception.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace treskel {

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
// public operations raise it as an InvalidPathError naming the whole path.
class MalformedSegment : public Exception {
public:
    MalformedSegment(std::string_view segment, const std::string& reason);
};

// Quotes text for messages: "text".
std::string Quoted(std::string_view text);

// A test in brackets: [@attr='value'], [child='value'] or [.='value'] (the element's own
// value). Each compares the value a read of that node gives.
struct Predicate {
    enum class On { Attribute, Child, Self };
    On on = On::Attribute;
    std::string_view name; // the attribute or child element; empty for Self
    std::string_view value;

    friend bool operator==(const Predicate&, const Predicate&) = default;
};

// One step of a path.
struct PathStep {
    enum class Kind {
        Element,   // Name, Name[n], Name[pred]..., Name[pred]...[n]
        Attribute, // @name (an index after it is read and ignored: an element has one)
        Parent,    // ..
    };
    Kind kind = Kind::Element;
    std::string_view name;
    // Element steps: every predicate must hold; the index counts the children of the name that
    // pass them (all of them when there are none), from 0. No index: the first, or, for a list
    // of every match, all.
    std::vector<Predicate> predicates;
    std::optional<int> index;
};

// A path as steps from the document node. A relative path reads the same: the lookup always
// starts at the document node. Names and values are views into the path's text, which must
// outlive its parse.
struct ParsedPath {
    std::vector<PathStep> steps;
    // The path went on with a blank segment (only slashes or blanks left, or a segment of
    // blanks): a lookup finds nothing there, a forced lookup stops after the steps before it.
    bool blankEnd = false;
};

// Parses a path, every segment of it, also those after a blank segment. Throws MalformedSegment
// for a segment that cannot mean one thing: a name that is no XML name, an index that is not a
// whole number or is not the last bracket of its segment, two indexes, text after a "]",
// brackets that do not pair, a predicate that is not exactly [@name='value'], [name='value'] or
// [.='value'] (either quote), or a predicate on an attribute.
ParsedPath ParsePath(std::string_view path);

} // namespace treskel
