// SPDX-License-Identifier: MIT
#include "DirectReader.h"

#include <utility>

namespace treskel::demo {

// Loads the document once, then each lookup returns a node with its path, which the next lookup
// extends, so a failure can name the full path.
DirectReader::DirectReader(std::string fileName) : FFileName(std::move(fileName)) {
    // Uses the member, as the parameter has been moved from.
    FDocument.LoadFromFile(FFileName);
}

Located DirectReader::Root() {
    // The empty path makes a first step read "/Family".
    return {FDocument.DocumentNode(), ""};
}

Located DirectReader::Element(const Located& parent, const std::string& name) const {
    Located child{parent.node.ChildNamed(name), parent.path + "/" + name};
    // A node of that name that is not an element also counts as missing.
    if (!child.node || child.node.Kind() != kElementNode)
        Missing("element", child.path);
    return child;
}

std::string DirectReader::ChildText(const Located& parent, const std::string& name) const {
    return Element(parent, name).node.Text();
}

std::string DirectReader::AttributeText(const Located& element, const std::string& name) const {
    XmlNode attribute = element.node.AttributeNamed(name);
    // Tests the node, not its text, so an empty attribute is still found.
    if (!attribute)
        Missing("attribute", element.path + "/@" + name);
    return attribute.Text();
}

Located DirectReader::ChildAt(const Located& parent, const XmlNode& child) {
    std::string path = parent.path + "/" + child.Name();
    // Under /Family/My the first Child stays "/Family/My/Child" and the second, with index 1,
    // becomes "/Family/My/Child[1]".
    if (std::size_t index = child.IndexAmongNamesakes(); index > 0)
        path += "[" + std::to_string(index) + "]";
    return {child, std::move(path)};
}

void DirectReader::Missing(const std::string& what, const std::string& path) const {
    throw Exception("The file \"" + FFileName + "\" has no " + what + " " + path + ".");
}

} // namespace treskel::demo
