// SPDX-License-Identifier: MIT
#pragma once

// Writes a document that was loaded from text back as text: what no edit touched exactly as it
// was read, and what edits changed or added in the layout around it (the indentation of its
// siblings, the file's line ends and indent unit, the quotes and separators of the attributes
// beside it).

#include "lossless/XmlSource.h"
#include "lossless/XmlWriter.h"

#include <pugixml.hpp>

namespace treskel {

// The whole document, whose children end before end (none: at the last). A document no edit
// changed is its source, byte for byte.
void WriteSourceDocument(const XmlSource& source, pugi::xml_node document, XmlOutput& out,
                         pugi::xml_node end = {});

// One node, as a save writes it; an attribute as it stands in its start tag (name, "=" and the
// quoted value).
void WriteSourceNode(const XmlSource& source, pugi::xml_node node, XmlOutput& out,
                     pugi::xml_node end = {});
void WriteSourceAttribute(const XmlSource& source, pugi::xml_attribute attribute,
                          pugi::xml_node owner, XmlOutput& out);

} // namespace treskel
