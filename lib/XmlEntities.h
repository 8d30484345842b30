#pragma once

// Entities declared in a document's internal subset. The parser does not expand them, so the
// references a document makes to them are replaced by their text before it is parsed again.
// External entities are never read.

#include "XmlRawCheck.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace treskel {

// Replaces each read reference in text by the replacement text of the entity it names, as
// declared in documentType (the text of the document type declaration). Gives the first problem
// instead: an entity that is not declared, or is external, or refers to itself, a "<" that an
// attribute value would receive, or an expansion that grows past what the input can justify.
std::optional<RawProblem> ExpandEntities(std::string_view text, std::string_view documentType,
                                         const std::vector<ReadReference>& references,
                                         std::string& expanded);

} // namespace treskel
