// SPDX-License-Identifier: MIT
#pragma once

// Reads the markup of XML text where it stands, before the parser builds the tree. It checks
// what the parser lets through (the characters, as ScanRawXml does, where it meets a byte that
// is not plain ASCII; the declaration, names beyond ASCII, comments, "]]>" in text,
// "<" in attribute values, references and the entities they name, what stands outside the root
// element), and notes where each element starts and ends, which the lossless layer needs to
// write unchanged parts back as they were read. It walks the text once, without recursion.

#include "parse/XmlRawCheck.h"
#include "text/XmlNamespaceRules.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace treskel {

// Where an element stands in the text: from the "<" of its start tag to past the ">" that ends
// it (its end tag's, or its start tag's when it closes itself), and whether the white space
// between its children is layout. It is when the element holds elements and no other text (no
// character data but white space, no reference, no CDATA section) and xml:space="preserve" is
// not in force; white space that is layout is not a node of the tree.
class ElementSpan {
public:
    ElementSpan(std::size_t start) : start_(start) {}
    std::size_t Start() const { return start_; }
    std::size_t End() const { return static_cast<std::size_t>(end_ & ~(kLayoutBit | kSpaceBit)); }
    bool HasLayout() const { return (end_ & kLayoutBit) != 0; }
    // Its white space is text, and some of it stands where a parse that drops white-space text
    // beside markup drops it: before markup, or before the end tag after a child.
    bool HasSpaceBesideMarkup() const { return (end_ & kSpaceBit) != 0; }
    void Close(std::size_t end, bool layout, bool spaceBesideMarkup) {
        end_ = static_cast<std::uint64_t>(end) | (layout ? kLayoutBit : 0) |
               (spaceBesideMarkup ? kSpaceBit : 0);
    }

private:
    static constexpr std::uint64_t kLayoutBit = std::uint64_t{1} << 63;
    static constexpr std::uint64_t kSpaceBit = std::uint64_t{1} << 62;
    std::uint64_t start_;
    std::uint64_t end_ = 0;
};

// A general entity declared in the document type's internal subset.
struct EntityDeclaration {
    std::string name;
    // For an internal entity, its literal with each line break a line feed and character
    // references replaced by the characters they stand for; references to other entities stay
    // as they are, to be read where it is used.
    std::string replacement;
    bool external = false; // SYSTEM or PUBLIC: never read
    bool unparsed = false; // NDATA: cannot be referenced in content
};

// An attribute's default value, from an attribute-list declaration of the internal subset.
struct AttributeDefault {
    std::string name;
    // As a parse gives the value of a CDATA attribute: each reference to an entity replaced by
    // its replacement text, expanded in turn, and each white-space character there and in the
    // value a space, while each character reference gives its character as it is.
    std::string value;
    bool fixed = false; // #FIXED: the only value the attribute may have

    bool operator==(const AttributeDefault&) const = default;
};

// The attributes declared with a default value, by element name, in the order declared.
using AttributeDefaults = std::map<std::string, std::vector<AttributeDefault>, std::less<>>;

// A reference to a declared general entity, in content or in an attribute value.
struct EntityReference {
    std::size_t offset; // the "&"
    std::size_t length; // through the ";"
    bool inAttribute;
};

// What the scan found.
struct MarkupScan {
    std::vector<ElementSpan> elements; // in the order their start tags stand
    std::vector<EntityReference> references;
    // By name; the first declaration of a name counts.
    std::map<std::string, EntityDeclaration, std::less<>> entities;
    // The internal subset refers to a parameter entity, or the document type names an external
    // subset. An external subset or parameter entity is never read, and may declare entities the
    // document uses; XML asks entities to be declared only of documents that refer to no
    // parameter entity, also an internal one, whose declarations are read. Unless the document
    // is standalone, a reference to an entity the internal subset does not declare is then kept
    // as written instead of refused, and counted.
    bool parameterEntityReferences = false;
    bool externalSubset = false;
    std::size_t keptReferences = 0;
    // The XML declaration says standalone="yes": every entity the document refers to, also from
    // the text of another entity, must be declared in the internal subset.
    bool standaloneYes = false;
    // An attribute's first declaration counts, also one a parameter entity's text holds, and none
    // after a reference to a parameter entity that is not read (an external one, or one not
    // declared) is recorded: the entity may have declared the same attribute first.
    AttributeDefaults attributeDefaults;
    // The scan could not tell from the text alone what a namespace declaration binds (the
    // parse makes its value): the names of the parsed tree are to be checked against namespaces.
    bool namespacesOnTree = false;
    // What the parse of the text is to convert: references of any kind (predefined and
    // character references too) in content or attribute values, and tabs or line breaks in
    // attribute values. A parse may leave out the conversions nothing needs.
    bool anyReferences = false;
    bool attributeWhiteSpace = false;
    // Where the document type declaration stands, from "<!DOCTYPE" to past its ">".
    std::size_t documentTypeStart = 0;
    std::size_t documentTypeEnd = 0;
};

// Hears now and then how many bytes of how many a scan has read, and all of them once the
// markup is found sound; answering false stops it, and the scan then throws ScanCancelled.
using ScanProgress = std::function<bool(std::size_t done, std::size_t total)>;
struct ScanCancelled {};

// Scans a whole document. Gives the first problem, or nullopt when the markup is sound. The
// names of start tags are checked against namespaces (with the prefixes of outer bound around
// the root) as far as the text tells what they mean: see MarkupScan::namespacesOnTree.
std::optional<RawProblem> ScanMarkup(std::string_view text, MarkupScan& scan,
                                     const ScanProgress& progress = {},
                                     const xmlns::NamespaceBindings& outer = {});

// Scans the replacement text of an entity where it is used: in content, as the content of an
// element (markup balanced within it); in an attribute value, as data that must not bring "<".
// Its references are checked against the declarations of the document's scan, and the entities
// it refers to are collected in referenced (their names, as they occur).
std::optional<RawProblem> ScanEntityText(std::string_view text, const MarkupScan& declarations,
                                         bool inAttribute, std::vector<std::string>& referenced);

} // namespace treskel
