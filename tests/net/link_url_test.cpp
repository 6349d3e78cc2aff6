/*
 * Tests LinkUrl, which splits a link's text into an address and a decoded query. Scheme, host,
 * directory, file name, extension and anchor are all derived from that split. `resolve` joins a
 * link to a base page's address, and `classify` picks a link type from e-mail, page and query
 * rules before any extension table. `write` and `read` carry a link through a stream, and a final
 * test bounds the work on very long inputs.
 */
#include "net/link_url.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using net::LinkUrl;

// In the address, backslashes become "/". The query starts at the first "?" outside a fragment.
// Its "+" becomes a space and escapes are decoded, except those for "&", "=", ";", "#", "%",
// newline and NUL. A lone "%" becomes "%25".
TEST(LinkUrl, Set) {
    const struct {
        const char* text;
        const char* address;
        const char* query;
    } cases[] = {
        {"HTTP://H/Dir\\Song.MP3", "HTTP://H/Dir/Song.MP3", ""},
        // A host written without a scheme: three names get both ends.
        {"www.example.com", "http://www.example.com", ""},
        {"www.example.com/x/y.mp3", "http://www.example.com/x/y.mp3", ""},
        {"example.com", "example.com", ""},
        // A scheme of its own is no host; a port after a host is.
        {"mailto:a.b@c.d.test", "mailto:a.b@c.d.test", ""},
        {"www.a.test:8080/x", "http://www.a.test:8080/x", ""},
        {"search.cgi?q=a+b", "search.cgi", "q=a b"},
        {"s?q=%2F?x", "s", "q=/?x"},
        // An address is kept as written: no "/" is added to a last segment
        // without an extension, which names another resource.
        {"http://h/dir", "http://h/dir", ""},
        {"http://a.b.c", "http://a.b.c", ""},
        {"http://h/wiki/File:Song.html", "http://h/wiki/File:Song.html", ""},
        // Escapes that would split or join fields once sent again stay.
        {"s?q=rock%26roll&a=b%3Dc%3B%23%25", "s", "q=rock%26roll&a=b%3Dc%3B%23%25"},
        {"s?q=line%0Abreak%00", "s", "q=line%0Abreak%00"},
        {"s?q=100%", "s", "q=100%25"},
        // A "?" inside the fragment starts no query; a backslash in the
        // query is data.
        {"http://h/p#x?y", "http://h/p#x?y", ""},
        {"s\\t?a\\b", "s/t", "a\\b"},
        {"http://h/a.html", "http://h/a.html", ""},
        {"http://h/dir?x=1", "http://h/dir", "x=1"},
        {"http://h/x/a.b.c", "http://h/x/a.b.c", ""},
        {"http://h/page#sec", "http://h/page#sec", ""},
        {"a\\b\\c", "a/b/c", ""},
        {"#top", "#top", ""},
        {"#a.b.c", "#a.b.c", ""},
        // Names of known file types are files, however many dots they hold.
        {"01.intro.mp3", "01.intro.mp3", ""},
        {"dir/track.01.mp3", "dir/track.01.mp3", ""},
        {"index.old.html", "index.old.html", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        LinkUrl url(c.text);
        EXPECT_STREQ(url.address().Text(), c.address) << c.text;
        EXPECT_STREQ(url.query().Text(), c.query) << c.text;
    }
    // The view is 10 bytes with a NUL at index 5, so parsing stops there and the "?q=1" after it
    // is lost.
    LinkUrl cut(std::string_view("a.mp3\0?q=1", 10));
    EXPECT_STREQ(cut.address().Text(), "a.mp3");
    EXPECT_STREQ(cut.query().Text(), "");
}

// With "/POST " opening the path and the " $HTTP" marker present, the whole text is the address
// and the query stays empty. Host and directory still come from the target path "/cgi/find.cgi",
// which gives "h/cgi", and resolve builds on that directory.
TEST(LinkUrl, PostIsKeptWhole) {
    const char* post = "http://h/POST /cgi/find.cgi?x=1 $HTTPq=a b&n=10\\x";
    LinkUrl url(post);
    EXPECT_STREQ(url.address().Text(), post);
    EXPECT_STREQ(url.query().Text(), "");
    EXPECT_STREQ(url.text().Text(), post);
    EXPECT_STREQ(url.host().Text(), "h");
    EXPECT_STREQ(url.directory().Text(), "h/cgi");
    EXPECT_STREQ(LinkUrl("x.html").resolve(url).Text(), "http://h/cgi/x.html");
    // The target "/find" has no extension, so it counts as a directory and stays in
    // "a.b.com/find".
    EXPECT_STREQ(LinkUrl("http://a.b.com/POST /find $HTTP").directory().Text(), "a.b.com/find");
    // Without the marker, or elsewhere than the path, it is an ordinary link.
    EXPECT_STREQ(LinkUrl("http://h/POST /x?y").address().Text(), "http://h/POST /x");
    EXPECT_STREQ(LinkUrl("http://h/a/POST /x $HTTP?y").address().Text(),
                 "http://h/a/POST /x $HTTP");
    EXPECT_STREQ(LinkUrl("http://h?x/POST /c $HTTP").address().Text(), "http://h");
    EXPECT_STREQ(LinkUrl("a.b?x=1 http://h/POST /c $HTTP").address().Text(), "a.b");
}

// `text()` gives the link as written, with its escapes. `raw_text(true)` joins the address and the
// decoded query with "?", and `raw_text(false)` gives the address alone. With an empty query no
// "?" is added.
TEST(LinkUrl, TextForms) {
    LinkUrl url("search.cgi?q=a+b%2Fc");
    EXPECT_STREQ(url.text().Text(), "search.cgi?q=a+b%2Fc");
    EXPECT_STREQ(url.raw_text(true).Text(), "search.cgi?q=a b/c");
    EXPECT_STREQ(url.raw_text(false).Text(), "search.cgi");
    LinkUrl plain("http://h/a.mp3");
    EXPECT_STREQ(plain.text().Text(), "http://h/a.mp3");
    EXPECT_STREQ(plain.raw_text(true).Text(), "http://h/a.mp3");
}

// `scheme()` is lowercased and ends in "://". An unrecognised scheme such as "gopher" yields an
// empty scheme and an empty host. A host keeps its port.
TEST(LinkUrl, SchemeAndHost) {
    const struct {
        const char* text;
        const char* scheme;
        const char* host;
    } cases[] = {
        {"http://www.a.com/x", "http://", "www.a.com"},
        {"HTTPS://a.b/", "https://", "a.b"},
        {"ftp://ftp.a.org/pub/", "ftp://", "ftp.a.org"},
        {"http://127.0.0.1:8080/x", "http://", "127.0.0.1:8080"},
        // After a scheme any authority is a host, dot or no dot.
        {"http://h/x", "http://", "h"},
        {"http://localhost?q", "http://", "localhost"},
        {"http://test#top", "http://", "test"},
        {"gopher://a.b.c/", "", ""},
        // Without a scheme the first dotted segment needs a domain hint.
        {"example.com/x", "", "example.com"},
        {"example.net", "", "example.net"},
        {"dir/page.html", "", ""},
        {"/x/y.com", "", ""},
        {"./x.com/y", "", ""},
        {"../x.com/y", "", ""},
        {"a/./b.com/c", "", "b.com"},
        {"images/cover.jpg", "", ""},
    };
    for (const auto& c : cases) {
        LinkUrl url(c.text);
        EXPECT_EQ(url.scheme(), c.scheme) << c.text;
        EXPECT_STREQ(url.host().Text(), c.host) << c.text;
    }
}

TEST(LinkUrl, Directory) {
    const struct {
        const char* text;
        const char* directory;
    } cases[] = {
        {"http://h/a/b/page.html", "h/a/b"},
        {"http://h/a/b/", "h/a/b"},
        {"http://h/a/b", "h/a/b"},
        {"http://www.a.com", "www.a.com"},
        {"http://a.com", "a.com"},
        {"http://a.com/index.html", "a.com"},
        {"http://h/a/../b/x.html", "h/b"},
        {"http://h/a/b/../../c/", "h/c"},
        // Steps above the host go nowhere.
        {"http://h/../../x.html", "h"},
        {"http://h/a/../../../b/", "h/b"},
        {"http://h/a/..x/y.html", "h/a/..x"},
        {"dir/sub/page.html", "dir/sub"},
        {"page.html", ""},
        {"example.com", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(LinkUrl(c.text).directory().Text(), c.directory) << c.text;
    }
}

TEST(LinkUrl, Resolve) {
    const LinkUrl page("http://h/a/b/page.html");
    const struct {
        const char* link;
        const char* resolved;
    } cases[] = {
        {"../x.mp3", "http://h/a/x.mp3"},
        {"/x.mp3", "http://h/x.mp3"},
        {"x.mp3", "http://h/a/b/x.mp3"},
        {"#top", "http://h/a/b/page.html#top"},
        {"./x.mp3", "http://h/a/b/x.mp3"},
        {"../../x.mp3", "http://h/x.mp3"},
        // Climbing stops at the host.
        {"../../../../x.mp3", "http://h/x.mp3"},
        {"sub", "http://h/a/b/sub"},
        {"s.cgi?q=a+b", "http://h/a/b/s.cgi?q=a+b"},
        {"?page=2", "http://h/a/b/page.html?page=2"},
        {".hidden.mp3", "http://h/a/b/.hidden.mp3"},
        {"//cdn.example.com/x.mp3", "http://cdn.example.com/x.mp3"},
        {"http:x.mp3", "http://h/a/b/x.mp3"},
        {"a\\b.mp3?x=\\", "http://h/a/b/a/b.mp3?x=%5C"},
        {"s?q=rock%26roll", "http://h/a/b/s?q=rock%26roll"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(LinkUrl(c.link).resolve(page).Text(), c.resolved) << c.link;
    }
    // The page's scheme is kept.
    EXPECT_STREQ(LinkUrl("x.mp3").resolve(LinkUrl("https://h/p/")).Text(), "https://h/p/x.mp3");
    EXPECT_STREQ(net::resolve_link(LinkUrl("https://h/p/"), "//c/x").Text(), "https://c/x");
    // Without a base address there is nothing to resolve against.
    EXPECT_STREQ(LinkUrl("x.mp3").resolve(LinkUrl("page.html")).Text(), "");
    EXPECT_STREQ(LinkUrl("#top").resolve(LinkUrl("")).Text(), "#top");
}

// The decoded query "q=100%25 off&x=+" must be re-encoded when resolved, so that parsing the
// result gives the same query back: the space goes out as "+" and the "+" as "%2B". "%25" stays as
// written.
TEST(LinkUrl, ResolvedQueryParsesBackUnchanged) {
    LinkUrl link("s.cgi?q=100%25+off&x=%2B");
    LinkUrl resolved(std::string_view(link.resolve(LinkUrl("http://h/a/")).View()));
    EXPECT_STREQ(resolved.address().Text(), "http://h/a/s.cgi");
    EXPECT_STREQ(resolved.query().Text(), link.query().Text());
    EXPECT_STREQ(link.query().Text(), "q=100%25 off&x=+");

    LinkUrl base("http://h/s.cgi?q=100%25");
    // A fragment goes after the base's query, and that query's "%25" is left as it is.
    EXPECT_STREQ(LinkUrl("#r").resolve(base).Text(), "http://h/s.cgi?q=100%25#r");
}

TEST(LinkUrl, AnchorExtensionFileName) {
    const struct {
        const char* text;
        bool anchor;
        const char* extension;
        const char* file_name;
    } cases[] = {
        {"http://h/Dir/Song.MP3", false, ".MP3", "Song.MP3"},
        {"http://h/p.html#x", true, ".html", "p.html#x"},
        {"http://h/#x", false, "", "#x"},
        {"#top", true, "", "#top"},
        {"http://h/a.mp3 b", false, ".mp3", "a.mp3 b"},
        {"http://h/file.tar.gz", false, ".gz", "file.tar.gz"},
        {"http://h/dir/", false, "", ""},
        {"http://a.com", false, "", "a.com"},
        {".htaccess", false, "", ".htaccess"},
        {"x/.htaccess", false, ".htaccess", ".htaccess"},
        {"cover.jpg", false, ".jpg", "cover.jpg"},
        {"http://h/a", false, "", ""},
        {"http://h/a/b.c/x.y?q=1", false, ".y", "x.y"},
    };
    for (const auto& c : cases) {
        LinkUrl url(c.text);
        EXPECT_EQ(url.has_anchor(), c.anchor) << c.text;
        EXPECT_STREQ(url.extension().Text(), c.extension) << c.text;
        EXPECT_STREQ(url.file_name().Text(), c.file_name) << c.text;
    }
}

// The e-mail rule matches "mailto:" in three spellings anywhere, even inside the query, and also
// matches "@" in a link with no scheme. A query, a "www" host or a last segment without an
// extension make a page. A fragment after such a segment gives kLinkOther. Everything else goes by
// the built-in extension table.
TEST(LinkUrl, Classify) {
    const struct {
        const char* text;
        net::link_type type;
    } cases[] = {
        {"HTTP://H/Dir\\Song.MP3", net::kLinkAudio},
        {"www.example.com", net::kLinkPage},
        {"search.cgi?q=a+b", net::kLinkPage},
        {"a.r01", net::kLinkFile},
        {"a.rar", net::kLinkFile},
        {"a.rxx", net::kLinkOther},
        {"user@example.com", net::kLinkEmail},
        {"http://h/a@b.html", net::kLinkPage},
        {"mailto:x", net::kLinkEmail},
        {"mailto:a.b@c.d.test", net::kLinkEmail},
        {"MAILTO:x", net::kLinkEmail},
        {"http://h/x.mp3?who=mailto:y", net::kLinkEmail},
        {"Mailto:x", net::kLinkEmail},
        {"http://h/a:b/mailto:c.html", net::kLinkEmail},
        {"http://h/mAilto:x.mp3", net::kLinkAudio},  // only the three spellings
        {"http://h/ailto:x.mp3", net::kLinkAudio},
        {"http://h/page", net::kLinkPage},
        // A segment without an extension is a page though no "/" ends it.
        {"https://en.test/wiki/Code_coverage", net::kLinkPage},
        {"http://localhost", net::kLinkPage},
        {"http://h/wiki/File:Song.html", net::kLinkPage},
        {"http://h/page#sec", net::kLinkOther},
        {"http://h/a.jpeg", net::kLinkImage},
        {"http://h/a.MPG", net::kLinkVideo},
        {"http://h/a.0", net::kLinkFile},
        {"http://h/a.php", net::kLinkOther},
        {"01.intro.mp3", net::kLinkAudio},
        {"x", net::kLinkOther},
        {"", net::kLinkOther},
    };
    for (const auto& c : cases) EXPECT_EQ(LinkUrl(c.text).classify(), c.type) << c.text;
    // A link classified once and then given another text (or read from a
    // stream, or asked with a table) is classified anew.
    LinkUrl reused("http://h/a.mp3");
    EXPECT_EQ(reused.classify(), net::kLinkAudio);
    reused.set("http://h/b.html");
    EXPECT_EQ(reused.classify(), net::kLinkPage);
    core::t_string stream;
    LinkUrl("http://h/c.jpeg").write(stream);
    reused.read(stream);
    EXPECT_EQ(reused.classify(), net::kLinkImage);
    const std::array<net::LinkTypePattern, 2> table = {{{".jpeg", 7}, {"", 0}}};
    EXPECT_EQ(reused.classify(table), 7);
    // Asking with a table leaves no trace: the next plain call again uses the built-in table.
    EXPECT_EQ(reused.classify(), net::kLinkImage);
}

// Without the flag, an extension missing from the table, such as ".zip", falls back to the
// built-in table and gives kLinkFile. With true it is kLinkOther.
TEST(LinkUrl, ClassifyWithCallerTable) {
    const std::array<net::LinkTypePattern, 3> table = {{
        {".mp3", 7},
        {".ogg", net::kLinkAudio},
        {"", 0},
    }};
    EXPECT_EQ(LinkUrl("a.mp3").classify(table), 7);
    EXPECT_EQ(LinkUrl("a.ogg").classify(table, true), net::kLinkAudio);
    EXPECT_EQ(LinkUrl("a.zip").classify(table), net::kLinkFile);
    EXPECT_EQ(LinkUrl("a.zip").classify(table, true), net::kLinkOther);
    // Page, e-mail and query rules come before any table.
    EXPECT_EQ(LinkUrl("a.mp3?x=1").classify(table), net::kLinkPage);
}

// Each link writes its address, a NUL, its query and a NUL, with the query's field written even
// when it is empty. Here that is 14+1+5+1 bytes for a and 14+1+0+1 for b, 37 in all. The literal's
// implicit terminator stands for b's empty query.
TEST(LinkUrl, StreamForm) {
    core::t_string stream;
    LinkUrl a("http://h/s.cgi?q=a+b");
    LinkUrl b("http://h/x.mp3");
    a.write(stream);
    b.write(stream);
    const char expected[] = "http://h/s.cgi\0q=a b\0http://h/x.mp3\0";
    ASSERT_EQ(stream.Write_Pos(), static_cast<int32_t>(sizeof expected));
    EXPECT_EQ(std::string(stream.Data(), sizeof expected), std::string(expected, sizeof expected));
    LinkUrl a2;
    LinkUrl b2;
    LinkUrl c2("stale");
    a2.read(stream);
    b2.read(stream);
    c2.read(stream);  // a spent stream reads as empty
    EXPECT_EQ(a2, a);
    EXPECT_EQ(b2, b);
    EXPECT_EQ(c2, LinkUrl(""));
}

TEST(LinkUrl, UrlComplete) {
    const struct {
        const char* text;
        const char* completed;
    } cases[] = {
        {"www.a.com", "http://www.a.com"},
        {"a.com/x", "http://a.com/x"},
        {"http://x", "http://x"},
        {"file://x", "file://x"},
        {"a//b", "a//b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(net::url_complete(c.text).Text(), c.completed) << c.text;
}

TEST(LinkUrl, LongAddressesStayLinear) {
    // Quadratic work on any of these would take minutes.
    std::string climb = "http://" + std::string(30000, 'h') + ".com";
    for (int i = 0; i < 20000; ++i) climb += "/..";
    climb += "/x.mp3";
    LinkUrl url(climb);
    // The host is 30000 characters plus 4 for ".com", so 30004. None of the 20000 "/.." steps can
    // climb above the host, so the directory is the host alone.
    EXPECT_EQ(url.directory().Length(), 30004);
    EXPECT_EQ(url.classify(), net::kLinkAudio);
    EXPECT_EQ(url.host().Length(), 30004);

    std::string up;
    for (int i = 0; i < 20000; ++i) up += "../";
    up += "x.mp3";
    // 20000 climbs against a base two levels deep stop at the host.
    EXPECT_STREQ(LinkUrl(up).resolve(LinkUrl("http://h/a/b/")).Text(), "http://h/x.mp3");

    std::string dots(60000, '.');
    LinkUrl many(dots);
    EXPECT_EQ(many.classify(), net::kLinkPage);  // it got a trailing "/"
    EXPECT_STREQ(many.host().Text(), "");
    std::string anchors(60000, '#');
    EXPECT_TRUE(LinkUrl(anchors).has_anchor());
}

}  // namespace
