// SPDX-License-Identifier: MIT
#pragma once

// How a command of the tool fails: a message for standard error and the exit status.

#include <stdexcept>
#include <string>

namespace treskel::cli {

enum ExitStatus : int {
    kSuccess = 0,
    kNotResolved = 1, // a path to read, or to write without creating, does not resolve
    kUsage = 2,       // wrong command line or script line
    kFileError = 3,   // a file (or standard input) that cannot be read, parsed or written
    kRefused = 4,     // an edit that the document refuses
    kWouldChange = 5, // --diff: the edit would change the file (not a failure)
};

class Failure : public std::runtime_error {
public:
    Failure(ExitStatus status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    ExitStatus Status() const { return status_; }

private:
    ExitStatus status_;
};

} // namespace treskel::cli
