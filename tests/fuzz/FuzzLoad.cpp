// Arbitrary text as a document: it loads or is refused with the library's own error, the
// quick and the exact parse agree, and what loads survives a save and a reload.

#include "FuzzSupport.h"
#include "XmlDomImpl.h"
#include "XmlWriter.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    treskel::XmlDocument document;
    try {
        document.LoadFromXML(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const treskel::Exception&) {
        return 0;
    }
    treskel::fuzz::RequireRoundTrip(document);

    // The exact parse gives the same tree as the quick one that LoadFromXML tried first.
    pugi::xml_document exact;
    treskel::ParseXml(exact, std::string_view(reinterpret_cast<const char*>(data), size), "input",
                      true);
    const std::string quick = document.SaveToXML();
    const std::string exactText = treskel::WriteXmlText(exact, {});
    treskel::fuzz::Require(exactText == quick, "the quick and the exact parse agree",
                           quick + "\n--- exactly\n" + exactText);
    return 0;
}
