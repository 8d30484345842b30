// SPDX-License-Identifier: MIT
#include <treskel/Treskel.h>

#include <gtest/gtest.h>

namespace treskel {
namespace {

// Puts the object's current context at context ("" leaves a fresh object's empty context).
void SetContext(TTreskel& treskel, const std::string& context) {
    // Adding the marker to "/" would leave nothing but slashes, and "//" alone empties the
    // context, as a row below shows. Expanding an attribute of the root makes its parent, "/", the
    // context.
    if (context == "/")
        treskel.ExpandPath("/@Lang//");
    else if (!context.empty())
        treskel.ExpandPath(context + "//");
    ASSERT_EQ(treskel.CurrentPath(), context);
}

TEST(ExpandPath, ExpandsAgainstTheContextAndMovesIt) {
    struct Case {
        const char* context;
        const char* path;
        const char* expanded;
        // Stays equal to context unless the joined text holds a "//" outside a quoted predicate
        // value; the first such marker decides, and later ones only collapse to "/".
        const char* contextAfter;
    };
    // The rows fit this order: join context and path with "/" unless the path starts with one,
    // take out "../" steps, then look for the marker. So "/a" with "x//../y" joins to
    // "/a/x//../y", where the step removes the empty segment and the marker with it, giving
    // "/a/x/y" and an unmoved context. A ".." without a slash after it is no step and stays. A
    // context that would end on an attribute moves up to its parent.
    const Case cases[] = {
        {"", "", "", ""},
        {"/Family/My", "", "/Family/My", "/Family/My"},
        {"/Family", "/", "/", "/Family"},
        {"/Family", "//", "/", ""},
        {"/", "x", "/x", ""},
        {"", "Mother", "/Mother", ""},
        {"", "a//b//c", "/a/b/c", "/a"},
        {"", "a///b", "/a/b", "/a"},
        {"/Family", "My/@Name//", "/Family/My/@Name", "/Family/My"},
        {"/Family/My", "../", "/Family", "/Family/My"},
        {"/Family/My", "..", "/Family/My/..", "/Family/My"},
        {"/a/b", "../../../x", "x", "/a/b"},
        {"/a", "x//../y", "/a/x/y", "/a"},
        {"/Family/My", "Child[1]/", "/Family/My/Child[1]", "/Family/My"},
        {"/Family/My", "Child[1]//", "/Family/My/Child[1]", "/Family/My/Child[1]"},
        {"/Family/My/Child[2]", "../../Uncle//@Age", "/Family/Uncle/@Age", "/Family/Uncle"},
        {"/a", "x/.../y", "/a/x/.../y", "/a"},
        {"", "/Family/Father", "/Family/Father", ""},
        {"/家族", "我的//@名字", "/家族/我的/@名字", "/家族/我的"},
        // Inside the quotes of a predicate "/", "//" and "/../" are the value's own.
        {"", "/r/i[@u='a//b']/x", "/r/i[@u='a//b']/x", ""},
        {"", "/r/i[@u='a/../b']", "/r/i[@u='a/../b']", ""},
        {"", "/r/i[u=\"/x/\"]/../j", "/r/j", ""},
        {"", "/r/i[@u='a//b']//x", "/r/i[@u='a//b']/x", "/r/i[@u='a//b']"},
        {"/r/i[@u='/../']", "x//@y", "/r/i[@u='/../']/x/@y", "/r/i[@u='/../']/x"},
        {"/r/i[@u='/']", "../j[@v='//']//", "/r/j[@v='//']", "/r/j[@v='//']"},
        {"/r", "i[@u='a/']/", "/r/i[@u='a/']", "/r"},
        {"/r", "i[@u='a/", "/r/i[@u='a/", "/r"},
        // Outside brackets quotes are plain characters.
        {"", "/r/a'b//c'", "/r/a'b/c'", "/r/a'b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.context) + " + " + c.path);
        // A fresh object for each row, since the helper does nothing for "" and relies on the
        // context being empty already.
        TTreskel treskel;
        SetContext(treskel, c.context);
        EXPECT_EQ(treskel.ExpandPath(c.path), c.expanded);
        EXPECT_EQ(treskel.CurrentPath(), c.contextAfter);
    }
}

TEST(ExpandPath, BuildsTheSampleDocumentsPaths) {
    // The fifteen paths that build the sample document, each against the context the previous
    // one left.
    struct Step {
        const char* path;
        const char* expanded;
        const char* context;
    };
    const Step steps[] = {
        {"/Family//Father", "/Family/Father", "/Family"},
        {"Mother", "/Family/Mother", "/Family"},
        {"My//@Name/", "/Family/My/@Name", "/Family/My"},
        {"@Age", "/Family/My/@Age", "/Family/My"},
        {"Wife//", "/Family/My/Wife", "/Family/My/Wife"},
        {"@Age", "/Family/My/Wife/@Age", "/Family/My/Wife"},
        {"../Child//", "/Family/My/Child", "/Family/My/Child"},
        {"@Age", "/Family/My/Child/@Age", "/Family/My/Child"},
        {"../Child[1]//", "/Family/My/Child[1]", "/Family/My/Child[1]"},
        {"@Age", "/Family/My/Child[1]/@Age", "/Family/My/Child[1]"},
        {"../Child[2]//", "/Family/My/Child[2]", "/Family/My/Child[2]"},
        {"@Age", "/Family/My/Child[2]/@Age", "/Family/My/Child[2]"},
        {"../../Uncle//@Age", "/Family/Uncle/@Age", "/Family/Uncle"},
        {"@Sex", "/Family/Uncle/@Sex", "/Family/Uncle"},
        {"Wife", "/Family/Uncle/Wife", "/Family/Uncle"},
    };
    // One object serves all the steps, so their order matters and a wrong context in one row
    // carries into the next. From "/Family/My/Child", "../Child[1]//" drops Child and moves the
    // context to "/Family/My/Child[1]".
    TTreskel treskel;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.path);
        EXPECT_EQ(treskel.ExpandPath(step.path), step.expanded);
        EXPECT_EQ(treskel.CurrentPath(), step.context);
    }
}

TEST(ExpandPath, RelativeMarkerIsNotIdempotentButExpandedPathsAre) {
    TTreskel treskel;
    SetContext(treskel, "/Family/My");
    EXPECT_EQ(treskel.ExpandPath("Wife//"), "/Family/My/Wife");
    // The first call moved the context to "/Family/My/Wife", so the same text now names a Wife
    // below that one.
    EXPECT_EQ(treskel.ExpandPath("Wife//"), "/Family/My/Wife/Wife");
    EXPECT_EQ(treskel.CurrentPath(), "/Family/My/Wife/Wife");
    // An expanded path starts with "/" and carries no marker, so it comes back unchanged and
    // leaves the context alone.
    EXPECT_EQ(treskel.ExpandPath("/Family/My/Wife"), "/Family/My/Wife");
    EXPECT_EQ(treskel.CurrentPath(), "/Family/My/Wife/Wife");
}

TEST(ExpandPath, LongPathsWithManyParentStepsStayLinear) {
    // Thousands of "x/../" steps would take quadratic time if each were searched from the start.
    std::string path = "/root";
    for (int i = 0; i < 200000; ++i)
        path += "/x/..";
    // Also supplies the slash that makes the last ".." a step. Each step removes the x before it,
    // so "/root" survives all 200000.
    path += "/leaf";
    TTreskel treskel;
    EXPECT_EQ(treskel.ExpandPath(path), "/root/leaf");
}

TEST(PathText, LastSegmentAndParentPath) {
    struct Case {
        const char* path;
        const char* lastSegment;
        const char* parentPath;
    };
    // The cut is at the last slash outside a quoted predicate value. A path with its only slash at
    // the start has the parent "/", and one with no slash has "". For "/Family//My" the parent
    // keeps both slashes, so it still carries the context marker.
    const Case cases[] = {
        {"/Family/My/@Name", "@Name", "/Family/My"},
        {"/Family/My", "My", "/Family"},
        {"/Family/My/", "", "/Family/My"},
        {"/Family", "Family", "/"},
        {"/", "", "/"},
        {"Family", "Family", ""},
        {"", "", ""},
        {"/Family//My", "My", "/Family//"},
        {"/r/i[@u='a/b']", "i[@u='a/b']", "/r"},
        {"/r/i[@u='a/b']/@v", "@v", "/r/i[@u='a/b']"},
        {"/r[x=\"/\"]", "r[x=\"/\"]", "/"},
        {"i[@u='/']", "i[@u='/']", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TTreskel::LastSegment(c.path), c.lastSegment);
        EXPECT_EQ(TTreskel::ParentPath(c.path), c.parentPath);
    }
}

TEST(PathText, NextToken) {
    struct Case {
        const char* source;
        const char* delimiters;
        bool keep;
        const char* token;
        const char* rest;
    };
    // Leading delimiters are stripped first, then the delimiters are tried in the order given and
    // the first one found makes the cut. In "a,b;c" with ";,", the ";" is tried first, so the
    // token is "a,b" although the comma stands earlier. With keep the delimiter stays on the
    // token, and the rest is the same.
    const Case cases[] = {
        {"//x/y", "/", false, "x", "y"},
        {"x", "/", false, "x", ""},
        {"///", "/", false, "", ""},
        {"x/y", "/", true, "x/", "y"},
        {"", "/", false, "", ""},
        {"a,b;c", ";,", false, "a,b", "c"},    // the order of the set decides
        {";,;a,b", ";,", false, "a", "b"},     // leading delimiters of any kind go
        {"/a/b", "", false, "/a/b", ""},       // no delimiters: nothing stripped or cut
        {"名前/値", "/", false, "名前", "値"}, // multi-byte characters are whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // NextToken shortens the string it is given to what follows the token, so it needs a copy
        // it can change, and the rest can be checked only after the call.
        std::string source = c.source;
        EXPECT_EQ(NextToken(source, c.delimiters, c.keep), c.token);
        EXPECT_EQ(source, c.rest);
    }
}

} // namespace
} // namespace treskel
