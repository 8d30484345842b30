// SPDX-License-Identifier: MIT
#include "text/XmlNamespaceRules.h"

#include "text/UriReference.h"
#include "text/XmlChars.h"

#include <optional>
#include <utility>

namespace treskel::xmlns {
namespace {

// Judges XML names and namespace declarations and answers with text, where an empty string means
// no objection. DeclarationProblem is the widest check: it tries the name first, through
// QualifiedNameProblem, then the value, and returns the first problem it meets. The name checks
// settle ASCII cases inline in the header and call IsQualifiedNameBeyondAscii only for a byte of
// 0x80 or more after the colon. No state is kept between calls.
std::string Bound(std::string_view prefix) {
    return prefix.empty() ? "the default namespace" : "prefix " + std::string(prefix);
}

} // namespace

std::string PrefixNotDeclared(std::string_view prefix) {
    return "prefix " + std::string(prefix) + " is not declared";
}

std::string_view PrefixOf(std::string_view name) {
    const std::size_t colon = ColonOf(name);
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

std::string_view LocalNameOf(std::string_view name) {
    const std::size_t colon = ColonOf(name);
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string QualifiedNameProblem(std::string_view name) {
    return QualifiedNameProblem(name, ColonOf(name));
}

std::string QualifiedNameProblem(std::string_view name, std::size_t colon) {
    if (IsQualifiedName(name, colon))
        return {};
    // A name without a colon has passed above, so colon + 1 cannot wrap here. The shape tests are
    // repeated to choose the message: "a:b:c" ends here, "a:1b" goes on to name "1b".
    if (colon == 0 || colon + 1 == name.size() ||
        ColonOf(name.substr(colon + 1)) != std::string_view::npos)
        return "a colon in a name stands once, between a prefix and a local name";
    return "the local name \"" + std::string(name.substr(colon + 1)) +
           "\" does not start as a name must";
}

// The caller has ruled out npos and a colon at the end, so a byte stands at colon + 1. Bytes that
// do not decode make the name unqualified.
bool IsQualifiedNameBeyondAscii(std::string_view name, std::size_t colon) {
    std::size_t at = colon + 1;
    const std::optional<char32_t> c = xmlchars::DecodeUtf8(name, at);
    return c && xmlchars::IsNameStartChar(*c);
}

std::string DeclarationProblem(std::string_view name, std::string_view value) {
    std::string_view prefix;
    // The result is not looked at: name must be a declaration already. Any other name would leave
    // prefix empty and be judged as the default namespace.
    IsDeclaration(name, prefix);
    if (name == "xmlns:")
        return "Cannot declare \"xmlns:\": a prefixed declaration names its prefix after the colon";
    if (std::string problem = QualifiedNameProblem(name); !problem.empty())
        return "Cannot declare \"" + std::string(name) + "\": " + problem;
    if (prefix == "xmlns")
        return "Cannot declare prefix xmlns: it is bound by definition and never declared";
    // xml is settled before the loop, which would refuse it its own namespace.
    if (prefix == "xml") {
        if (value != kXmlNamespace)
            return "Cannot bind prefix xml to \"" + std::string(value) + "\": it is bound to " +
                   std::string(kXmlNamespace) + " only";
        return {};
    }
    for (const auto& [reserved, owner] :
         {std::pair{kXmlNamespace, "xml"}, std::pair{kXmlnsNamespace, "xmlns"}}) {
        if (value == reserved)
            return "Cannot bind " + Bound(prefix) + " to " + std::string(reserved) +
                   ": that namespace belongs to prefix " + owner;
    }
    if (!prefix.empty() && value.empty())
        return "Cannot declare prefix " + std::string(prefix) +
               " with an empty namespace name: only the default namespace can be undeclared";
    if (!IsUriReference(value))
        return "Cannot bind " + Bound(prefix) + " to \"" + std::string(value) +
               "\": a namespace name is a URI reference, without white space, characters beyond "
               "ASCII (write them as %XX) or a \"%\" not followed by two hexadecimal digits";
    return {};
}

} // namespace treskel::xmlns
