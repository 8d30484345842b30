// SPDX-License-Identifier: MIT
// The path text routines on arbitrary text, against the promises the library makes about
// expanded paths and the current context.

#include "FuzzSupport.h"
#include "path/PathSyntax.h"

#include <fuzzer/FuzzedDataProvider.h>

using treskel::fuzz::Require;

namespace {

// Whether text holds a "//" or a "/../" whose slashes separate segments: a "/" inside the
// quotes of a predicate belongs to the value, which may hold both.
bool HoldsSeparatorRun(const std::string& text, const std::string& between) {
    for (std::size_t at = treskel::FindSeparator(text); at != std::string::npos;
         at = treskel::FindSeparator(text, at + 1)) {
        if (text.compare(at + 1, between.size() + 1, between + "/") == 0)
            return true;
    }
    return false;
}

void RequireValidContext(const std::string& context) {
    Require(!HoldsSeparatorRun(context, ""), "the context holds no \"//\"", context);
    Require(!HoldsSeparatorRun(context, ".."), "the context holds no \"/../\"", context);
    Require(context == "/" || context.empty() || context.back() != '/' ||
                treskel::FindLastSeparator(context) != context.size() - 1,
            "the context ends with \"/\" only when it is \"/\"", context);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string contextPath = input.ConsumeRandomLengthString(256);
    const std::string path = input.ConsumeRandomLengthString(1024);
    const std::string delimiters = input.ConsumeRandomLengthString(4);
    const bool keep = input.ConsumeBool();

    treskel::TTreskel treskel;
    treskel.ExpandPath(contextPath);
    RequireValidContext(treskel.CurrentPath());
    const std::string context = treskel.CurrentPath();

    const std::string expanded = treskel.ExpandPath(path);
    RequireValidContext(treskel.CurrentPath());
    // Only a "//" in the joined text moves the context; a context of "/" makes one with any
    // relative path.
    if (path.find('/') == std::string::npos && (context != "/" || path.empty()))
        Require(treskel.CurrentPath() == context, "a path without \"//\" leaves the context");
    if (!expanded.empty() && expanded.front() == '/') {
        Require(!HoldsSeparatorRun(expanded, ""), "an expanded path holds no \"//\"", expanded);
        Require(!HoldsSeparatorRun(expanded, ".."), "an expanded path holds no \"/../\"", expanded);
        Require(expanded == "/" || treskel::FindLastSeparator(expanded) != expanded.size() - 1,
                "an expanded path has no trailing /", expanded);
        const std::string before = treskel.CurrentPath();
        Require(treskel.ExpandPath(expanded) == expanded,
                "expanding an expanded path changes "
                "nothing",
                expanded);
        Require(treskel.CurrentPath() == before, "expanding an expanded path keeps the context");
    }

    const std::string last = treskel::TTreskel::LastSegment(path);
    Require(treskel::FindSeparator(last) == std::string::npos, "the last segment holds no \"/\"",
            path);
    const std::string parent = treskel::TTreskel::ParentPath(path);
    Require(parent.size() <= path.size() && path.compare(0, parent.size(), parent) == 0,
            "the parent path is a prefix of the path", path);

    std::string source = path;
    const std::string token = treskel::NextToken(source, delimiters, keep);
    Require(token.size() + source.size() <= path.size(), "NextToken only cuts text away", path);
    Require(path.find(token) != std::string::npos, "the token is text of the source", path);
    return 0;
}
