// SPDX-License-Identifier: MIT
#pragma once

// The rules of Namespaces in XML 1.0 that a name or a declaration obeys on its own, as text:
// what a qualified name is, which prefixes and namespaces are reserved, and what a declaration
// may bind. The edits of the document layer and the check of a load both keep them.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace treskel::xmlns {

// The namespace the prefix xml is bound to, everywhere.
inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
// The namespace the prefix xmlns is bound to, which no declaration may name.
inline constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// Prefixes bound around a text that is parsed on its own, as content meant for a place where
// they are declared: prefix and namespace.
using NamespaceBindings = std::vector<std::pair<std::string, std::string>>;

// Why no element name holds the prefix xmlns.
inline constexpr std::string_view kXmlnsPrefixReserved =
    "prefix xmlns is reserved for namespace declarations";

// Where the first colon of a name stands; npos without one. Names are short: a plain loop
// finds it sooner than a call to a search would.
inline std::size_t ColonOf(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':')
            return i;
    }
    return std::string_view::npos;
}

// Why a name's prefix may not stand where it does.
std::string PrefixNotDeclared(std::string_view prefix);

// The prefix of a name: what stands before its colon, empty without one.
std::string_view PrefixOf(std::string_view name);
// The local name: what follows the colon, the whole name without one.
std::string_view LocalNameOf(std::string_view name);

// Whether an attribute name is a namespace declaration, xmlns or xmlns:p; prefix gets what it
// declares (empty for the default namespace).
inline bool IsDeclaration(std::string_view name, std::string_view& prefix) {
    // Most names are told apart by their first byte, without a call to compare.
    if (name.empty() || name[0] != 'x' || !name.starts_with("xmlns") ||
        (name.size() > 5 && name[5] != ':'))
        return false;
    prefix = name.size() > 5 ? name.substr(6) : std::string_view();
    return true;
}

// Why an XML name is not a qualified name: a colon stands at most once, between a prefix and a
// local name, and the local name starts as a name does. Empty when it is one, as every name
// without a colon is. colon is where its first colon stands (ColonOf), when known.
std::string QualifiedNameProblem(std::string_view name);
std::string QualifiedNameProblem(std::string_view name, std::size_t colon);
// Whether a name whose first colon stands at colon is a qualified name, as QualifiedNameProblem
// tells; the usual one (ASCII after the colon) is told without a call.
bool IsQualifiedNameBeyondAscii(std::string_view name, std::size_t colon);
inline bool IsQualifiedName(std::string_view name, std::size_t colon) {
    if (colon == std::string_view::npos)
        return true;
    if (colon == 0 || colon + 1 == name.size() ||
        ColonOf(name.substr(colon + 1)) != std::string_view::npos)
        return false;
    // The prefix starts the name, so it starts as a name does; the local name must too.
    const auto first = static_cast<unsigned char>(name[colon + 1]);
    if ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_')
        return true;
    return first >= 0x80 && IsQualifiedNameBeyondAscii(name, colon);
}

// Why the declaration name (xmlns or xmlns:p) may not bind its prefix to value, as a sentence
// that starts "Cannot"; empty when it may. Refused: a name that is not a qualified name, any
// declaration of xmlns, xml bound elsewhere than kXmlNamespace, any other prefix or the default
// namespace bound to kXmlNamespace or kXmlnsNamespace, and a prefix bound to the empty
// namespace name (only the default namespace can be undeclared).
std::string DeclarationProblem(std::string_view name, std::string_view value);

} // namespace treskel::xmlns
