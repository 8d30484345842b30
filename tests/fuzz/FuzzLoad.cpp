// Arbitrary text as a document: it loads or is refused with the library's own error, the quick
// and the exact parse agree, and what loads survives a save and a reload.

#include "FuzzSupport.h"
#include "XmlDomImpl.h"
#include "XmlWriter.h"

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
    for (const treskel::XmlNode& node : treskel::test::AllNodes(document)) {
        std::set<std::string> names;
        for (treskel::XmlNode a = node.FirstAttribute(); a; a = a.NextAttribute())
            Require(names.insert(a.Name()).second, "no element that loads names an attribute twice",
                    a.Name());
    }
    treskel::fuzz::RequireRoundTrip(document);

    // The exact parse gives the same tree as the quick one that LoadFromXML tried first.
    pugi::xml_document exact;
    treskel::ParsedText parsed;
    treskel::ParseXml(exact, parsed, text, "input", /*exact=*/true);
    const std::string quick = document.SaveToXML();
    const std::string exactText = treskel::WriteXmlText(exact, {});
    Require(exactText == quick, "the quick and the exact parse agree",
            quick + "\n--- exactly\n" + exactText);
    return 0;
}
