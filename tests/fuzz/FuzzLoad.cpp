// Arbitrary text as a document: it loads or is refused with the library's own error, and what
// loads survives a save and a reload.

#include "FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    treskel::XmlDocument document;
    try {
        document.LoadFromXML(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const treskel::Exception&) {
        return 0;
    }
    treskel::fuzz::RequireRoundTrip(document);
    return 0;
}
