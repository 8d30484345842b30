// SPDX-License-Identifier: MIT
// The public lookups: a path's node, found or forced, and every node a path matches.

#include "api/Policy.h"
#include "path/Lookup.h"
#include <treskel/Treskel.h>

namespace treskel {

XmlNode FindNthChild(const XmlNode& parent, const std::string& name, int index) {
    return parent.NthChildNamed(name, index);
}

// Expects a path that is already expanded and has no guard, so errors pass to the caller's.
// FCreateMissing counts only when force is set: a plain find never creates nodes.
XmlNode TTreskel::Locate(const std::string& expanded, bool force) {
    const Walk walk = !force ? Walk::Find : FCreateMissing ? Walk::Create : Walk::Force;
    return Resolve(FDocument->DocumentNode(), expanded, walk);
}

XmlNode TTreskel::FindNode(const std::string& path) {
    return guard::Switched(FRaiseErrors, XmlNode(), [&] { return Locate(path, false); });
}

XmlNode TTreskel::ForceNode(const std::string& path) {
    return guard::Switched(FRaiseErrors, XmlNode(), [&] { return Locate(path, true); });
}

// Unlike FindNode and ForceNode, which use the path as given, this expands it first.
XmlNode TTreskel::GetNode(const std::string& path) {
    return guard::Switched(FRaiseErrors, XmlNode(), [&] { return Locate(ExpandPath(path), true); });
}

std::vector<XmlNode> TTreskel::SelectNodes(const std::string& path) {
    // Expansion happens inside the guard, so its errors also follow FRaiseErrors and give an empty
    // vector when dropped.
    return guard::Switched(FRaiseErrors, std::vector<XmlNode>(), [&] {
        return ResolveEvery(FDocument->DocumentNode(), ExpandPath(path));
    });
}

} // namespace treskel
