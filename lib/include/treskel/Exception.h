// SPDX-License-Identifier: MIT
#pragma once

#include <treskel/Export.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace treskel {

// The base of every error of the library and of its document layer.
class TRESKEL_EXPORT Exception : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An error met while a lookup resolved a path, raised only while RaiseErrors is on. The
// message names the path and then the reason, on a line of its own:
//   讀取 XML Node "PATH" 時發生錯誤: <CR>REASON
// Thrown as it is when the document layer refuses to create what a forced path names (a second
// root element, a name that is not an XML name); the two kinds below say more.
class TRESKEL_EXPORT PathError : public Exception {
public:
    PathError(std::string path, std::string reason)
        : Exception("讀取 XML Node \"" + path + "\" 時發生錯誤: \r" + reason),
          path_(std::move(path)), reason_(std::move(reason)) {}
    // The path as the lookup was given it (expanded, absolute).
    const std::string& Path() const { return path_; }
    // Why it failed, without the path.
    const std::string& Reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

// The path does not resolve: no node is there, and the lookup was not to create one (a read,
// or a write while CreateMissing is off), or could not (a negative index).
class TRESKEL_EXPORT LookupError : public PathError {
    using PathError::PathError;
};

// A path that means nothing whatever the document holds, such as an index that is not a whole
// number or a predicate that is not well formed. The lookup refuses it before it reads or
// creates any node, so that callers can tell a wrong path from a missing node.
class TRESKEL_EXPORT InvalidPathError : public PathError {
    using PathError::PathError;
};

} // namespace treskel
