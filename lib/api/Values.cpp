// SPDX-License-Identifier: MIT
// Reading and writing values by path, and the questions asked about a path.

#include "api/Policy.h"
#include "path/Lookup.h"
#include "path/NodeValue.h"
#include <treskel/Treskel.h>

namespace treskel {

bool TTreskel::NodeHasValue(const XmlNode& node) const {
    return HasValue(node);
}

bool TTreskel::NodeExists(const std::string& path) {
    return guard::Quiet(false, [&] { return static_cast<bool>(Locate(ExpandPath(path), false)); });
}

bool TTreskel::IsValueNode(const std::string& path) {
    return guard::Switched(FRaiseErrors, false,
                           [&] { return HasValue(Locate(ExpandPath(path), false)); });
}

bool TTreskel::HasSubNodes(const std::string& path) {
    return guard::Quiet(false,
                        [&] { return HasStructuralChildren(Locate(ExpandPath(path), false)); });
}

bool TTreskel::HasAttributes(const std::string& path) {
    return guard::Switched(FRaiseErrors, false, [&] {
        return static_cast<bool>(Locate(ExpandPath(path), false).FirstAttribute());
    });
}

Variant TTreskel::GetValue(const std::string& path) {
    return guard::Switched(FRaiseErrors, Variant(std::string()),
                           [&] { return ValueOf(Locate(ExpandPath(path), false)); });
}

void TTreskel::SetValue(const std::string& path, const Variant& value) {
    guard::Switched(FRaiseErrors, [&] {
        RetireNodeLists();
        WriteValue(ExpandPath(path), value);
    });
}

void TTreskel::WriteValue(const std::string& expanded, const Variant& value) {
    const ParsedPath parsed = ParseChecked(expanded);
    const Walk walk = FCreateMissing ? Walk::Create : Walk::Force;
    const XmlNode documentNode = FDocument->DocumentNode();
    const std::size_t steps = parsed.steps.size();
    if (parsed.blankEnd || steps == 0 || parsed.steps.back().kind != PathStep::Kind::Attribute) {
        Resolve(documentNode, expanded, parsed, steps, walk).SetValue(value);
        return;
    }
    // An attribute is written through its owner, so that a Null value removes it without
    // creating it first (and leaves a declared default the owner does not write, which reads
    // on, as a missing attribute is left); a value makes either written.
    XmlNode owner = Resolve(documentNode, expanded, parsed, steps - 1, walk);
    const std::string name(parsed.steps.back().name);
    if (walk != Walk::Create && !owner.AttributeOrDefault(name))
        throw LookupError(expanded, "Node 不存在.");
    owner.SetAttribute(name, value);
}

std::string TTreskel::GetValueStr(const std::string& path) {
    return GetValue(path).ToString();
}

void TTreskel::SetValueStr(const std::string& path, const std::string& value) {
    SetValue(path, Variant(value));
}

std::string TTreskel::GetNodeXML(const std::string& path) {
    return guard::Quiet(std::string(), [&] {
        const XmlNode node = Locate(ExpandPath(path), false);
        return node ? node.Xml() : std::string();
    });
}

} // namespace treskel
