// Damaged and hostile store files: the store loads what is intact before the
// damage, never reads or allocates past the file, and stays usable.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/flat_file.h"
#include "tests/core/flat_file_fixture.h"

namespace flat_test {
namespace {

using core::FlatFile;
using test_support::read_file;
using test_support::write_file;

// One time stamp shared by every hand-built index entry and put record below.
constexpr int32_t kStamp = 1000;

// A compacted pair a, b, then the log: put c, remove a, put d.
struct Base {
    // Twelve header bytes plus two 18-byte index entries put a's data at 48 and b's at 52. Each
    // later record starts where the one before ends, and that end is its position argument.
    std::string compact = compacted({{"a", "AAAA"}, {"b", "BB"}}, kStamp);  // 54 bytes
    std::string put_c = put_record(54, "CCC", kStamp, "c");                 // to 79
    std::string remove_a = remove_record("a");                              // to 93
    std::string put_d = put_record(93, "D", kStamp, "d");                   // to 116
    std::string whole() const { return compact + put_c + remove_a + put_d; }
};

// Loads the image and checks what every loaded store must satisfy: its index
// is whole, every record can be read, and a compaction keeps all of it.
Contents load(const std::string& image) {
    write_file(kStore, image);
    Contents loaded;
    {
        FlatFile store;
        store.Open(kStore, true, false);
        EXPECT_TRUE(store.Consistent());
        loaded = contents(store);
        // The second open reads the file that Close left, so any record lost in that rewrite shows
        // up as a difference from loaded.
        store.Close();
    }
    FlatFile again;
    again.Open(kStore, true, false);
    EXPECT_EQ(contents(again), loaded) << "after compaction";
    // A file rewritten by Close must load without damage, even when the image it started from was
    // damaged.
    EXPECT_FALSE(again.Load_Damaged());
    return loaded;
}

TEST_F(FlatFileTest, FileCutAtAnyByteLoadsWhatPrecedesTheCut) {
    const Base base;
    const std::string whole = base.whole();
    ASSERT_EQ(whole.size(), 116U);
    // A record counts only once all its bytes are present. For example, cut 60 lies inside put c
    // (54 to 78), so only a and b load. Cut 100 lies inside put d, so a is already removed and d
    // is absent.
    auto expected = [](std::size_t cut) -> Contents {
        if (cut < 52) return {};  // header, index or a's data cut: nothing is whole
        if (cut < 54) return {{"a", "AAAA"}};
        if (cut < 79) return {{"a", "AAAA"}, {"b", "BB"}};
        if (cut < 93) return {{"a", "AAAA"}, {"b", "BB"}, {"c", "CCC"}};
        if (cut < 116) return {{"b", "BB"}, {"c", "CCC"}};
        return {{"b", "BB"}, {"c", "CCC"}, {"d", "D"}};
    };
    // Cuts run from the empty file to the whole one, 117 images, so every record boundary and
    // every byte inside a record is tried.
    for (std::size_t cut = 0; cut <= whole.size(); ++cut)
        EXPECT_EQ(load(whole.substr(0, cut)), expected(cut)) << "cut at " << cut;
}

TEST_F(FlatFileTest, DamagedRecordsEndLoadingThere) {
    const Base base;
    auto with_d = [&base](const std::string& d) {
        return base.compact + base.put_c + base.remove_a + d;
    };
    std::string wrong_mark = base.put_d;
    // The last 4 bytes of a put are its end mark. Here they become a value one above kMark.
    wrong_mark.replace(wrong_mark.size() - 4, 4, le32(0x0ABCDEF1));
    // Three 18-byte entries end at 66, and the data "123" gives b byte 66, a byte 67 and b again
    // byte 68. The expected result keeps the first b ("1") and drops the second.
    std::string unsorted_index = header(3, 3 * 18) + index_entry(66, 1, kStamp, "b") +
                                 index_entry(67, 1, kStamp, "a") + index_entry(68, 1, kStamp, "b") +
                                 "123";
    std::string outside = put_record(93, "E", kStamp, "e");
    // Bytes 5 to 8 of the record are the data offset of its index entry, just after the size and
    // "E".
    outside.replace(5, 4, le32(5000));  // its data offset points past the file
    const Contents bc = {{"b", "BB"}, {"c", "CCC"}};
    struct Row {
        const char* what;
        std::string image;
        Contents expected;
    };
    // Each row pairs an image with what must load from it. For example, a header claiming 50
    // entries in a 36-byte index still yields a and b from the index, then the log's c, a's
    // removal and d.
    const std::vector<Row> rows = {
        {"wrong end mark in the log", with_d(wrong_mark), bc},
        {"put of size 0", with_d(le32(0) + base.put_d.substr(4)), bc},
        {"record of size -2", with_d(le32(-2) + base.put_d.substr(4)), bc},
        {"record larger than the file", with_d(le32(1 << 30) + base.put_d.substr(4)), bc},
        {"negative record size", with_d(le32(INT32_MIN) + base.put_d.substr(4)), bc},
        {"key without terminator at the end",
         with_d(le32(1) + "X" + le32(97) + le32(1) + le32(kStamp) + "unterminated"), bc},
        {"remove record with a wrong mark",
         base.compact + base.put_c + le32(-1) + le32(0) + "a" + '\0' + le32(kMark) + base.put_d,
         {{"a", "AAAA"}, {"b", "BB"}, {"c", "CCC"}}},
        {"put whose data lies elsewhere is skipped",
         base.compact + base.put_c + base.remove_a + outside +
             put_record(93 + static_cast<int64_t>(outside.size()), "F", kStamp, "f"),
         {{"b", "BB"}, {"c", "CCC"}, {"f", "F"}}},
        {"huge index size", header(2, INT32_MAX) + base.whole().substr(12), {}},
        {"negative index size", header(2, -36) + base.whole().substr(12), {}},
        {"index count beyond its entries",
         header(50, 36) + base.whole().substr(12),
         {{"b", "BB"}, {"c", "CCC"}, {"d", "D"}}},
        {"index entry pointing past the file",
         header(2, 36) + index_entry(48, 4, kStamp, "a") + index_entry(52, 1 << 20, kStamp, "b") +
             "AAAABB",
         {{"a", "AAAA"}}},
        {"wrong end mark in the index",
         header(2, 36) + index_entry(48, 4, kStamp, "a") +
             index_entry(52, 2, kStamp, "b").substr(0, 14) + le32(7) + "AAAABB" + base.put_c,
         {{"a", "AAAA"}}},
        {"index out of order, a key twice", unsorted_index, {{"a", "2"}, {"b", "1"}}},
    };
    for (const Row& row : rows) EXPECT_EQ(load(row.image), row.expected) << row.what;
}

TEST_F(FlatFileTest, ChangesAfterDamageSurviveAReopenWithoutCompaction) {
    const Base base;
    // Put d starts at 93, so 100 bytes keep only 7 of its 23.
    const std::string torn = base.whole().substr(0, 100);  // put d cut off
    // The expected file below ends right after the new records in both cases, so the 500 trailing
    // bytes are dropped along with the torn record.
    for (const std::string& image : {torn, torn + std::string(500, '\xff')}) {
        write_file(kStore, image);
        int32_t stamp = 0;
        {
            FlatFile store;
            store.Open(kStore, true, false);
            EXPECT_TRUE(store.Load_Damaged());
            core::FlatHandle e = put(store, "e", "EE");
            EXPECT_FALSE(e.Is_Null());
            // The stamp is read back because put_record needs it to build the expected bytes.
            stamp = store.Time_Stamp(e);
            EXPECT_TRUE(store.Remove(store.Find("b")));
        }
        // The new records took the damaged bytes' place.
        EXPECT_EQ(read_file(kStore), base.compact + base.put_c + base.remove_a +
                                         put_record(93, "EE", stamp, "e") + remove_record("b"));
        // The store above went out of scope without Close. This open therefore reads the log
        // written after the damage and must find it intact.
        FlatFile store;
        store.Open(kStore, true, false);
        EXPECT_FALSE(store.Load_Damaged());
        EXPECT_EQ(contents(store), (Contents{{"c", "CCC"}, {"e", "EE"}}));
    }
}

TEST_F(FlatFileTest, RandomBytesAndFlippedBitsNeverBreakLoading) {
    // A fixed seed keeps every round repeatable.
    std::mt19937 random(11);
    const std::string whole = Base().whole();
    for (int round = 0; round < 300; ++round) {
        std::string image;
        // Even rounds flip 1 to 4 bits of a valid image. Odd rounds follow a valid first header
        // word with up to 199 random bytes.
        if (round % 2 == 0) {
            image = whole;
            for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
                image[random() % image.size()] ^= static_cast<char>(1 << (random() % 8));
        } else {
            image = le32(111);
            for (std::size_t n = random() % 200; n > 0; --n) image += static_cast<char>(random());
        }
        SCOPED_TRACE(round);
        // No contents are expected here. load's own checks, consistency and an unchanged reload,
        // are the test.
        load(image);
    }
}

}  // namespace
}  // namespace flat_test
