// SPDX-License-Identifier: MIT
#include "parse/XmlNamespaceCheck.h"

#include "text/XmlNamespaceRules.h"

#include <algorithm>
#include <tuple>

namespace treskel {
namespace {

std::string Quoted(std::string_view name) {
    // Built in place: GCC 12 at -O3 warns falsely (-Wrestrict) of "\"" + std::string(name).
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted += '"';
    quoted += name;
    quoted += '"';
    return quoted;
}

// Why a name with a colon at colon, the element's own or that of its attribute of that index,
// breaks namespaces: it is not a qualified name, or its prefix is xmlns, or is not declared.
// Worded only for a problem, apart from the checks that pass.
[[gnu::cold, gnu::noinline]] NamespaceNameProblem NameProblem(std::string_view element,
                                                              std::size_t attribute,
                                                              std::string_view name,
                                                              std::size_t colon) {
    const std::string_view prefix = name.substr(0, colon);
    const std::string reason = !xmlns::IsQualifiedName(name, colon)
                                   ? xmlns::QualifiedNameProblem(name, colon)
                               : prefix == "xmlns" ? std::string(xmlns::kXmlnsPrefixReserved)
                                                   : xmlns::PrefixNotDeclared(prefix);
    const std::string subject =
        attribute == NamespaceNameProblem::kElementName
            ? "element " + Quoted(element)
            : "attribute " + Quoted(name) + " of element " + Quoted(element);
    return {attribute, NamespaceError(subject + ": " + reason)};
}

} // namespace

std::string NamespaceError(std::string_view reason) {
    return "namespace error: " + std::string(reason);
}

std::string ColonFreeNameProblem(std::string_view name, std::string_view what) {
    if (name.find(':') == std::string_view::npos)
        return {};
    return NamespaceError(std::string(what) + " " + Quoted(name) +
                          " holds a colon (only names of elements and attributes may)");
}

bool IsValueAsWritten(std::string_view written) {
    return written.find_first_of("&\t\r\n") == std::string_view::npos;
}

AttributeDefaults NamespaceDefaults(const AttributeDefaults& defaults) {
    AttributeDefaults namespaced;
    for (const auto& [element, attributes] : defaults) {
        for (const AttributeDefault& attribute : attributes) {
            std::string_view prefix;
            if (xmlns::IsDeclaration(attribute.name, prefix) ||
                xmlns::ColonOf(attribute.name) != std::string_view::npos)
                namespaced[element].push_back(attribute);
        }
    }
    return namespaced;
}

bool AppendDefaults(const AttributeDefaults& defaults, std::string_view element,
                    std::vector<NamespaceAttribute>& attributes) {
    const auto found = defaults.find(element);
    if (found == defaults.end())
        return false;
    const std::size_t given = attributes.size();
    bool namespaced = false;
    for (const AttributeDefault& attribute : found->second) {
        const auto end = attributes.begin() + static_cast<std::ptrdiff_t>(given);
        if (std::any_of(attributes.begin(), end,
                        [&](const NamespaceAttribute& a) { return a.name == attribute.name; }))
            continue;
        attributes.push_back({attribute.name, attribute.value, true});
        std::string_view prefix;
        namespaced = namespaced || xmlns::IsDeclaration(attribute.name, prefix) ||
                     xmlns::ColonOf(attribute.name) != std::string_view::npos;
    }
    return namespaced;
}

void NamespaceScope::Bind(std::string_view prefix, std::string_view uri) {
    const auto [found, added] = innermost_.try_emplace(prefix, bindings_.size());
    bindings_.push_back({prefix, uri, added ? kNone : found->second});
    found->second = bindings_.size() - 1;
}

std::string_view NamespaceScope::Lookup(std::string_view prefix) const {
    if (prefix == "xml")
        return xmlns::kXmlNamespace;
    const auto found = innermost_.find(prefix);
    return found == innermost_.end() ? std::string_view() : bindings_[found->second].uri;
}

std::optional<NamespaceNameProblem>
NamespaceScope::Enter(std::string_view element, std::span<const NamespaceAttribute> attributes,
                      bool& declares) {
    std::optional<NamespaceNameProblem> problem = Check(element, attributes, declares);
    if (problem && problem->attribute != NamespaceNameProblem::kElementName &&
        attributes[problem->attribute].defaulted)
        problem->reason += " (the document type gives " +
                           Quoted(attributes[problem->attribute].name) + " by default)";
    return problem;
}

std::optional<NamespaceNameProblem>
NamespaceScope::Check(std::string_view element, std::span<const NamespaceAttribute> attributes,
                      bool& declares) {
    declares = false;
    // Declarations first: they bind the prefixes of the element's own names. Messages are only
    // made for a problem: most names pass with a look for a colon.
    std::size_t prefixed = 0; // attributes with a prefix, declarations aside
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const NamespaceAttribute& attribute = attributes[i];
        std::string_view prefix;
        if (!xmlns::IsDeclaration(attribute.name, prefix)) {
            prefixed += xmlns::ColonOf(attribute.name) != std::string_view::npos ? 1 : 0;
            continue;
        }
        std::string problem = xmlns::DeclarationProblem(attribute.name, attribute.value);
        if (!problem.empty()) {
            problem[0] = 'c'; // "Cannot ..." goes on after the colon of the error
            return NamespaceNameProblem{i, NamespaceError(problem)};
        }
        if (prefix.empty() || prefix == "xml")
            continue; // the default namespace is not looked up; xml is bound everywhere
        if (!declares) {
            marks_.push_back(bindings_.size());
            declares = true;
        }
        Bind(prefix, attribute.value);
    }
    // The prefix xmlns is never bound: no lookup finds it.
    if (const std::size_t colon = xmlns::ColonOf(element);
        colon != std::string_view::npos &&
        (!xmlns::IsQualifiedName(element, colon) || Lookup(element.substr(0, colon)).empty()))
        return NameProblem(element, NamespaceNameProblem::kElementName, element, colon);
    if (prefixed == 0)
        return std::nullopt;
    return CheckPrefixedAttributes(element, attributes, prefixed);
}

// Each prefix of an attribute name must be bound, and no two attributes may have the same local
// name in the same namespace (through two prefixes bound to it). Attributes without a prefix
// are in no namespace: they clash with none of these.
std::optional<NamespaceNameProblem>
NamespaceScope::CheckPrefixedAttributes(std::string_view element,
                                        std::span<const NamespaceAttribute> attributes,
                                        std::size_t prefixed) {
    qualified_.clear();
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const std::string_view name = attributes[i].name;
        const std::size_t colon = xmlns::ColonOf(name);
        std::string_view declared;
        if (colon == std::string_view::npos || xmlns::IsDeclaration(name, declared))
            continue;
        const std::string_view uri =
            xmlns::IsQualifiedName(name, colon) ? Lookup(name.substr(0, colon)) : "";
        if (uri.empty())
            return NameProblem(element, i, name, colon);
        if (prefixed > 1)
            qualified_.push_back({uri, name.substr(colon + 1), i});
    }
    if (qualified_.size() < 2)
        return std::nullopt;
    // Stable, so that of two that clash the second in the start tag is the one reported.
    std::stable_sort(qualified_.begin(), qualified_.end(),
                     [](const Qualified& a, const Qualified& b) {
                         return std::tie(a.uri, a.local) < std::tie(b.uri, b.local);
                     });
    for (std::size_t i = 1; i < qualified_.size(); ++i) {
        const Qualified& first = qualified_[i - 1];
        const Qualified& second = qualified_[i];
        if (first.uri == second.uri && first.local == second.local)
            return NamespaceNameProblem{
                second.index, NamespaceError("attributes " + Quoted(attributes[first.index].name) +
                                             " and " + Quoted(attributes[second.index].name) +
                                             " of element " + Quoted(element) +
                                             " are one name: their prefixes are bound to the same "
                                             "namespace, " +
                                             Quoted(first.uri))};
    }
    return std::nullopt;
}

void NamespaceScope::Leave() {
    const std::size_t mark = marks_.back();
    marks_.pop_back();
    while (bindings_.size() > mark) {
        const Binding& binding = bindings_.back();
        if (binding.shadowed == kNone)
            innermost_.erase(binding.prefix);
        else
            innermost_[binding.prefix] = binding.shadowed;
        bindings_.pop_back();
    }
}

NamespaceScope::NamespaceScope(const xmlns::NamespaceBindings& outer) {
    for (const auto& [prefix, uri] : outer)
        Bind(prefix, uri);
}

std::optional<NamespaceProblem> CheckNamespaces(pugi::xml_node top,
                                                const AttributeDefaults& defaults,
                                                const xmlns::NamespaceBindings& outer) {
    NamespaceScope scope(outer);
    std::vector<NamespaceAttribute> attributes;
    std::vector<pugi::xml_attribute> handles;
    std::vector<bool> declared; // for each open element, whether it declares
    pugi::xml_node node = top.first_child();
    while (node) {
        if (node.type() == pugi::node_element) {
            attributes.clear();
            handles.clear();
            for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
                 attribute = attribute.next_attribute()) {
                attributes.push_back({attribute.name(), attribute.value()});
                handles.push_back(attribute);
            }
            if (!defaults.empty())
                AppendDefaults(defaults, node.name(), attributes);
            bool declares = false;
            if (auto problem = scope.Enter(node.name(), attributes, declares)) {
                // A default is not in the tree: its fault is shown at the element.
                const bool ofElement = problem->attribute >= handles.size();
                return NamespaceProblem{
                    node, ofElement ? pugi::xml_attribute() : handles[problem->attribute],
                    std::move(problem->reason)};
            }
            if (pugi::xml_node child = node.first_child()) {
                declared.push_back(declares);
                node = child;
                continue;
            }
            if (declares)
                scope.Leave();
        }
        // Out of node, and of each element whose last child it is: only elements and the
        // document hold children.
        while (!node.next_sibling()) {
            node = node.parent();
            if (node == top)
                return std::nullopt;
            if (declared.back())
                scope.Leave();
            declared.pop_back();
        }
        node = node.next_sibling();
    }
    return std::nullopt;
}

} // namespace treskel
