// SPDX-License-Identifier: MIT
// Arbitrary text as a document: it loads or is refused with the library's own error; what
// loads saves back byte for byte, and survives a reload as the same tree; the quick and the
// exact parse agree.

#include "FuzzSupport.h"
#include "dom/XmlDomImpl.h"
#include "lossless/XmlWriter.h"

#include <cstdint>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using treskel::fuzz::Require;
    const std::string text(reinterpret_cast<const char*>(data), size);
    treskel::XmlDocument document;
    try {
        document.LoadFromXML(text);
    } catch (const treskel::Exception&) {
        return 0;
    }
    Require(document.SaveToXML() == text, "what loads saves back byte for byte",
            document.SaveToXML());
    for (const treskel::XmlNode& node : treskel::test::AllNodes(document)) {
        std::set<std::string> names;
        for (treskel::XmlNode a = node.FirstAttribute(); a; a = a.NextAttribute())
            Require(names.insert(a.Name()).second, "no element that loads names an attribute twice",
                    a.Name());
    }
    treskel::fuzz::RequireRoundTrip(document);

    // The exact parse gives the same tree as the quick one that loading tries first.
    pugi::xml_document quick;
    treskel::ParsedText quickText;
    treskel::ParseXml(quick, quickText, text, "input");
    pugi::xml_document exact;
    treskel::ParsedText exactText;
    treskel::ParseXml(exact, exactText, text, "input", /*exact=*/true);
    const std::string quickTree = treskel::WriteXmlText(quick, {});
    const std::string exactTree = treskel::WriteXmlText(exact, {});
    Require(exactTree == quickTree, "the quick and the exact parse agree",
            quickTree + "\n--- exactly\n" + exactTree);
    return 0;
}
