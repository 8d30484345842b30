// SPDX-License-Identifier: MIT
#pragma once

// The document type declaration, read where it stands before the parser builds the tree. Each
// declaration of its internal subset is checked against the grammar XML gives for markup
// declarations (element types, attribute lists, entities, notations), with what may stand
// between them (white space, comments, processing instructions, references to parameter
// entities, an internal one's replacement text read in its place as declarations), and what a
// later reading needs is recorded in the scan: the general entities, whether parameter entities
// are referred to, the default values of attributes.

#include "parse/XmlScan.h"

#include <cstddef>
#include <string_view>

namespace treskel::scan {

// At "<!DOCTYPE" in text: reads the document type declaration, records what it declares and
// where it stands in scan, and gives the offset past its ">". When scan says the document is
// standalone, every entity it refers to must be declared where it is seen. Throws Problem at
// the first fault.
std::size_t ReadDocumentType(std::string_view text, std::size_t at, MarkupScan& scan);

} // namespace treskel::scan
