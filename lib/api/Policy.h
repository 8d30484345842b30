// SPDX-License-Identifier: MIT
#pragma once

// The error policy of the public operations, applied once, where each operation begins: the
// code below them throws every failure, and these decide what a caller sees.

#include <exception>

namespace treskel::guard {

// Switched: a failure ends the operation; it is dropped, giving the neutral result, while
// errors are not raised, and passed on unchanged when they are.
template <class Result, class Operation>
Result Switched(bool raiseErrors, Result neutral, Operation&& operation) {
    try {
        return operation();
    } catch (const std::exception&) {
        if (raiseErrors)
            throw;
        return neutral;
    }
}

template <class Operation> void Switched(bool raiseErrors, Operation&& operation) {
    try {
        operation();
    } catch (const std::exception&) {
        if (raiseErrors)
            throw;
    }
}

// Quiet: a failure always gives the neutral result.
template <class Result, class Operation> Result Quiet(Result neutral, Operation&& operation) {
    try {
        return operation();
    } catch (const std::exception&) {
        return neutral;
    }
}

} // namespace treskel::guard
