/*
 * Tests the store of found media files: opening and closing it by a count of users, storing a
 * crawled page under its name, loading it back through the returned handle, and matching search
 * text against a stored entry. Each test starts with the store open, and teardown closes it once
 * for every user still counted. Stored pages keep their name, address and depth, but their link
 * context is cut down to a single image record or to nothing. Names are unique across reopenings:
 * the first page stored under a name keeps it.
 */
#include "crawl/found_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/crawl/recording_owner.h"
#include "tests/support/data_dir_test.h"

namespace {

class FoundFilesTest : public test_support::DataDirTest {
  protected:
    // A null store here stops the test before any step can run against a closed store.
    void SetUp() override {
        DataDirTest::SetUp();
        ASSERT_NE(crawl::Found_Files_Open(), nullptr);
    }
    // Closing once per counted user means tests that open a second time, or whose open failed but
    // was still counted, still leave the store fully closed.
    void TearDown() override {
        while (crawl::Found_Files_Users() > 0) crawl::Found_Files_Close();
        DataDirTest::TearDown();
    }

    // Depth and source are fixed so a test can check that they survive the round trip, as depth
    // does below.
    static crawl::CrawlPage found(const char* name, const char* url) {
        crawl::CrawlPage p;
        p.name = name;
        p.url.set(url);
        p.source.set("http://site.test/list.html");
        p.depth = 2;
        p.tag = 10;
        return p;
    }
};

// The context holds a page record, a text record and two image records, in that order.
TEST_F(FoundFilesTest, OnlyTheImageRecordIsKept) {
    crawl::CrawlPage p = found("Song.mp3", "http://site.test/a/Song.mp3");
    crawl::append_page_record(p.link_context, crawl::kRecordPage, found("x", "http://x.test/"));
    crawl::append_text_record(p.link_context, crawl::kRecordBefore, "before");
    crawl::append_record(p.link_context, crawl::kRecordImage, [](core::ByteBuffer& b) {
        b.Write_Int(640);
        b.Write_Int(480);
        b.Write_Int(12345);
    });
    // This second image record is written after the first and does not come back.
    crawl::append_record(p.link_context, crawl::kRecordImage,
                         [](core::ByteBuffer& b) { b.Write_Int(1); });
    core::FlatHandle h = crawl::Store_Found_File(p);
    ASSERT_FALSE(h.Is_Null());

    crawl::CrawlPage back;
    ASSERT_TRUE(crawl::Load_Found_File(h, back));
    EXPECT_EQ(back.name.View(), "Song.mp3");
    EXPECT_EQ(back.Address_Text(), "http://site.test/a/Song.mp3");
    EXPECT_EQ(back.depth, 2);
    std::vector<int32_t> values;
    int records = 0;
    crawl::for_each_record(back.link_context, [&](const crawl::ContextRecord& r) {
        ++records;
        EXPECT_EQ(r.type, crawl::kRecordImage);
        // 12 bytes are the three 4-byte ints of the first image record, so the payload is read as
        // three ints.
        EXPECT_EQ(r.length, 12);
        for (int i = 0; i < 3; ++i) {
            int32_t v = 0;
            std::memcpy(&v, r.payload + 4 * i, 4);
            values.push_back(v);
        }
        return true;
    });
    EXPECT_EQ(records, 1);
    EXPECT_EQ(values, (std::vector<int32_t>{640, 480, 12345}));

    // Without an image record the context is emptied.
    crawl::CrawlPage plain = found("Other.mp3", "http://site.test/b/Other.mp3");
    crawl::append_text_record(plain.link_context, crawl::kRecordAfter, "after");
    core::FlatHandle h2 = crawl::Store_Found_File(plain);
    ASSERT_TRUE(crawl::Load_Found_File(h2, back));
    // A text record alone counts as no image record, so nothing of the context is stored.
    EXPECT_EQ(back.link_context.Size(), 0);
    // A null handle loads nothing and reports false.
    EXPECT_FALSE(crawl::Load_Found_File(core::FlatHandle{}, back));
}

TEST_F(FoundFilesTest, TheFirstOfTwoNamesIsKeptAcrossRuns) {
    EXPECT_FALSE(crawl::Store_Found_File(found("Song.mp3", "http://one.test/Song.mp3")).Is_Null());
    // The second store under the same name, from another host, is refused with a null handle.
    EXPECT_TRUE(crawl::Store_Found_File(found("Song.mp3", "http://two.test/Song.mp3")).Is_Null());
    crawl::Found_Files_Close();
    // After the only user closes, the global store pointer is null.
    EXPECT_EQ(crawl::Found_Files(), nullptr);
    ASSERT_NE(crawl::Found_Files_Open(), nullptr);
    // Reopening reads the entry back from the data directory, found by the same name.
    core::FlatHandle h = crawl::Found_Files()->Find("Song.mp3");
    crawl::CrawlPage back;
    ASSERT_TRUE(crawl::Load_Found_File(h, back));
    EXPECT_EQ(back.Address_Text(), "http://one.test/Song.mp3");
}

TEST_F(FoundFilesTest, MatchingTakesTheNameWithoutCaseAndTheAddressWithCase) {
    core::FlatHandle h =
        crawl::Store_Found_File(found("Blue Moon.mp3", "http://site.test/Jazz/bm.mp3"));
    struct Row {
        const char* text;
        bool matches;
    };
    const Row rows[] = {
        {"blue moon", true}, {"MOON", true}, {"Jazz", true}, {"jazz", false}, {"rock", false}};
    for (const Row& r : rows) EXPECT_EQ(crawl::Found_File_Matches(h, r.text), r.matches) << r.text;
}

TEST_F(FoundFilesTest, TheLastUserCloses) {
    ASSERT_NE(crawl::Found_Files_Open(), nullptr);
    // SetUp counted one user; this open makes two.
    EXPECT_EQ(crawl::Found_Files_Users(), 2);
    crawl::Found_Files_Close();
    // With one user left, the store stays open.
    EXPECT_NE(crawl::Found_Files(), nullptr);
    crawl::Found_Files_Close();
    EXPECT_EQ(crawl::Found_Files(), nullptr);
}

TEST_F(FoundFilesTest, AStoreThatCannotBeOpenedIsReported) {
    while (crawl::Found_Files_Users() > 0) crawl::Found_Files_Close();
    std::filesystem::remove("files.dat");
    // With the existing store removed, a directory put in its place makes the open fail.
    std::filesystem::create_directory("files.dat");  // cannot be opened as a file
    test_support::CapturedMessages messages;
    EXPECT_EQ(crawl::Found_Files_Open(), nullptr);
    // The failed open still counts a user, so the teardown loop still has one close to make.
    EXPECT_EQ(crawl::Found_Files_Users(), 1);
    // One failure produces two shown messages. The first pairs the file name with the text shown.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0], (std::pair<std::string, std::string>{
                                     "files.dat", "Error opening file, must not be read only."}));
    // With no store open, storing yields a null handle rather than a stored entry.
    EXPECT_TRUE(crawl::Store_Found_File(found("a", "http://a.test/a.mp3")).Is_Null());
}

}  // namespace
