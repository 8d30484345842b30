// SPDX-License-Identifier: MIT
// Loads one file and prints the process's peak resident memory as a multiple of the file size:
//   treskel_peak_memory treskel|pugixml FILE
// or loads it and prints the heap that undoable edits of the generated catalogue hold:
//   treskel_peak_memory undo FILE

#include <treskel/Treskel.h>

#include <pugixml.hpp>

#include <filesystem>
#include <functional>
#include <iostream>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double HeapKilobytes() {
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd) / 1e3; // large blocks are mapped apart
}

// Each edit is made as one step, then undone: what the step holds is the heap it added, and
// what stays after the undo is what the document keeps for a redo.
int MeasureUndoSteps(const std::string& file) {
    treskel::TTreskel treskel;
    treskel.LoadFromFileAtomically(file);
    std::vector<std::unique_ptr<treskel::XmlEditStep>> steps;
    auto measure = [&](const char* what, const std::function<void()>& edit) {
        const double before = HeapKilobytes();
        treskel.BeginEditStep();
        edit();
        steps.push_back(treskel.EndEditStep());
        const double made = HeapKilobytes() - before;
        treskel.Undo(*steps.back());
        std::cout << what << ": " << made << " kB with the edit made, " << HeapKilobytes() - before
                  << " kB once undone\n";
    };
    measure("set one value", [&] {
        treskel.SetValue("/Library/Shelf[10]/Book[3]/Title", treskel::Variant("A new title"));
    });
    measure("erase a shelf", [&] { treskel.EraseNode("/Library/Shelf[10]"); });
    measure("empty the document element", [&] { treskel.SetNodeEmpty("/Library"); });
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: treskel_peak_memory treskel|pugixml|undo FILE\n";
        return 2;
    }
    const std::string mode = argv[1];
    const std::string file = argv[2];
    if (mode == "undo")
        return MeasureUndoSteps(file);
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
