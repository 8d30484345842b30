// SPDX-License-Identifier: MIT
// Loading and saving real and generated files through TTreskel and through plain pugixml with
// the same parse options, side by side in one run.

#include "EditTarget.h"
#include "LargeDocument.h"
#include <treskel/Treskel.h>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <iostream>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

namespace fs = std::filesystem;

// What the document layer asks of pugixml: every kind of node, white space kept for the layer
// to sort out.
constexpr unsigned kParseOptions = pugi::parse_full | pugi::parse_ws_pcdata | pugi::parse_fragment;

std::vector<fs::path> LargestFilesUnder(const fs::path& root, std::size_t count) {
    std::vector<std::pair<std::uintmax_t, fs::path>> files;
    std::error_code error;
    for (fs::recursive_directory_iterator
             it(root, fs::directory_options::skip_permission_denied, error),
         end;
         it != end; it.increment(error)) {
        if (!error && it->is_regular_file(error) && it->path().extension() == ".xml")
            files.emplace_back(it->file_size(error), it->path());
    }
    std::sort(files.rbegin(), files.rend());
    std::vector<fs::path> largest;
    for (std::size_t i = 0; i < files.size() && largest.size() < count; ++i) {
        pugi::xml_document probe; // only files both sides can load
        if (probe.load_file(files[i].second.c_str(), kParseOptions)) {
            treskel::TTreskel treskel;
            treskel.SetRaiseErrors(true);
            try {
                treskel.LoadFromFile(files[i].second.string());
                largest.push_back(files[i].second);
            } catch (const treskel::Exception& problem) {
                std::cerr << "skipped " << files[i].second << ": " << problem.what() << "\n";
            }
        }
    }
    return largest;
}

void LoadTreskel(benchmark::State& state, const std::string& file) {
    for (auto _ : state) {
        treskel::TTreskel treskel;
        treskel.LoadFromFileAtomically(file);
        benchmark::DoNotOptimize(treskel.Document().DocumentElement());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
}

void LoadPugixml(benchmark::State& state, const std::string& file) {
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_file(file.c_str(), kParseOptions));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(file)));
}

void SaveTreskel(benchmark::State& state, const std::string& file, const std::string& out) {
    treskel::TTreskel treskel;
    treskel.LoadFromFileAtomically(file);
    for (auto _ : state)
        treskel.SaveToFile(out);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(out)));
}

// A save after one value changed: the attribute of the last element that has one, so that the
// element and its ancestors are written piece by piece and the rest is copied.
void SaveTreskelEdited(benchmark::State& state, const std::string& file, const std::string& out) {
    treskel::TTreskel treskel;
    treskel.LoadFromFileAtomically(file);
    treskel::XmlNode edited = treskel::bench::LastElementWithAttribute(treskel.Document());
    edited.SetAttribute(edited.FirstAttribute().Name(), "edited by the benchmark");
    for (auto _ : state)
        treskel.SaveToFile(out);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(out)));
}

void SavePugixml(benchmark::State& state, const std::string& file, const std::string& out) {
    pugi::xml_document document;
    document.load_file(file.c_str(), kParseOptions);
    for (auto _ : state)
        document.save_file(out.c_str(), "\t", pugi::format_indent);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(out)));
}

} // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Freed memory stays with the process (up to blocks of 32 MB, the most glibc allows), so
    // that each repetition measures the work and not the page faults of memory the allocator
    // gave back to the system in between: how much it gives back depends on the order of the
    // runs, and the faults alone can cost more than the parse of a file of a few megabytes.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
#endif
    benchmark::Initialize(&argc, argv);
    const fs::path work = fs::temp_directory_path() / "treskel-load-save-benchmark";
    fs::create_directories(work);
    std::vector<fs::path> files = LargestFilesUnder("/usr/share", 3);
    const fs::path generated = work / "catalogue-100MB.xml";
    if (!fs::exists(generated))
        treskel::bench::WriteCatalogue(generated.string(), 2950);
    files.push_back(generated);

    for (const fs::path& file : files) {
        const std::string name =
            file.filename().string() + " (" + std::to_string(fs::file_size(file) >> 10) + " KB)";
        const std::string out = (work / "saved.xml").string();
        benchmark::RegisterBenchmark(("load/treskel/" + name).c_str(), LoadTreskel, file.string())
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("load/pugixml/" + name).c_str(), LoadPugixml, file.string())
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("save/treskel/" + name).c_str(), SaveTreskel, file.string(),
                                     out)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("save/treskel-one-edit/" + name).c_str(), SaveTreskelEdited,
                                     file.string(), out)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("save/pugixml/" + name).c_str(), SavePugixml, file.string(),
                                     out)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(work);
    return 0;
}
