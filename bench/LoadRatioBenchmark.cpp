// SPDX-License-Identifier: MIT
// Loads and saves of whole files through TTreskel and through plain pugixml, given as ratios
// (Treskel over pugixml: above 1, Treskel costs more) in one run:
//
//   treskel_load_ratio [--rounds N] [--no-large] [--one-core] [--fork-only | --in-process-only]
//                      [FILE...]
//
// The files: the shared MIME database, the ISO 639-3 language codes and the Vulkan registry
// when the machine has them, a generated catalogue of about 100 MB (not with --no-large) and
// any FILE given. Each file is read once first, so that every load finds it in the page cache.
//
// Each sample is a process of its own: the parent forks, the child loads the file once, then
// saves it, sends what it measured through a pipe and leaves with _exit, so nothing is freed
// inside the measure and no load reuses memory an earlier one faulted in: what a command-line
// tool pays. A round takes, for every file, one sample of Treskel, one of Treskel with an edit
// before the save and one of pugixml, in reverse order every other round; the tables give the
// medians over the rounds (the loads: those of the samples without an edit).
//
// Around the load the child reads the process's CPU time (every thread), the monotonic clock
// and getrusage: the minor page faults, the CPU time outside the kernel (the second table: a
// fresh process pays for its page faults in the kernel; the kernel splits its CPU time by timer
// ticks, so the split is coarse for loads of a few tens of milliseconds) and the peak resident
// memory. Peak memory is the growth of ru_maxrss over its value right before the load, as
// treskel_peak_memory measures it: the heap statistics of malloc give only the heap in use now,
// not its peak, and leave out what is mapped apart from malloc. A forked child's maxrss starts
// at what it shares with the parent, which holds no document. With --one-core the child is
// pinned to one CPU before it measures, so that its wall time is the time on one core.
//
// Treskel loads as the command line does (LoadFromFileAtomically); pugixml loads with
// parse_full | parse_ws_pcdata, every node and all white space kept. After the load the child
// times one save into a new file of the run's temporary folder: SaveToFile of the document as
// loaded, or after one SetValue on an attribute near its end, as `treskel set` saves; pugixml's
// save_file with its default format, tab indents, as treskel_load_save_benchmarks saves. SaveToFile
// replaces the file atomically and flushes it to disk, save_file does neither, so saves are
// compared on CPU time only.
//
// A last table measures the loads again inside this one process, as a long-running program
// loads: one load that is not timed of each side and file first, then for every file the same
// number of rounds, each with one load of Treskel and one of pugixml, pugixml first every other
// round. Each load goes into a new document that is destroyed right after, so the allocator can
// hand the next load memory that is already faulted in. By default malloc would not always: it
// maps large blocks apart and gives a large free block at the top of the heap back to the
// kernel, and which blocks count as large moves with what was freed before, so one side's frees
// would decide the other's page faults. This table therefore takes blocks of up to 32 MB from
// the heap and never trims it; what a side maps itself (Treskel's texts of 2 MB and more) it
// still faults in on every load.
// The table gives the medians of the CPU time (every thread) and of the wall time, their ratios,
// and the minor page faults, which show how much memory a load had to fault in. With --one-core
// this process is pinned to one CPU for these loads. --fork-only leaves this table out,
// --in-process-only gives only this one.

#include "EditTarget.h"
#include "LargeDocument.h"
#include <treskel/Treskel.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr unsigned kPugixmlParse = pugi::parse_full | pugi::parse_ws_pcdata;
constexpr int kCatalogueShelves = 2950; // about 100 MB

const char* const kSystemFiles[] = {
    "/usr/share/mime/packages/freedesktop.org.xml",
    "/usr/share/xml/iso-codes/iso_639_3.xml",
    "/usr/share/vulkan/registry/vk.xml",
};

// Treskel loads and saves; Treskel loads, makes one edit and saves; pugixml loads and saves.
enum class Side { Treskel, TreskelEdited, Pugixml };
constexpr Side kSides[] = {Side::Treskel, Side::TreskelEdited, Side::Pugixml};

const char* NameOf(Side side) {
    return side == Side::Pugixml   ? "pugixml"
           : side == Side::Treskel ? "Treskel"
                                   : "Treskel, one edit";
}

// Where a side saves; the parent removes it before each sample, so that every save writes a
// new file.
fs::path OutputOf(Side side, const fs::path& work) {
    return work / (side == Side::Pugixml   ? "saved-pugixml.xml"
                   : side == Side::Treskel ? "saved-treskel.xml"
                                           : "saved-treskel-edited.xml");
}

// What a child sends back. A save not made (no element to edit) has a negative time.
struct Sample {
    double cpuMs = 0;
    double wallMs = 0;
    double userMs = 0; // the CPU time outside the kernel, page faults left out
    double minorFaults = 0;
    double peakKb = 0;
    double saveCpuMs = -1;
    char error[512] = {};
};

struct Options {
    int rounds = 8;
    bool large = true;
    bool oneCore = false;
    bool forked = true;    // the tables of one process per load
    bool inProcess = true; // the table of loads inside this process
    std::vector<fs::path> files;
};

// A file's samples, by side.
struct Samples {
    std::vector<Sample> bySide[std::size(kSides)];
    std::vector<Sample>& Of(Side side) { return bySide[static_cast<int>(side)]; }
    const std::vector<Sample>& Of(Side side) const { return bySide[static_cast<int>(side)]; }
};

double Milliseconds(const timespec& from, const timespec& to) {
    return static_cast<double>(to.tv_sec - from.tv_sec) * 1e3 +
           static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e6;
}

timespec Now(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now;
}

// CPU time of the process spent in work.
template <typename Work> double CpuMs(Work&& work) {
    const timespec start = Now(CLOCK_PROCESS_CPUTIME_ID);
    work();
    return Milliseconds(start, Now(CLOCK_PROCESS_CPUTIME_ID));
}

// The measures around load, which throws on failure.
template <typename Load> void MeasureLoad(Sample& sample, Load&& load) {
    rusage before{};
    rusage after{};
    getrusage(RUSAGE_SELF, &before);
    const timespec cpu = Now(CLOCK_PROCESS_CPUTIME_ID);
    const timespec wall = Now(CLOCK_MONOTONIC);
    load();
    sample.wallMs = Milliseconds(wall, Now(CLOCK_MONOTONIC));
    sample.cpuMs = Milliseconds(cpu, Now(CLOCK_PROCESS_CPUTIME_ID));
    getrusage(RUSAGE_SELF, &after);
    sample.userMs = static_cast<double>(after.ru_utime.tv_sec - before.ru_utime.tv_sec) * 1e3 +
                    static_cast<double>(after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1e3;
    sample.minorFaults = static_cast<double>(after.ru_minflt - before.ru_minflt);
    sample.peakKb = static_cast<double>(after.ru_maxrss - before.ru_maxrss);
}

// The documents are left to the child's _exit: freeing them would only slow the run down.
// The edited save has a process of its own, as `treskel set` does it: a save made after an
// earlier save of the same document costs otherwise.
void RunTreskel(Sample& sample, const fs::path& file, const fs::path& out, bool edit) {
    treskel::TTreskel& treskel = *new treskel::TTreskel;
    treskel.SetRaiseErrors(true);
    MeasureLoad(sample, [&] { treskel.LoadFromFileAtomically(file.string()); });
    if (edit) {
        const treskel::XmlNode edited =
            treskel::bench::LastElementWithAttribute(treskel.Document());
        if (!edited)
            return;
        treskel.SetValue(treskel.GetNodePath(edited.FirstAttribute()),
                         treskel::Variant("edited by the benchmark"));
    }
    sample.saveCpuMs = CpuMs([&] { treskel.SaveToFile(out.string()); });
}

void LoadPugixml(pugi::xml_document& document, const fs::path& file) {
    const pugi::xml_parse_result result = document.load_file(file.c_str(), kPugixmlParse);
    if (!result)
        throw std::runtime_error(std::string("pugixml: ") + result.description() + " at offset " +
                                 std::to_string(result.offset));
}

void RunPugixml(Sample& sample, const fs::path& file, const fs::path& out) {
    pugi::xml_document& document = *new pugi::xml_document;
    MeasureLoad(sample, [&] { LoadPugixml(document, file); });
    sample.saveCpuMs = CpuMs([&] {
        if (!document.save_file(out.c_str(), "\t", pugi::format_indent))
            throw std::runtime_error("pugixml cannot write " + out.string());
    });
}

// One load in this process into a document destroyed when it returns, so that the next load
// reuses its memory. Throws on failure.
Sample LoadInProcess(Side side, const fs::path& file) {
    Sample sample;
    if (side == Side::Pugixml) {
        pugi::xml_document document;
        MeasureLoad(sample, [&] { LoadPugixml(document, file); });
    } else {
        treskel::TTreskel treskel;
        treskel.SetRaiseErrors(true);
        MeasureLoad(sample, [&] { treskel.LoadFromFileAtomically(file.string()); });
    }
    return sample;
}

void WriteAll(int descriptor, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

bool ReadAll(int descriptor, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(descriptor, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Keeps the calling thread, and the threads and processes it starts, on that CPU.
void PinTo(int cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        throw std::runtime_error(std::string("sched_setaffinity: ") + std::strerror(errno));
}

// One sample in a child process; a failure comes back as the sample's error.
Sample TakeSample(Side side, const fs::path& file, const fs::path& work, int cpu) {
    const fs::path out = OutputOf(side, work);
    std::error_code ignored;
    fs::remove(out, ignored);
    int channel[2];
    if (pipe(channel) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    std::cout.flush();
    std::cerr.flush();
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (child == 0) {
        close(channel[0]);
        Sample sample;
        try {
            if (cpu >= 0)
                PinTo(cpu);
            if (side == Side::Pugixml)
                RunPugixml(sample, file, out);
            else
                RunTreskel(sample, file, out, side == Side::TreskelEdited);
        } catch (const std::exception& problem) {
            std::snprintf(sample.error, sizeof sample.error, "%s", problem.what());
        }
        WriteAll(channel[1], &sample, sizeof sample);
        _exit(0);
    }
    close(channel[1]);
    Sample sample;
    const bool received = ReadAll(channel[0], &sample, sizeof sample);
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!received)
        std::snprintf(sample.error, sizeof sample.error, "the measuring process ended (%s)",
                      WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "without a result");
    return sample;
}

// Reads the file through once, so that the loads find it in the page cache.
void WarmUp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    }
}

// The median; -1 for none.
double Median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double MedianOf(const std::vector<Sample>& samples, double Sample::*field) {
    std::vector<double> values;
    for (const Sample& sample : samples)
        if (sample.*field >= 0)
            values.push_back(sample.*field);
    return Median(values);
}

// The value with that many decimals; "n/a" for a negative one, a measure not made.
std::string Fixed(double value, int decimals) {
    if (value < 0)
        return "n/a";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Ratio(double ours, double theirs) {
    return ours >= 0 && theirs > 0 ? Fixed(ours / theirs, 2) : "n/a";
}

std::string SizeOf(const fs::path& file) {
    const double bytes = static_cast<double>(fs::file_size(file));
    return bytes >= 1e6 ? Fixed(bytes / 1e6, 1) + " MB" : Fixed(bytes / 1e3, 0) + " kB";
}

// The first cells of a row of loads: the file, its size, and the medians of CPU and wall time
// of both sides with their ratios, up to the separator before the next cell.
std::string LoadCells(const fs::path& file, const std::vector<Sample>& ours,
                      const std::vector<Sample>& theirs) {
    return "| " + file.filename().string() + " | " + SizeOf(file) + " | " +
           Fixed(MedianOf(ours, &Sample::cpuMs), 2) + " | " +
           Fixed(MedianOf(theirs, &Sample::cpuMs), 2) + " | " +
           Ratio(MedianOf(ours, &Sample::cpuMs), MedianOf(theirs, &Sample::cpuMs)) + " | " +
           Fixed(MedianOf(ours, &Sample::wallMs), 2) + " | " +
           Fixed(MedianOf(theirs, &Sample::wallMs), 2) + " | " +
           Ratio(MedianOf(ours, &Sample::wallMs), MedianOf(theirs, &Sample::wallMs)) + " | ";
}

// Calls print with each file that has samples, and its samples of each side.
template <typename Print>
void ForEachMeasured(const std::vector<fs::path>& files, const std::vector<Samples>& samples,
                     Print print) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!samples[i].Of(Side::Treskel).empty())
            print(files[i], samples[i].Of(Side::Treskel), samples[i].Of(Side::TreskelEdited),
                  samples[i].Of(Side::Pugixml));
    }
}

void PrintTables(const std::vector<fs::path>& files, const std::vector<Samples>& samples) {
    std::cout << "| File | Size | CPU ms Treskel | CPU ms pugixml | CPU ratio | Wall ms Treskel "
                 "| Wall ms pugixml | Wall ratio | Minor faults ratio | Peak memory ratio "
                 "| Save CPU ratio | Save CPU ratio, one edit |\n"
              << "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    ForEachMeasured(
        files, samples,
        [](const fs::path& file, const auto& ours, const auto& edited, const auto& theirs) {
            const double pugixmlSave = MedianOf(theirs, &Sample::saveCpuMs);
            std::cout << LoadCells(file, ours, theirs)
                      << Ratio(MedianOf(ours, &Sample::minorFaults),
                               MedianOf(theirs, &Sample::minorFaults))
                      << " | "
                      << Ratio(MedianOf(ours, &Sample::peakKb), MedianOf(theirs, &Sample::peakKb))
                      << " | " << Ratio(MedianOf(ours, &Sample::saveCpuMs), pugixmlSave) << " | "
                      << Ratio(MedianOf(edited, &Sample::saveCpuMs), pugixmlSave) << " |\n";
        });
    std::cout << "\n| File | User CPU ms Treskel | User CPU ms pugixml | User CPU ratio "
                 "| Minor faults Treskel | Minor faults pugixml | Peak MB Treskel "
                 "| Peak MB pugixml | Save CPU ms Treskel | Save CPU ms Treskel, one edit "
                 "| Save CPU ms pugixml |\n"
              << "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    ForEachMeasured(
        files, samples,
        [](const fs::path& file, const auto& ours, const auto& edited, const auto& theirs) {
            std::cout << "| " << file.filename().string() << " | "
                      << Fixed(MedianOf(ours, &Sample::userMs), 2) << " | "
                      << Fixed(MedianOf(theirs, &Sample::userMs), 2) << " | "
                      << Ratio(MedianOf(ours, &Sample::userMs), MedianOf(theirs, &Sample::userMs))
                      << " | " << Fixed(MedianOf(ours, &Sample::minorFaults), 0) << " | "
                      << Fixed(MedianOf(theirs, &Sample::minorFaults), 0) << " | "
                      << Fixed(MedianOf(ours, &Sample::peakKb) / 1024, 1) << " | "
                      << Fixed(MedianOf(theirs, &Sample::peakKb) / 1024, 1) << " | "
                      << Fixed(MedianOf(ours, &Sample::saveCpuMs), 2) << " | "
                      << Fixed(MedianOf(edited, &Sample::saveCpuMs), 2) << " | "
                      << Fixed(MedianOf(theirs, &Sample::saveCpuMs), 2) << " |\n";
        });
}

void PrintInProcessTable(const std::vector<fs::path>& files, const std::vector<Samples>& samples) {
    std::cout << "| File | Size | CPU ms Treskel | CPU ms pugixml | CPU ratio | Wall ms Treskel "
                 "| Wall ms pugixml | Wall ratio | Minor faults Treskel | Minor faults pugixml |\n"
              << "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    ForEachMeasured(files, samples,
                    [](const fs::path& file, const auto& ours, const auto&, const auto& theirs) {
                        std::cout << LoadCells(file, ours, theirs)
                                  << Fixed(MedianOf(ours, &Sample::minorFaults), 0) << " | "
                                  << Fixed(MedianOf(theirs, &Sample::minorFaults), 0) << " |\n";
                    });
}

const char* const kUsage = "usage: treskel_load_ratio [--rounds N] [--no-large] [--one-core] "
                           "[--fork-only | --in-process-only] [FILE...]\n";

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--rounds" || argument.rfind("--rounds=", 0) == 0) {
            std::string count;
            if (argument == "--rounds") {
                if (i + 1 == argc)
                    throw std::invalid_argument("--rounds needs a number");
                count = argv[++i];
            } else {
                count = argument.substr(9);
            }
            char* end = nullptr;
            const long rounds = std::strtol(count.c_str(), &end, 10);
            if (count.empty() || *end != '\0' || rounds < 1 || rounds > 10000)
                throw std::invalid_argument("--rounds takes a number from 1 to 10000, not \"" +
                                            count + "\"");
            options.rounds = static_cast<int>(rounds);
        } else if (argument == "--no-large") {
            options.large = false;
        } else if (argument == "--one-core") {
            options.oneCore = true;
        } else if (argument == "--fork-only") {
            options.inProcess = false;
        } else if (argument == "--in-process-only") {
            options.forked = false;
        } else if (argument == "--help" || argument == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (argument.size() > 1 && argument[0] == '-') {
            throw std::invalid_argument("unknown option " + argument);
        } else {
            options.files.emplace_back(argument);
        }
    }
    if (!options.forked && !options.inProcess)
        throw std::invalid_argument("--fork-only and --in-process-only exclude each other");
    return options;
}

// The first CPU this process may run on.
int FirstAllowedCpu() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        throw std::runtime_error(std::string("sched_getaffinity: ") + std::strerror(errno));
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            return cpu;
    throw std::runtime_error("no CPU to run on");
}

// The run's temporary folder, removed when the run ends.
class WorkFolder {
public:
    WorkFolder() {
        std::string name = (fs::temp_directory_path() / "treskel-load-ratio-XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("cannot make a folder in " +
                                     fs::temp_directory_path().string() + ": " +
                                     std::strerror(errno));
        path_ = name;
    }
    ~WorkFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// The tables of one process per load.
void RunForked(const Options& options, const std::vector<fs::path>& files, const fs::path& work,
               int cpu) {
    std::vector<Samples> samples(files.size());
    std::vector<bool> failed(files.size(), false);
    for (int round = 0; round < options.rounds; ++round) {
        std::cerr << "round " << round + 1 << " of " << options.rounds << "\n";
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (failed[i])
                continue;
            for (std::size_t k = 0; k < std::size(kSides) && !failed[i]; ++k) {
                // Treskel first in even rounds, pugixml first in odd ones.
                const Side side = kSides[round % 2 == 0 ? k : std::size(kSides) - 1 - k];
                const Sample sample = TakeSample(side, files[i], work, cpu);
                if (sample.error[0] != '\0') {
                    std::cerr << "dropped " << files[i].string() << ": " << NameOf(side) << ": "
                              << sample.error << "\n";
                    failed[i] = true;
                    samples[i] = {};
                } else {
                    samples[i].Of(side).push_back(sample);
                }
            }
        }
    }

    std::cout << "Medians of " << options.rounds
              << " rounds, one process per load; ratios are Treskel / pugixml; "
              << (cpu >= 0 ? "pinned to CPU " + std::to_string(cpu) : std::string("not pinned"))
              << ".\n\n";
    PrintTables(files, samples);
}

// The table of loads inside this process, memory reused from one load to the next.
void RunInProcess(const Options& options, const std::vector<fs::path>& files, int cpu) {
    if (cpu >= 0)
        PinTo(cpu);
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    std::vector<Samples> samples(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::cerr << "in process: " << files[i].filename().string() << "\n";
        try {
            LoadInProcess(Side::Treskel, files[i]);
            LoadInProcess(Side::Pugixml, files[i]);
            for (int round = 0; round < options.rounds; ++round) {
                // Treskel first in even rounds, pugixml first in odd ones.
                const Side first = round % 2 == 0 ? Side::Treskel : Side::Pugixml;
                const Side second = round % 2 == 0 ? Side::Pugixml : Side::Treskel;
                samples[i].Of(first).push_back(LoadInProcess(first, files[i]));
                samples[i].Of(second).push_back(LoadInProcess(second, files[i]));
            }
        } catch (const std::exception& problem) {
            std::cerr << "dropped " << files[i].string() << ": " << problem.what() << "\n";
            samples[i] = {};
        }
    }

    if (options.forked)
        std::cout << "\n";
    std::cout << "### In one process, memory reused\n\nMedians of " << options.rounds
              << " rounds inside one process, each load into a new document destroyed right "
                 "after it, after one load of each side not timed; ratios are Treskel / pugixml; "
              << (cpu >= 0 ? "pinned to CPU " + std::to_string(cpu) : std::string("not pinned"))
              << ".\n\n";
    PrintInProcessTable(files, samples);
}

int Run(const Options& options) {
    const WorkFolder work;
    std::vector<fs::path> files;
    auto add = [&](const fs::path& file) {
        std::error_code error;
        if (fs::is_regular_file(file, error))
            files.push_back(file);
        else
            std::cerr << "skipped " << file.string() << ": not a readable file\n";
    };
    for (const char* file : kSystemFiles)
        add(file);
    if (options.large) {
        const fs::path catalogue = work.Path() / "catalogue.xml";
        std::cerr << "writing the catalogue of " << kCatalogueShelves << " shelves\n";
        treskel::bench::WriteCatalogue(catalogue.string(), kCatalogueShelves);
        add(catalogue);
    }
    for (const fs::path& file : options.files)
        add(file);
    if (files.empty()) {
        std::cerr << "no file to load\n";
        return 1;
    }
    for (const fs::path& file : files)
        WarmUp(file);

    const int cpu = options.oneCore ? FirstAllowedCpu() : -1;
    if (options.forked)
        RunForked(options, files, work.Path(), cpu);
    if (options.inProcess)
        RunInProcess(options, files, cpu);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(ParseOptions(argc, argv));
    } catch (const std::invalid_argument& problem) {
        std::cerr << problem.what() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& problem) {
        std::cerr << "treskel_load_ratio: " << problem.what() << "\n";
        return 1;
    }
}
