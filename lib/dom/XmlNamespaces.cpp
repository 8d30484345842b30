// SPDX-License-Identifier: MIT
#include "dom/XmlNamespaces.h"

#include <treskel/Exception.h>

#include <algorithm>
#include <functional>
#include <map>

namespace treskel::xmlns {
namespace {

bool IsDeclared(pugi::xml_node element, std::string_view prefix) {
    return !NamespaceInScope(element, prefix).empty();
}

// Throws unless a colon in name stands once, between a prefix and a local name.
void RequireQualifiedName(std::string_view name, const std::string& subject) {
    if (std::string problem = QualifiedNameProblem(name); !problem.empty())
        throw Exception(subject + ": " + problem);
}

// Throws unless the declaration name may bind its prefix to value.
void RequireDeclaration(std::string_view name, std::string_view value) {
    if (std::string problem = DeclarationProblem(name, value); !problem.empty())
        throw Exception(problem);
}

// The next node after node in document order that is node's descendant or within top, or none;
// with descend false, node's own descendants are passed over.
pugi::xml_node NextWithin(pugi::xml_node top, pugi::xml_node node, bool descend = true) {
    if (descend && node.first_child())
        return node.first_child();
    while (node != top && !node.next_sibling())
        node = node.parent();
    return node == top ? pugi::xml_node() : node.next_sibling();
}

} // namespace

std::string DeclarationOf(std::string_view prefix) {
    return prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
}

std::string NamespaceInScope(pugi::xml_node element, std::string_view prefix) {
    if (prefix == "xml")
        return std::string(kXmlNamespace);
    const std::string name = DeclarationOf(prefix);
    for (pugi::xml_node node = element; node; node = node.parent()) {
        if (pugi::xml_attribute declaration = node.attribute(name.c_str()))
            return declaration.value();
    }
    return {};
}

NamespaceBindings DeclarationsInScope(pugi::xml_node element) {
    NamespaceBindings bindings;
    for (pugi::xml_node node = element; node; node = node.parent()) {
        for (pugi::xml_attribute attribute : node.attributes()) {
            std::string_view prefix;
            // The innermost declaration of a prefix counts; xml needs none.
            if (!IsDeclaration(attribute.name(), prefix) || prefix.empty() || prefix == "xml" ||
                !*attribute.value() ||
                std::any_of(bindings.begin(), bindings.end(),
                            [&](const auto& bound) { return bound.first == prefix; }))
                continue;
            bindings.emplace_back(prefix, attribute.value());
        }
    }
    return bindings;
}

void RequireElementName(pugi::xml_node parent, std::string_view name, bool declaring,
                        const std::string& given) {
    const std::string subject =
        given.empty() ? "Cannot add element \"" + std::string(name) + "\"" : given;
    RequireQualifiedName(name, subject);
    const std::string_view prefix = PrefixOf(name);
    if (prefix.empty())
        return;
    if (prefix == "xmlns")
        throw Exception(subject + ": " + std::string(kXmlnsPrefixReserved));
    if (!declaring && !IsDeclared(parent, prefix))
        throw Exception(subject + ": " + PrefixNotDeclared(prefix));
}

void RequireNewAttribute(pugi::xml_node element, std::string_view name, std::string_view value,
                         const std::string& given) {
    std::string_view declared;
    if (IsDeclaration(name, declared)) {
        RequireDeclaration(name, value);
        return;
    }
    const std::string subject =
        given.empty() ? "Cannot add attribute \"" + std::string(name) + "\"" : given;
    RequireQualifiedName(name, subject);
    const std::string_view prefix = PrefixOf(name);
    if (!prefix.empty() && !IsDeclared(element, prefix))
        throw Exception(subject + ": " + PrefixNotDeclared(prefix));
}

void RequireAttributeValue(std::string_view name, std::string_view value) {
    std::string_view declared;
    if (IsDeclaration(name, declared))
        RequireDeclaration(name, value);
}

void RequireRemovable(pugi::xml_node element, std::string_view name) {
    std::string_view prefix;
    if (!IsDeclaration(name, prefix) || prefix.empty() || prefix == "xml")
        return;
    const std::string declarationName(name);
    // Bound to the same namespace above, the names in its scope keep their namespace.
    const pugi::xml_attribute declaration = element.attribute(declarationName.c_str());
    if (declaration && NamespaceInScope(element.parent(), prefix) == declaration.value())
        return;
    auto require = [&](const char* user) {
        if (PrefixOf(user) == prefix)
            throw Exception("Cannot remove the declaration of prefix " + std::string(prefix) +
                            ": \"" + user + "\" still uses it");
    };
    // Below an element that declares the prefix again, the names use that declaration.
    for (pugi::xml_node node = element; node;) {
        const bool inScope = node.type() == pugi::node_element &&
                             (node == element || !node.attribute(declarationName.c_str()));
        if (inScope) {
            require(node.name());
            for (pugi::xml_attribute attribute : node.attributes())
                require(attribute.name());
        }
        node = NextWithin(element, node, inScope);
    }
}

void RequireCopyable(pugi::xml_node source, pugi::xml_node parent, bool withName,
                     const char* verb) {
    // How many elements of the copy the walk stands in declare each prefix, and what is known
    // of the prefixes at parent.
    std::map<std::string, int, std::less<>> declared;
    std::map<std::string, bool, std::less<>> declaredAtParent;
    auto declare = [&](pugi::xml_node element, int delta) {
        for (pugi::xml_attribute attribute : element.attributes()) {
            std::string_view prefix;
            if (IsDeclaration(attribute.name(), prefix) && !prefix.empty() && *attribute.value())
                declared[std::string(prefix)] += delta;
        }
    };
    auto require = [&](const char* user) {
        const std::string_view prefix = PrefixOf(user);
        if (prefix.empty() || prefix == "xml" || prefix == "xmlns")
            return;
        if (auto found = declared.find(prefix); found != declared.end() && found->second > 0)
            return;
        auto known = declaredAtParent.find(prefix);
        if (known == declaredAtParent.end())
            known = declaredAtParent.emplace(std::string(prefix), IsDeclared(parent, prefix)).first;
        if (known->second)
            return;
        // The name that uses the prefix, when it is not the copied element's own.
        const std::string usedBy = user == std::string_view(source.name())
                                       ? ""
                                       : " (\"" + std::string(user) + "\" uses it)";
        throw Exception("Cannot " + std::string(verb) + " \"" + std::string(source.name()) +
                        "\": " + PrefixNotDeclared(prefix) + usedBy);
    };
    if (source.type() != pugi::node_element)
        return;
    pugi::xml_node node = source;
    for (;;) {
        if (node.type() == pugi::node_element) {
            declare(node, 1);
            if (withName || node != source)
                require(node.name());
            for (pugi::xml_attribute attribute : node.attributes())
                require(attribute.name());
        }
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        // Out of node, and of each ancestor whose last child it leaves.
        for (;;) {
            if (node.type() == pugi::node_element)
                declare(node, -1);
            if (node == source)
                return;
            if (pugi::xml_node next = node.next_sibling()) {
                node = next;
                break;
            }
            node = node.parent();
        }
    }
}

} // namespace treskel::xmlns
