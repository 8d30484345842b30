// SPDX-License-Identifier: MIT
// The path text routines: expansion against the current context, and splitting.

#include "path/PathSyntax.h"
#include <treskel/Treskel.h>

#include <vector>

namespace treskel {

std::string NextToken(std::string& source, const std::string& delimiters, bool keepDelimiter) {
    // Strip leading delimiters, pass after pass, until a pass deletes nothing.
    std::size_t start = 0;
    for (bool deleted = !delimiters.empty(); deleted;) {
        deleted = false;
        for (char delimiter : delimiters) {
            if (start == source.size()) {
                source.clear();
                return {};
            }
            if (source[start] == delimiter) {
                ++start;
                deleted = true;
            }
        }
    }
    source.erase(0, start);

    // The first delimiter of the set that occurs anywhere decides, not the earliest position.
    for (char delimiter : delimiters) {
        auto position = source.find(delimiter);
        if (position != std::string::npos) {
            std::string token = source.substr(0, keepDelimiter ? position + 1 : position);
            source.erase(0, position + 1);
            return token;
        }
    }
    std::string token = std::move(source);
    source.clear();
    return token;
}

// A "/" inside the quotes of a predicate belongs to its value: the routines below split, step up
// and collapse only at separators.

std::string TTreskel::LastSegment(const std::string& path) {
    auto slash = FindLastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TTreskel::ParentPath(const std::string& path) {
    auto slash = FindLastSeparator(path);
    if (slash == std::string::npos)
        return {};
    // Drop the slash in front of the last segment too, unless it is the leading "/" or follows
    // another slash ("/Family//My" keeps "/Family//").
    if (slash > 0 && path[slash - 1] != '/')
        return path.substr(0, slash);
    return path.substr(0, slash + 1);
}

namespace {

// Resolves "/../" steps: each removes the segment in front of it, leftmost first. A step above
// the root vanishes together with the leading "/". Done in one pass: after a removal, the next
// leftmost step can only start at the end of what was kept, so a stack-like scan finds the
// same steps in the same order as repeated searching would.
//
// This routine and the two after it take quoted, whether the text holds a quote (HoldsQuote):
// without one every "/" separates and plain searches serve; with one, a "/" in the value of a
// predicate must not be taken for a separator.
std::string ResolveParentSteps(const std::string& text, bool quoted) {
    std::string kept;
    kept.reserve(text.size());
    std::vector<std::size_t> separators;
    SeparatorScanner scanner;
    for (char c : text) {
        kept.push_back(c);
        if (quoted ? !scanner.Feed(c) : c != '/')
            continue;
        if (quoted) // the separators of kept, noted as they come
            separators.push_back(kept.size() - 1);
        if (kept.size() < 4 || kept.compare(kept.size() - 4, 4, "/../") != 0)
            continue;
        // The "/" in front of ".." separates too: one inside quotes would have kept them open.
        const std::size_t head = kept.size() - 4;
        std::size_t previous = std::string::npos; // the separator in front of the segment
        if (quoted) {
            separators.resize(separators.size() - 2);
            if (!separators.empty())
                previous = separators.back();
        } else if (head > 0) {
            previous = kept.rfind('/', head - 1);
        }
        kept.resize(head == 0 || previous == std::string::npos ? 0 : previous + 1);
        scanner.Reset();
    }
    return kept;
}

// The first "//" whose slashes separate segments, or npos.
std::size_t FindMarker(const std::string& text, bool quoted) {
    const std::size_t plain = text.find("//");
    if (!quoted || plain == std::string::npos)
        return plain;
    for (std::size_t separator = FindSeparator(text); separator != std::string::npos;
         separator = FindSeparator(text, separator + 1)) {
        if (separator + 1 < text.size() && text[separator + 1] == '/')
            return separator;
    }
    return std::string::npos;
}

// Makes each run of separators one.
std::string CollapseSlashes(const std::string& text, bool quoted) {
    std::string collapsed;
    collapsed.reserve(text.size());
    SeparatorScanner scanner;
    bool afterSeparator = false;
    for (char c : text) {
        const bool separator = quoted ? scanner.Feed(c) : c == '/';
        if (!separator || !afterSeparator)
            collapsed.push_back(c);
        afterSeparator = separator;
    }
    return collapsed;
}

} // namespace

std::string TTreskel::ExpandPath(const std::string& path) {
    std::string joined;
    if (path.empty())
        joined = FCurrentPath;
    else if (path.front() == '/')
        joined = path;
    else
        joined = FCurrentPath + "/" + path;

    const bool quoted = HoldsQuote(joined);
    std::string expanded = ResolveParentSteps(joined, quoted);

    auto marker = FindMarker(expanded, quoted);
    if (marker != std::string::npos) {
        FCurrentPath = expanded.substr(0, marker);
        // A context never rests on an attribute: it moves to the attribute's owner.
        std::string last = LastSegment(FCurrentPath);
        if (!last.empty() && last.front() == '@')
            FCurrentPath = ParentPath(FCurrentPath);
        expanded = CollapseSlashes(expanded, quoted);
    }

    if (expanded.size() > 1 && expanded.back() == '/' &&
        (!quoted || FindLastSeparator(expanded) == expanded.size() - 1))
        expanded.pop_back();
    return expanded;
}

} // namespace treskel
