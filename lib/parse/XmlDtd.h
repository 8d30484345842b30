#pragma once

// The document type declaration, read where it stands before the parser builds the tree: the
// general entities its internal subset declares are recorded in the scan, with whether it
// refers to parameter entities.

#include "parse/XmlScan.h"

#include <cstddef>
#include <string_view>

namespace treskel::scan {

// At "<!DOCTYPE" in text: reads the document type declaration, records what it declares and
// where it stands in scan, and gives the offset past its ">". Throws Problem at the first fault.
std::size_t ReadDocumentType(std::string_view text, std::size_t at, MarkupScan& scan);

} // namespace treskel::scan
