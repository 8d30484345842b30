#pragma once

#include <stdexcept>

namespace treskel {

// The one error type of the library and of its document layer.
class Exception : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace treskel
