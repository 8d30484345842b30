// SPDX-License-Identifier: MIT
#pragma once

// What the tool prints: item captions, listings, trees, and error messages.

#include "Failure.h"

#include <ostream>
#include <string>
#include <string_view>

namespace treskel {
class TTreskel;
class TTreskelNodeList;
struct TTreskelItem;
} // namespace treskel

namespace treskel::cli {

// Text with its control characters written as \n, \r, \t or \xHH, so that it stays on one line
// and cannot drive the terminal.
std::string OneLine(std::string_view text);

// The text as a JSON string (RFC 8259), quotes included: '"', '\\' and control characters
// escaped, valid UTF-8 passed through, a byte that is not as U+FFFD.
std::string JsonString(std::string_view text);

// The caption the editor gives an item: "Wife = 'Cat'" for an item that holds a value, the
// item name alone otherwise. Shown on one line (OneLine).
std::string Caption(const TTreskel& document, const TTreskelItem& item);

// How get and ls print what they find: a line each, made one line where they would run over
// (ls); each as it is, ended by NUL (-0); or one JSON array (--json).
enum class ListFormat { Lines, Nul, Json };

// The items of the list: their captions, or their paths when itemPaths is set; in JSON, an
// object for each, {"name", "path", "value"}, the value only for an item that holds one.
void PrintList(const TTreskel& document, TTreskelNodeList& list, bool itemPaths, ListFormat format,
               std::ostream& out);

// Every item below the absolute path, depth first, one caption per line, indented by two
// spaces per level below the path.
void PrintTree(TTreskel& document, const std::string& path, std::ostream& out);

// Prints "treskel: message" on standard error.
void PrintError(const std::string& message);

// The message of an error of the library in the tool's words, on one line.
std::string Describe(const std::exception& error);

// The exit status for an error of the library, by its type: a path that does not resolve
// (LookupError), an invalid path (InvalidPathError, wrong usage), anything else refused.
ExitStatus StatusOf(const std::exception& error);

} // namespace treskel::cli
