/*
 * Checks how links are resolved and how schemes are read. resolve_reference turns a link found on
 * a page into an absolute address against the page's own address, and uri_scheme and is_web_scheme
 * read and classify a reference's scheme. The first table is the standard's full set of examples.
 * The second shows that links from an https page keep its scheme and host, and that other schemes
 * pass through as given.
 */
#include "net/uri_reference.h"

#include <gtest/gtest.h>

namespace {

// One link and the address it must resolve to.
struct Resolution {
    const char* reference;
    const char* expected;
};

// The normal and abnormal examples of RFC 3986 section 5.4, against its
// base; "http:g" takes the reading browsers give it.
TEST(UriReference, ResolvesTheExamplesOfTheStandard) {
    const char* base = "http://a/b/c/d;p?q";
    // Dot segments in a query or fragment are kept, and ".." past the root stops at "/".
    const Resolution cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http://a/b/c/g"},
    };
    // Streaming the reference names the failing case.
    for (const Resolution& c : cases) {
        EXPECT_EQ(net::resolve_reference(base, c.reference), c.expected) << c.reference;
    }
}

TEST(UriReference, KeepsThePagesSchemeAndHost) {
    // An absolute reference in any scheme is returned as written, case included. "//cdn.test"
    // takes only the page's https.
    const Resolution cases[] = {
        // An https page's relative and protocol-relative links stay https.
        {"img/a.png", "https://s.test/dir/img/a.png"},
        {"//cdn.test/x.mp3", "https://cdn.test/x.mp3"},
        {"?page=2", "https://s.test/dir/page.html?page=2"},
        {".hidden.mp3", "https://s.test/dir/.hidden.mp3"},
        {"/wiki/File:Song.html", "https://s.test/wiki/File:Song.html"},
        {"HTTP://Other.test/a", "HTTP://Other.test/a"},
        {"mailto:x@y.test", "mailto:x@y.test"},
        {"javascript:void(0)", "javascript:void(0)"},
    };
    for (const Resolution& c : cases) {
        EXPECT_EQ(net::resolve_reference("https://s.test/dir/page.html", c.reference), c.expected)
            << c.reference;
    }
    // A host with no path merges under "/".
    EXPECT_EQ(net::resolve_reference("http://localhost", "a.html"), "http://localhost/a.html");
    // Without a scheme there is nothing to resolve against.
    EXPECT_EQ(net::resolve_reference("pages/a.html", "b.html"), "");
}

TEST(UriReference, ReadsSchemesByTheirSyntax) {
    // The scheme comes back with its case as written, and only the text before the first colon
    // counts.
    EXPECT_EQ(net::uri_scheme("JavaScript:void(0)"), "JavaScript");
    EXPECT_EQ(net::uri_scheme("data:image/gif;base64,R0"), "data");
    // Plus signs are allowed after the first letter.
    EXPECT_EQ(net::uri_scheme("svn+ssh://h"), "svn+ssh");
    // A colon after a slash, a blank or a leading digit is no scheme's.
    EXPECT_EQ(net::uri_scheme("/wiki/File:a"), "");
    EXPECT_EQ(net::uri_scheme("a b:c"), "");
    EXPECT_EQ(net::uri_scheme("1x:y"), "");
    // With no colon at all there is no scheme.
    EXPECT_EQ(net::uri_scheme("File.html"), "");
    // The web check ignores case, and ftp does not count.
    EXPECT_TRUE(net::is_web_scheme("HTTPS"));
    EXPECT_FALSE(net::is_web_scheme("ftp"));
}

}  // namespace
