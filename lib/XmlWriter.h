#pragma once

// Writes a tree as XML text. Elements that hold only elements and other markup are indented;
// an element with text or CDATA among its children (a text element or mixed content), or under
// xml:space="preserve", is written exactly as it stands, so that a save and a reload give back
// the same tree.

#include <pugixml.hpp>

#include <string>

namespace treskel {

struct XmlWriteOptions {
    bool indent = true;
    std::string indentText = "\t";
    // Levels nested deeper than this are written without indentation, which would otherwise
    // grow with the square of the depth.
    int maxIndentedDepth = 1000;
};

// Appends top (a document node writes all of its children, each on a line of its own) to out.
// A node other than the document is written without a line break after it.
void WriteXml(pugi::xml_node top, const XmlWriteOptions& options, std::string& out);

} // namespace treskel
