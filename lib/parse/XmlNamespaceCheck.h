// SPDX-License-Identifier: MIT
#pragma once

// Namespaces in XML 1.0 as a load requires them. The scan of a document checks the names of
// each start tag where it reads them, in the scope of the start tags it stands in, as long as
// the text alone tells what the names mean; past an entity reference (an entity may bring
// elements, which are in the scope of the element where the reference stands) or a declaration
// whose value the parse must first make (a reference, a line end or a tab in it), the parsed
// tree is checked instead, with attribute values as the parse made them. Names the tree does
// not keep (the targets of processing instructions, the names of entities and notations) are
// checked where the scan reads them. The attributes the document type gives by default count as
// given by each element that does not give them itself.

#include "parse/XmlScan.h"
#include "text/XmlNamespaceRules.h"

#include <pugixml.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace treskel {

// How a load words a reason a document breaks namespaces: "namespace error: " and the reason.
std::string NamespaceError(std::string_view reason);

// What a load says of a name that holds no colon under namespaces (a processing instruction's
// target, an entity's or a notation's name: what says which) when it holds one; empty when it
// holds none.
std::string ColonFreeNameProblem(std::string_view name, std::string_view what);

// Whether an attribute value as written is the value the parse makes of it: it holds no
// reference and no white space but spaces (the parse makes a space of a line end or a tab).
bool IsValueAsWritten(std::string_view written);

// An attribute of an element: its name and its value.
struct NamespaceAttribute {
    std::string_view name;
    std::string_view value;
    bool defaulted = false; // given by the document type, not by the start tag
};

// The defaults that matter to namespaces: declarations and prefixed names. Those without a prefix
// are in no namespace and bind nothing, so a start tag need not be checked for them.
AttributeDefaults NamespaceDefaults(const AttributeDefaults& defaults);

// Appends to the attributes of an element (those its start tag gives) the defaults the document
// type gives elements of that name and the start tag does not. Tells whether any appended one
// is a namespace declaration or has a prefix: the names of the element are then to be checked.
bool AppendDefaults(const AttributeDefaults& defaults, std::string_view element,
                    std::vector<NamespaceAttribute>& attributes);

// What breaks namespaces in an element's names: the attribute at fault (its index), or
// kElementName for the element's own name, and the reason as NamespaceError words it.
struct NamespaceNameProblem {
    static constexpr std::size_t kElementName = static_cast<std::size_t>(-1);
    std::size_t attribute;
    std::string reason;
};

// The prefixes bound where a walk through a document in document order stands. The texts the
// names and values passed in point into must stay while they are in scope.
class NamespaceScope {
public:
    // The prefixes of outer bound around the text the walk goes through.
    explicit NamespaceScope(const xmlns::NamespaceBindings& outer = {});

    // Checks the names of an element in the scope it stands in: each name is a qualified name,
    // each declaration binds what it may, each prefix is declared here or around (xml always
    // is, xmlns never on an element), and no two attributes have the same local name in the
    // same namespace. Binds what the element declares; declares then tells that Leave must
    // follow when the element ends.
    std::optional<NamespaceNameProblem>
    Enter(std::string_view element, std::span<const NamespaceAttribute> attributes, bool& declares);
    void Leave();

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    struct Binding {
        std::string_view prefix;
        std::string_view uri;
        std::size_t shadowed; // the binding of the same prefix it hides, or kNone
    };

    // An attribute with a prefix: the namespace and local name that identify it.
    struct Qualified {
        std::string_view uri;
        std::string_view local;
        std::size_t index;
    };

    std::optional<NamespaceNameProblem>
    Check(std::string_view element, std::span<const NamespaceAttribute> attributes, bool& declares);
    void Bind(std::string_view prefix, std::string_view uri);
    // The namespace prefix is bound to; empty when it is not bound.
    std::string_view Lookup(std::string_view prefix) const;
    std::optional<NamespaceNameProblem>
    CheckPrefixedAttributes(std::string_view element,
                            std::span<const NamespaceAttribute> attributes, std::size_t prefixed);

    std::vector<Binding> bindings_;
    // The innermost binding of each prefix: a lookup costs the same at any depth and under any
    // number of declarations.
    std::unordered_map<std::string_view, std::size_t> innermost_;
    std::vector<std::size_t> marks_; // how many bindings there were as each declaring element began
    std::vector<Qualified> qualified_;
};

struct NamespaceProblem {
    pugi::xml_node element;
    pugi::xml_attribute attribute; // the attribute at fault, or none: the element's name
    std::string reason;            // as NamespaceError words it
};

// The first element below top, in document order, whose names break namespaces (as
// NamespaceScope::Enter checks them), with the defaults of the document type and the prefixes
// of outer bound around top.
std::optional<NamespaceProblem> CheckNamespaces(pugi::xml_node top,
                                                const AttributeDefaults& defaults,
                                                const xmlns::NamespaceBindings& outer = {});

} // namespace treskel
