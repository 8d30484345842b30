#pragma once

// Checks on XML text that the parser does not make itself.

#include <pugixml.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace treskel {

struct RawProblem {
    std::size_t offset;
    std::string reason;
};

// The first byte that does not begin a valid UTF-8 character, or the first character XML
// forbids (a control character: the parser would stop at a NUL; U+FFFE, U+FFFF), and
// the offsets of every "&" that does not start a predefined entity or a valid character
// reference. Such an "&" is an error unless it stands where references are not read (comments,
// CDATA sections, processing instructions, the document type): see ReadReferences.
struct RawScan {
    std::optional<RawProblem> forbidden;
    std::vector<std::size_t> suspectReferences;
};
RawScan ScanRawXml(std::string_view text);

// A suspect reference that is read as one: in text, or in an attribute value.
struct ReadReference {
    std::size_t offset;
    bool inAttribute;
};

// Of the suspect references of a text the parser took, those read as references: not those
// inside comments, CDATA sections, processing instructions or the document type.
std::vector<ReadReference> ReadReferences(std::string_view text,
                                          const std::vector<std::size_t>& suspects,
                                          const pugi::xml_document& parsed);

// The name of the reference at text[at] ("&name;"), empty when it is not "&", a name and ";".
std::string_view ReferenceName(std::string_view text, std::size_t at);

} // namespace treskel
