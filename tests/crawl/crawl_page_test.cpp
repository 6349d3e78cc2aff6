/*
 * Tests the crawl page record: its exact serialised bytes, reading it back, what a copy keeps and
 * drops, address comparison, the request text sent for a page, and the typed, length-prefixed
 * records in a page's link context. The helpers turn a byte buffer into a string and build
 * little-endian 32-bit words, so expected streams can be written out byte by byte.
 */
#include "crawl/crawl_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/crawl/recording_owner.h"

namespace {

using crawl::CrawlPage;

std::string bytes_of(const core::ByteBuffer& b) {
    // A buffer with no data becomes an empty string; using Size keeps any embedded terminators.
    return {b.Data() == nullptr ? "" : b.Data(), static_cast<std::size_t>(b.Size())};
}

std::string le32(uint32_t v) {
    std::string s(4, '\0');
    // Lowest byte first: 0xDEADD00D becomes the bytes 0D D0 AD DE.
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

CrawlPage sample_page() {
    CrawlPage p;
    p.name = "Song";
    p.url.set("http://h.example/a/b.html?q=1");
    p.source.set("http://h.example/");
    p.depth = 2;
    p.tag = 10;
    p.redirects = 1;
    p.link_flags = 0x03;
    crawl::append_text_record(p.link_context, crawl::kRecordBefore, "pre");
    return p;
}

TEST(CrawlPageTest, SerialisedFormIsExact) {
    CrawlPage p = sample_page();
    core::ByteBuffer stream;
    crawl::write_page(stream, p);

    // One record: type 3, length 4, then "pre" with its terminator.
    const std::string context = le32(3) + le32(4) + std::string("pre", 4);
    // Layout: marker, name, address path and query each terminated, source, a zero byte, "E", the
    // context's size and bytes, "E", depth, tag, the marker again, redirects and link flags.
    std::string expected = le32(0xDEADD00D) + std::string("Song", 5) +
                           std::string("http://h.example/a/b.html", 26) + std::string("q=1", 4) +
                           std::string("http://h.example/", 18) + std::string(1, '\0') + "E" +
                           le32(static_cast<uint32_t>(context.size())) + context + "E" + le32(2) +
                           le32(10) + le32(0xDEADD00D) + le32(1) + le32(3);
    EXPECT_EQ(bytes_of(stream), expected);
}

TEST(CrawlPageTest, ReadingBackGivesEveryFieldButTheConnection) {
    CrawlPage p = sample_page();
    p.connection = reinterpret_cast<net::HttpConnection*>(&p);  // never serialised
    core::ByteBuffer stream;
    crawl::write_page(stream, p);
    stream.Set_Read_Pos(0);
    CrawlPage back;
    crawl::read_page(stream, back);
    EXPECT_EQ(back.name.View(), "Song");
    EXPECT_EQ(back.url, p.url);
    EXPECT_EQ(back.source, p.source);
    EXPECT_EQ(back.depth, 2);
    EXPECT_EQ(back.tag, 10);
    EXPECT_EQ(back.redirects, 1);
    EXPECT_EQ(back.link_flags, 0x03u);
    EXPECT_EQ(bytes_of(back.link_context), bytes_of(p.link_context));
    EXPECT_EQ(back.connection, nullptr);
    // Reading consumes exactly the bytes that writing produced.
    EXPECT_EQ(stream.Read_Pos(), stream.Size());

    // A record appended after reading lands after the read records.
    crawl::append_text_record(back.link_context, crawl::kRecordAfter, "post");
    // records_of lists (type, text) pairs; the appended record is second, with type 4, after the
    // one that was read.
    auto rows = crawl_test::records_of(back);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (std::pair<int32_t, std::string>{4, "post"}));
}

TEST(CrawlPageTest, CopyDropsAConnectionTheClientNoLongerHas) {
    CrawlPage p = sample_page();
    p.connection = reinterpret_cast<net::HttpConnection*>(&p);
    p.in_set = 1;
    // The copy leaves connection null and in_set zero but duplicates the address and the context
    // bytes.
    CrawlPage copy(p);
    EXPECT_EQ(copy.connection, nullptr);
    EXPECT_EQ(copy.in_set, 0u);
    EXPECT_EQ(copy.Address_Text(), "http://h.example/a/b.html?q=1");
    EXPECT_EQ(bytes_of(copy.link_context), bytes_of(p.link_context));
}

TEST(CrawlPageTest, CompareOrdersByAddressAndNeverMatchesAnEmptyOne) {
    struct Row {
        const char* a;
        const char* b;
        int expected;
    };
    // Ordering is case-sensitive, so "A" sorts before "a"; if either side has no address the
    // result is -1, even for two empty ones.
    const Row rows[] = {
        {"http://h/a", "http://h/b", -1},
        {"http://h/b", "http://h/a", 1},
        {"http://h/a", "http://h/a", 0},
        {"http://h/A", "http://h/a", -1},
        {"", "http://h/a", -1},
        {"http://h/a", "", -1},
        {"", "", -1},
    };
    for (const Row& r : rows) {
        CrawlPage a;
        CrawlPage b;
        // An empty row string leaves that page's url unset.
        if (*r.a != 0) a.url.set(r.a);
        if (*r.b != 0) b.url.set(r.b);
        EXPECT_EQ(a.Compare(b), r.expected) << r.a << " vs " << r.b;
    }
}

TEST(CrawlPageTest, ARequestIsSentAsComposedWhileItNamesThePage) {
    crawl::CrawlPage p;
    const std::string request = "http://h/s?q=Simon%2B%26%2BGarfunkel&n=1";
    p.url.set(request);
    // The kept query holds "%26" as an escape, so the request sent from it
    // does not split the value at an "&".
    EXPECT_EQ(p.Address_Text(), "http://h/s?q=Simon+%26+Garfunkel&n=1");
    // The request keeps the text as it was set, with %2B and %26 intact.
    EXPECT_EQ(p.Request_Text(), request);
    p.request = request;
    EXPECT_EQ(p.Request_Text(), request);
    crawl::CrawlPage copy(p);
    EXPECT_EQ(copy.Request_Text(), request);
    // A page whose address changed (a rule's redirect) goes by its address.
    copy.url.set("http://h/other.html");
    EXPECT_EQ(copy.Request_Text(), "http://h/other.html");
}

TEST(ContextRecordTest, RecordsAreWalkedInOrderAndABrokenOneEndsTheWalk) {
    core::ByteBuffer context(0, crawl::kContextGrowth);
    crawl::append_text_record(context, crawl::kRecordBefore, "one");
    crawl::append_page_record(context, crawl::kRecordPage, sample_page());
    crawl::append_record(context, crawl::kRecordImage, [](core::ByteBuffer& b) {
        b.Write_Int(10);
        b.Write_Int(20);
        b.Write_Int(30);
    });
    std::vector<int32_t> types;
    crawl::for_each_record(context, [&](const crawl::ContextRecord& r) {
        types.push_back(r.type);
        if (r.type == crawl::kRecordImage) {
            // The length is the payload size: three 4-byte ints.
            EXPECT_EQ(r.length, 12);
        }
        return true;
    });
    // Types come back in append order: before is 3, page is 2 and image is 101.
    EXPECT_EQ(types, (std::vector<int32_t>{3, 2, 101}));

    // A length that runs past the end: the walk stops before it.
    core::ByteBuffer broken(context);
    // Appends a record of type 3 that claims 1000 bytes, though the buffer holds none after it.
    broken.Set_Write_Pos(broken.Size());
    broken.Write_Int(3);
    broken.Write_Int(1000);
    broken.Write_Int(0);
    int count = 0;
    crawl::for_each_record(broken, [&](const crawl::ContextRecord&) { return ++count < 100; });
    // The three valid records are visited and the broken one is not.
    EXPECT_EQ(count, 3);
}

}  // namespace
