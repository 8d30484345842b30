#pragma once

// The two guards of the library's public operations.

#include <exception>

namespace treskel::guard {

// Switched guard: an error ends the operation; it is dropped, giving the neutral result, while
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

// Quiet guard: an error always gives the neutral result.
template <class Result, class Operation> Result Quiet(Result neutral, Operation&& operation) {
    try {
        return operation();
    } catch (const std::exception&) {
        return neutral;
    }
}

} // namespace treskel::guard
