// SPDX-License-Identifier: MIT
#pragma once

// Walking a parsed path from the document node: to its node, to every node it matches, or to
// the kind of node a forced walk would give. Every failure throws; the error policy of the
// public operations decides what callers see.

#include "path/PathSyntax.h"
#include <treskel/XmlDom.h>

#include <cstddef>

#include <string>
#include <vector>

namespace treskel {

enum class Walk {
    Find,   // reads; a blank segment finds nothing
    Force,  // as Find, for a write that may not create: finds the same node, or fails
    Create, // creates what is missing; a blank segment ends the walk where it stands
};

// The path parsed; InvalidPathError, naming the path, when it is malformed.
ParsedPath ParseChecked(const std::string& path);

// The node path names. Throws InvalidPathError for a malformed path, LookupError when a step
// finds nothing (and does not create), PathError when the document layer refuses what it would
// create; gives none, without an error, only for a blank segment under Walk::Find.
XmlNode Resolve(const XmlNode& documentNode, const std::string& path, Walk walk);
// As Resolve, along the first steps of parsed, the parse of path, only.
XmlNode Resolve(const XmlNode& documentNode, const std::string& path, const ParsedPath& parsed,
                std::size_t steps, Walk walk);

// Every node path matches, in document order, each once: a step without an index goes to
// every child of its name that passes its predicates, one with an index to that match only.
// Creates nothing; empty when nothing matches. Throws InvalidPathError for a malformed path.
std::vector<XmlNode> ResolveEvery(const XmlNode& documentNode, const std::string& path);

// What Resolve(path, Walk::Create) would give, found without creating anything: the kind of
// node, found or to be created (kNoNode for one that cannot be made), and the node itself or,
// when it would be created, the last node on its way that exists. Throws InvalidPathError for a
// malformed path.
struct ForcedTarget {
    int kind = kNoNode;
    XmlNode reached;
};
ForcedTarget ForcedTargetOf(const XmlNode& documentNode, const std::string& path);

} // namespace treskel
