#pragma once

// What the document layer keeps behind XmlDocument; shared by its source files only.

#include "XmlChildIndex.h"
#include "XmlDom.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace treskel {

struct XmlDocument::Impl {
    pugi::xml_document tree;
    XmlChildIndex childIndex;
};

// Parses text into target under the document layer's rules (what is kept, what is refused).
// origin names the source in error messages. target is only changed when parsing succeeds.
void ParseXml(pugi::xml_document& target, std::string_view text, pugi::xml_encoding encoding,
              const std::string& origin);

} // namespace treskel
