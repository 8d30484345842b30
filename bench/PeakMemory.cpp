// Loads one file and prints the process's peak resident memory as a multiple of the file size:
//   treskel_peak_memory treskel|pugixml FILE

#include "Treskel.h"

#include <pugixml.hpp>

#include <filesystem>
#include <iostream>
#include <string>
#include <sys/resource.h>

namespace {

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: treskel_peak_memory treskel|pugixml FILE\n";
        return 2;
    }
    const std::string mode = argv[1];
    const std::string file = argv[2];
    const long before = PeakKilobytes();
    treskel::TTreskel treskel;
    pugi::xml_document document;
    if (mode == "treskel")
        treskel.LoadFromFileAtomically(file);
    else
        document.load_file(file.c_str(),
                           pugi::parse_full | pugi::parse_ws_pcdata | pugi::parse_fragment);
    const auto grown = static_cast<double>(PeakKilobytes() - before) * 1024.0;
    std::cout << grown / static_cast<double>(std::filesystem::file_size(file)) << "\n";
    return 0;
}
