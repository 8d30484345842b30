// SPDX-License-Identifier: MIT
#pragma once

// Reads a file through the document layer by element and attribute names, the way the
// demonstration's Button3 does. Looking something up never creates it, and whatever the file
// lacks ends the reading with an error that names it by its path.

#include <treskel/XmlDom.h>

#include <string>

namespace treskel::demo {

// A node of the file, with the path it was reached by.
struct Located {
    XmlNode node;
    std::string path;
};

class DirectReader {
public:
    // Loads the file; a file that cannot be read or parsed is an error.
    explicit DirectReader(std::string fileName);

    // The document node, the start of every path.
    Located Root();
    // The first child element of that name.
    Located Element(const Located& parent, const std::string& name) const;
    // The text of the named child element; empty when the element has none.
    std::string ChildText(const Located& parent, const std::string& name) const;
    // The value of the named attribute, which may be empty.
    std::string AttributeText(const Located& element, const std::string& name) const;
    // A child element reached by position, with its path as the path language writes it (the
    // name, and [n] when n earlier children bear that name).
    static Located ChildAt(const Located& parent, const XmlNode& child);

private:
    [[noreturn]] void Missing(const std::string& what, const std::string& path) const;

    std::string FFileName;
    XmlDocument FDocument;
};

} // namespace treskel::demo
