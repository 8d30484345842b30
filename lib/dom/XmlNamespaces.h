// SPDX-License-Identifier: MIT
#pragma once

// Namespaces in XML 1.0 as the edits of the document layer keep them: a prefix in an element or
// attribute name is declared where the name stands, and declarations bind prefixes only as the
// recommendation allows. Declarations are plain attributes (xmlns, xmlns:p) to everything else.
// Each check looks no further than a name without a colon needs: such names cost nothing.

#include "text/XmlNamespaceRules.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace treskel::xmlns {

// The attribute that declares prefix: xmlns:prefix, or xmlns for the default namespace ("").
std::string DeclarationOf(std::string_view prefix);

// The namespace bound to prefix ("" for the default namespace) at element, or empty: the
// nearest declaration on element or an ancestor decides; the prefix xml is always bound.
std::string NamespaceInScope(pugi::xml_node element, std::string_view prefix);

// The prefixes declared at element, on it or an ancestor, with the namespaces they are bound to
// there.
NamespaceBindings DeclarationsInScope(pugi::xml_node element);

// Throws unless an element named name may be added under parent: a prefix in it must be
// declared on parent or an ancestor, unless declaring (the prefix's declaration that will be
// added to the new element) binds it. subject starts the message ("Cannot add element "x"" when
// empty).
void RequireElementName(pugi::xml_node parent, std::string_view name, bool declaring = false,
                        const std::string& subject = {});
// Throws unless element may get an attribute name with that value: a prefix in the name must be
// declared on element or an ancestor, and a declaration must be one the recommendation allows.
// subject starts the message, as above ("Cannot add attribute "x"").
void RequireNewAttribute(pugi::xml_node element, std::string_view name, std::string_view value,
                         const std::string& subject = {});
// Throws unless an attribute name may take that value: a declaration must stay one the
// recommendation allows; other attributes take any value.
void RequireAttributeValue(std::string_view name, std::string_view value);
// Throws unless element's attribute name may go: a declaration of a prefix that a name in its
// scope still uses stays, unless an ancestor binds the prefix to the same namespace.
void RequireRemovable(pugi::xml_node element, std::string_view name);
// Throws unless a copy of source may go under parent: each prefix the copy uses must be
// declared inside the copy or in scope at parent. Without withName, source's own name is not
// copied (its attributes and content go onto an element of another name), and is not checked.
// verb names the edit in the message: "copy", or "move" for source itself going under parent.
void RequireCopyable(pugi::xml_node source, pugi::xml_node parent, bool withName = true,
                     const char* verb = "copy");

} // namespace treskel::xmlns
