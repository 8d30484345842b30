#pragma once

#include <stdexcept>

namespace treskel {

// The one error type of the library and of its document layer.
class Exception : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A path that means nothing whatever the document holds, such as an index that is not a whole
// number. The lookup refuses it before it reads or creates any node, and keeps this type when
// it wraps the message, so that callers can tell a wrong path from a missing node.
class InvalidPathError : public Exception {
    using Exception::Exception;
};

} // namespace treskel
