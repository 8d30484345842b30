// SPDX-License-Identifier: MIT
// treskel: read, write and edit XML files by path from the command line.

#include "CommandLine.h"
#include "Failure.h"
#include "Output.h"
#include "Perform.h"
#include <treskel/Treskel.h>

#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace treskel::cli {
namespace {

int Main(int argc, char** argv) {
    CLI::App app("Read, write and edit XML files by path.", "treskel");
    app.set_version_flag("--version", std::string("treskel ") + TRESKEL_VERSION);
    Request request;
    DefineCommands(app, request, Source::CommandLine);
    try {
        if (argc < 2)
            throw Failure(kUsage, "a command is required\nRun 'treskel --help' for the commands.");
        // Asked by the bash completion, which offers what the tool takes.
        if (std::string(argv[1]) == "--complete-words" && argc <= 3) {
            PrintCompletionWords(app, argc == 3 ? argv[2] : "", std::cout);
            return kSuccess;
        }
        if (argv[1][0] != '-')
            CheckCommandName(argv[1], Source::CommandLine);
        ParseWords(app, std::vector<std::string>(argv + 1, argv + argc));
        Prepare(request, Source::CommandLine);
    } catch (const CLI::Success& success) {
        return app.exit(success); // --help, --version
    } catch (const CLI::ParseError& error) {
        std::string command = "treskel";
        for (const CLI::App* subcommand : app.get_subcommands())
            command += " " + subcommand->get_name();
        PrintError(std::string(error.what()) + "\nRun '" + command + " --help' for more.");
        return kUsage;
    } catch (const Failure& failure) {
        PrintError(failure.what());
        return failure.Status();
    }

    const ExitStatus status = Perform(request, std::cout);
    std::cout.flush();
    if (!std::cout) {
        PrintError("cannot write to standard output");
        return kFileError;
    }
    return status;
}

// A tree takes its memory from the heap a page at a time, and on a virtual machine each first
// touch of a 4 KB page can cost more than the parse of what it holds. The heap is grown once by
// its pad here, and the whole 2 MB blocks of what it gained are offered as huge pages: one fault
// then makes room for 2 MB. Only a hint; without huge pages nothing changes.
void OfferHeapAsHugePages() {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    // A block the free room at the top cannot hold grows the heap by it and the pad.
    void* block = std::malloc(96 << 10);
    if (block)
        *static_cast<volatile char*>(block) = 0; // kept: a block never used may be left out
    const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    std::free(block);
    const std::uintptr_t start = (before + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = after & ~(kHugePage - 1);
    if (before != static_cast<std::uintptr_t>(-1) && end > start)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

} // namespace
} // namespace treskel::cli

int main(int argc, char** argv) {
    // The heap grows in large steps: a large document's tree takes many small blocks, which
    // would otherwise each grow it by a little, one system call apiece. Untouched, the extra
    // room costs no memory.
    ::mallopt(M_TOP_PAD, 64 << 20);
    treskel::cli::OfferHeapAsHugePages();
    std::ios::sync_with_stdio(false);
    return treskel::cli::Main(argc, argv);
}
