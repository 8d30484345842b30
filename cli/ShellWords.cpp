// SPDX-License-Identifier: MIT
#include "ShellWords.h"

#include "Failure.h"

#include <optional>

namespace treskel::cli {

// Reads the line once from left to right, with i at the next unread character. Quotes and
// backslashes add to the current word, and only a blank or the end of the line finishes it.
std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    // The word being read; empty optional between words, so that "" can make an empty word.
    std::optional<std::string> word;
    std::size_t i = 0;
    auto take = [&](char c) {
        if (!word)
            word.emplace();
        word->push_back(c);
    };
    while (i < line.size()) {
        char c = line[i++];
        switch (c) {
        case ' ':
        case '\t':
            // Only the first blank of a run finds a word to push, so repeated or leading blanks
            // make no empty words.
            if (word)
                words.push_back(std::move(*word));
            // A moved-from optional still holds a value; without the reset the next blank would
            // push another word.
            word.reset();
            break;
        case '\\':
            if (i == line.size())
                throw Failure(kUsage, "a backslash ends the line");
            take(line[i++]);
            break;
        case '\'': {
            auto close = line.find('\'', i);
            if (close == std::string_view::npos)
                throw Failure(kUsage, "a single quote is not closed");
            // Started even when nothing lies between the quotes, so that '' gives an empty word.
            if (!word)
                word.emplace();
            // Appends to the word already begun: a'b c'd gives the single word "ab cd".
            word->append(line.substr(i, close - i));
            i = close + 1;
            break;
        }
        case '"': {
            if (!word)
                word.emplace();
            for (;;) {
                if (i == line.size())
                    throw Failure(kUsage, "a double quote is not closed");
                char q = line[i++];
                if (q == '"')
                    break;
                // Before any other character the backslash is kept: "\$" gives $, but "\n" stays a
                // backslash and an n.
                if (q == '\\' && i < line.size()) {
                    char next = line[i];
                    if (next == '"' || next == '\\' || next == '$' || next == '`') {
                        q = next;
                        ++i;
                    }
                }
                word->push_back(q);
            }
            break;
        }
        default:
            take(c);
        }
    }
    // The last word has no blank after it to push it.
    if (word)
        words.push_back(std::move(*word));
    return words;
}

} // namespace treskel::cli
