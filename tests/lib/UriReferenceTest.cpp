// SPDX-License-Identifier: MIT
// Namespace names are URI references: the generic syntax decides which texts are.

#include "text/UriReference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace treskel {
namespace {

// Holds IsUriReference to a table of texts and verdicts, with the trace naming the text that
// fails. The empty text and relative references count as valid, not only full URIs.
TEST(UriReference, FollowsTheGenericSyntax) {
    struct Case {
        std::string text;
        bool valid;
    };
    // Near pairs mark the borders: ./a:b passes but 1a:b fails, because a colon in the first
    // segment ends a scheme and a scheme starts with a letter; a%20b passes but a%2 and a%zz fail,
    // because a percent sign needs two hex digits.
    const std::vector<Case> cases = {
        {"", true},
        {"urn:x", true},
        {"http://www.w3.org/1999/xhtml", true},
        {"http://user@host:8080/p/a;b?q=1&r=%2F#frag/?", true},
        {"http://[::1]/x", true},
        {"https://example.org/~a/(b)*+,$!'", true},
        {"a/b", true},
        {"./a:b", true},
        {"#f", true},
        {"?q", true},
        {"x-y.z+w:rest", true},
        {"a%20b", true},
        {"a b", false},
        {"u\tv", false},
        {"urn:\xC3\xA9", false},
        {"a{b", false},
        {"a|b", false},
        {"a\\b", false},
        {"a^b", false},
        {"a`b", false},
        {"a<b", false},
        {"a\"b", false},
        {"a%zz", false},
        {"a%2", false},
        {"a%", false},
        {"a#b#c", false},
        {"::", false},
        {"1a:b", false},
        {"a[b]", false},
        {"http://[::1/x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsUriReference(c.text), c.valid);
    }
}

} // namespace
} // namespace treskel
