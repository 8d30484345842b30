// SPDX-License-Identifier: MIT
#pragma once

// Runs the built treskel binary with arguments and standard input, and captures what it prints.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace treskel::test {

struct ToolResult {
    int status = -1; // the exit status; 128 + the signal when the tool was killed
    std::string out;
    std::string err;
};

// Runs a program (the first of words, a full name) in dir, whose files the arguments may name
// relatively, with input as its standard input. Standard input and output go through files in
// a directory of their own, so nothing can block however much the program reads or writes.
inline ToolResult RunCommand(const std::filesystem::path& dir, std::vector<std::string> words,
                             const std::string& input = "") {
    TempDir streams;
    const std::string in = streams.File("in"), out = streams.File("out"), err = streams.File("err");
    WriteFile(in, input);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    ToolResult result;
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << words[0];
        return result;
    }
    int wait = 0;
    ::waitpid(pid, &wait, 0);
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
}

// Runs the tool in dir, as above.
inline ToolResult RunTool(const std::filesystem::path& dir, const std::vector<std::string>& args,
                          const std::string& input = "") {
    std::vector<std::string> words{TRESKEL_CLI};
    words.insert(words.end(), args.begin(), args.end());
    return RunCommand(dir, std::move(words), input);
}

// The words of a command line, for the names of the test cases.
inline std::string Joined(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& word : words)
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// A temporary directory holding a copy of the sample document as family.xml.
class FamilyDir : public TempDir {
public:
    FamilyDir() { WriteFile(Family(), Original()); }
    std::string Family() const { return File("family.xml"); }
    static std::string Original() { return ReadFile(FamilyFile()); }
    ToolResult Run(const std::vector<std::string>& args, const std::string& input = "") const {
        return RunTool(Path(), args, input);
    }
};

} // namespace treskel::test
