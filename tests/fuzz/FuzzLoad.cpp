// Arbitrary text as a document: it loads or is refused with the library's own error, the
// quick and the exact parse agree, a parse in place (as files are loaded) agrees with both, and
// what loads survives a save and a reload.

#include "FuzzSupport.h"
#include "XmlDomImpl.h"
#include "XmlWriter.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using treskel::InPlaceParse;
    using treskel::fuzz::Require;
    // A copy of exactly the input and its zero byte, so that the sanitizer sees any read past.
    auto buffer = std::make_unique<char[]>(size + 1);
    std::memcpy(buffer.get(), data, size);
    buffer[size] = '\0';
    pugi::xml_document inPlace; // points into buffer: destroyed first
    InPlaceParse how = InPlaceParse::kSpoilt;
    bool refusedInPlace = false;
    try {
        how = treskel::ParseXmlInPlace(inPlace, {buffer.get(), size + 1}, "input");
    } catch (const treskel::Exception&) {
        refusedInPlace = true;
    }

    treskel::XmlDocument document;
    try {
        document.LoadFromXML(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const treskel::Exception&) {
        Require(refusedInPlace || how == InPlaceParse::kSpoilt,
                "a text that does not load is not taken in place");
        return 0;
    }
    Require(!refusedInPlace, "a text that loads is not refused in place");
    for (const treskel::XmlNode& node : treskel::test::AllNodes(document)) {
        std::set<std::string> names;
        for (treskel::XmlNode a = node.FirstAttribute(); a; a = a.NextAttribute())
            Require(names.insert(a.Name()).second, "no element that loads names an attribute twice",
                    a.Name());
    }
    treskel::fuzz::RequireRoundTrip(document);

    // The exact parse gives the same tree as the quick one that LoadFromXML tried first.
    pugi::xml_document exact;
    treskel::ParseXml(exact, std::string_view(reinterpret_cast<const char*>(data), size), "input",
                      true);
    const std::string quick = document.SaveToXML();
    const std::string exactText = treskel::WriteXmlText(exact, {});
    Require(exactText == quick, "the quick and the exact parse agree",
            quick + "\n--- exactly\n" + exactText);
    if (how != InPlaceParse::kSpoilt) {
        const std::string inPlaceText = treskel::WriteXmlText(inPlace, {});
        Require(inPlaceText == quick, "a parse in place agrees",
                quick + "\n--- in place\n" + inPlaceText);
    }
    return 0;
}
