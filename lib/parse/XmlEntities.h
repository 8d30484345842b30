// SPDX-License-Identifier: MIT
#pragma once

// Entities declared in a document's internal subset. The parser does not expand them, so the
// references a document makes to them are replaced by their replacement text, and the text
// with them expanded is what is parsed. External entities are never read.

#include "parse/XmlRawCheck.h"
#include "parse/XmlScan.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace treskel {

// A stretch of the expanded text: a copy of the source text, or the expansion of one reference.
struct ExpandedPiece {
    std::size_t expandedStart;
    std::size_t sourceStart;
    std::size_t sourceLength; // of the copy, or of the reference "&name;"
    bool expansion;
};

// Replaces each reference the scan found in text by the replacement text of its entity, with
// the references in that text expanded in turn, and describes the result as pieces of the
// source. Each entity used in content must be content on its own (markup balanced within it,
// every "&" a complete reference); one used in an attribute value must not bring "<" into it.
// Gives the first problem instead, at the reference that shows it: such an entity, an entity
// that refers to itself, or an expansion that grows past what the input can justify.
std::optional<RawProblem> ExpandEntities(std::string_view text, const MarkupScan& scan,
                                         std::string& expanded, std::vector<ExpandedPiece>& pieces);

} // namespace treskel
