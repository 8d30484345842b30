// SPDX-License-Identifier: MIT
// The path of a node: the inverse of lookup.

#include <treskel/Treskel.h>

#include <algorithm>
#include <vector>

namespace treskel {

std::string IndexedSegment(const std::string& name, std::size_t index) {
    if (index == 0)
        return name;
    std::string segment;
    segment.reserve(name.size() + 12);
    segment.append(name).append(1, '[').append(std::to_string(index)).append(1, ']');
    return segment;
}

namespace {

// The node's name, with [k] when k earlier siblings bear the same name.
std::string SegmentOf(const XmlNode& node) {
    return IndexedSegment(node.Name(), node.IndexAmongNamesakes());
}

} // namespace

std::string TTreskel::AbsolutePath(const XmlNode& node) const {
    if (!node)
        return {};
    std::string path = "/";
    if (node.Kind() != kDocumentNode) {
        std::vector<std::string> segments;
        XmlNode current = node;
        if (node.Kind() == kAttributeNode) {
            segments.push_back(std::string(1, '@').append(node.Name()));
            current = node.OwnerElement();
        }
        for (XmlNode parent = current.Parent(); parent; parent = current.Parent()) {
            segments.push_back(SegmentOf(current));
            current = parent;
        }
        // An attribute is written only when its owner belongs to this document.
        if (node.Kind() == kAttributeNode && current != FDocument->DocumentNode())
            return {};
        std::reverse(segments.begin(), segments.end());
        for (std::size_t i = 0; i < segments.size(); ++i)
            path += (i == 0 ? "" : "/") + segments[i];
    }
    return path;
}

std::string TTreskel::GetNodePath(const XmlNode& node) const {
    std::string path = AbsolutePath(node);
    if (path.empty() || FCurrentPath.empty())
        return path;
    if (path == FCurrentPath)
        return {};
    if (path.size() > FCurrentPath.size() &&
        path.compare(0, FCurrentPath.size(), FCurrentPath) == 0 && path[FCurrentPath.size()] == '/')
        return path.substr(FCurrentPath.size() + 1);
    return path;
}

} // namespace treskel
