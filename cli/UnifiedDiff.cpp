// SPDX-License-Identifier: MIT
#include "UnifiedDiff.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace treskel::cli {
namespace {

using Lines = std::vector<std::string_view>;
using Index = std::ptrdiff_t;

constexpr Index kContext = 3;
// Past this many line edits between the common head and tail, the lines between are shown as
// one replacement: still a right diff, only not the shortest, and time and memory stay bounded.
constexpr Index kMaxEdits = 1500;

// The lines of text, each with its "\n" (the last one may have none).
Lines SplitLines(std::string_view text) {
    Lines lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

// Lines before[before, before + beforeCount) that become after[after, after + afterCount).
struct Change {
    Index before, beforeCount, after, afterCount;
};

// The fewest changes that turn a into b, by Myers' greedy walk over the diagonals
// (k = x - y, x counting lines of a, y of b). reached[d] holds, for each diagonal from -d to d,
// the furthest x a path of d edits reaches on it, or -1.
std::vector<Change> ShortestChanges(std::span<const std::string_view> a,
                                    std::span<const std::string_view> b) {
    const auto n = static_cast<Index>(a.size());
    const auto m = static_cast<Index>(b.size());
    const Index limit = std::min(n + m, kMaxEdits);
    std::vector<std::vector<Index>> reached;

    // Where a path of d edits on diagonal k starts its run of equal lines, and whether its last
    // edit took a line of b (down) rather than dropped one of a (right).
    auto start = [&](Index d, Index k) -> std::pair<Index, bool> {
        if (d == 0)
            return {0, false};
        const std::vector<Index>& previous = reached[d - 1];
        Index down = -1, right = -1;
        if (k + 1 <= d - 1 && previous[k + 1 + d - 1] >= 0 && previous[k + 1 + d - 1] - k <= m)
            down = previous[k + 1 + d - 1];
        if (k - 1 >= -(d - 1) && previous[k - 1 + d - 1] >= 0 && previous[k - 1 + d - 1] < n)
            right = previous[k - 1 + d - 1] + 1;
        return down >= right ? std::pair{down, true} : std::pair{right, false};
    };

    Index edits = -1;
    for (Index d = 0; d <= limit && edits < 0; ++d) {
        std::vector<Index>& row = reached.emplace_back(2 * d + 1, -1);
        for (Index k = -d; k <= d; k += 2) {
            Index x = start(d, k).first;
            if (x < 0)
                continue;
            Index y = x - k;
            while (x < n && y < m && a[x] == b[y])
                ++x, ++y;
            row[k + d] = x;
            if (x == n && y == m) {
                edits = d;
                break;
            }
        }
    }
    if (edits < 0)
        return {{0, n, 0, m}};

    // Back from the end, one edit per step; each edit starts where the one before it ended.
    std::vector<std::pair<Index, Index>> points; // where each edit starts
    std::vector<bool> takesB;
    for (Index x = n, y = m, d = edits; d > 0; --d) {
        const auto [runStart, down] = start(d, x - y);
        const Index k = x - y;
        x = down ? runStart : runStart - 1;
        y = down ? runStart - k - 1 : runStart - k;
        points.emplace_back(x, y);
        takesB.push_back(down);
    }
    std::vector<Change> changes;
    for (std::size_t i = points.size(); i-- > 0;) {
        const auto [x, y] = points[i];
        Change* last = changes.empty() ? nullptr : &changes.back();
        if (!last || last->before + last->beforeCount != x || last->after + last->afterCount != y)
            last = &changes.emplace_back(Change{x, 0, y, 0});
        ++(takesB[i] ? last->afterCount : last->beforeCount);
    }
    return changes;
}

// A hunk's range as the header writes it: "start,count", the start alone for one line, and for
// none the line before it.
std::string Range(Index start, Index count) {
    if (count == 0)
        return std::to_string(start) + ",0";
    if (count == 1)
        return std::to_string(start + 1);
    return std::to_string(start + 1) + "," + std::to_string(count);
}

void AddLine(std::string& diff, char mark, std::string_view line) {
    diff += mark;
    diff += line;
    if (line.empty() || line.back() != '\n')
        diff += "\n\\ No newline at end of file\n";
}

} // namespace

std::string UnifiedDiff(std::string_view before, std::string_view after, const std::string& name) {
    if (before == after)
        return "";
    const Lines a = SplitLines(before);
    const Lines b = SplitLines(after);

    // Only the lines between the common head and tail are compared: an edit of a large file
    // touches few lines.
    const std::size_t most = std::min(a.size(), b.size());
    std::size_t head = 0;
    while (head < most && a[head] == b[head])
        ++head;
    std::size_t tail = 0;
    while (tail < most - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    std::vector<Change> changes =
        ShortestChanges(std::span(a).subspan(head, a.size() - head - tail),
                        std::span(b).subspan(head, b.size() - head - tail));
    for (Change& change : changes) {
        change.before += static_cast<Index>(head);
        change.after += static_cast<Index>(head);
    }

    std::string diff = "--- " + name + "\n+++ " + name + "\n";
    const auto sizeA = static_cast<Index>(a.size());
    for (std::size_t first = 0; first < changes.size();) {
        // A hunk takes in every following change whose context would touch its own.
        std::size_t last = first;
        while (last + 1 < changes.size() &&
               changes[last + 1].before - (changes[last].before + changes[last].beforeCount) <=
                   2 * kContext)
            ++last;
        const Change& opening = changes[first];
        const Change& closing = changes[last];
        const Index beginA = std::max<Index>(0, opening.before - kContext);
        const Index beginB = beginA + (opening.after - opening.before);
        const Index endA = std::min(sizeA, closing.before + closing.beforeCount + kContext);
        const Index endB =
            endA + (closing.after + closing.afterCount) - (closing.before + closing.beforeCount);
        diff +=
            "@@ -" + Range(beginA, endA - beginA) + " +" + Range(beginB, endB - beginB) + " @@\n";
        Index at = beginA;
        for (std::size_t i = first; i <= last; ++i) {
            const Change& change = changes[i];
            for (; at < change.before; ++at)
                AddLine(diff, ' ', a[at]);
            for (Index j = 0; j < change.beforeCount; ++j)
                AddLine(diff, '-', a[change.before + j]);
            for (Index j = 0; j < change.afterCount; ++j)
                AddLine(diff, '+', b[change.after + j]);
            at = change.before + change.beforeCount;
        }
        for (; at < endA; ++at)
            AddLine(diff, ' ', a[at]);
        first = last + 1;
    }
    return diff;
}

} // namespace treskel::cli
