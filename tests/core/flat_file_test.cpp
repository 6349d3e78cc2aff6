// The store's main paths: the file it writes, byte for byte; puts, finds,
// removes and their log replay; key order; handles; stepping and progress.
#include "core/flat_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/exc.h"
#include "tests/core/flat_file_fixture.h"

namespace flat_test {
namespace {

using core::FlatFile;
using core::FlatHandle;
using test_support::read_file;
using test_support::write_file;

TEST_F(FlatFileTest, OneRecordClosedAndReopened) {
    int32_t stamp = 0;
    {
        FlatFile store;
        store.Open(kStore, true, false);
        // A fresh open writes only the 12-byte empty header.
        EXPECT_EQ(read_file(kStore), header(0, 0));
        FlatHandle h = put(store, "a", "wxyz");
        ASSERT_FALSE(h.Is_Null());
        stamp = store.Time_Stamp(h);
        EXPECT_NE(stamp, 0);
        // One put is one log record at the end of the file.
        EXPECT_EQ(read_file(kStore), header(0, 0) + put_record(12, "wxyz", stamp, "a"));
        store.Close();
        EXPECT_FALSE(store.Is_Open());
    }
    // Close rewrites the file as header, index and data. The one 18-byte entry follows the 12-byte
    // header, so the data starts at 30.
    EXPECT_EQ(read_file(kStore), header(1, 18) + index_entry(30, 4, stamp, "a") + "wxyz");

    FlatFile store;
    store.Open(kStore, true, false);
    FlatHandle h = store.Find("a");
    ASSERT_FALSE(h.Is_Null());
    core::ByteBuffer data;
    ASSERT_TRUE(store.Get(h, data));
    EXPECT_EQ(std::string(data.Data(), 4), "wxyz");
    EXPECT_EQ(data.Write_Pos(), 4);
    EXPECT_EQ(store.Time_Stamp(h), stamp);
    EXPECT_STREQ(store.Key(h), "a");
    EXPECT_EQ(store.Count(), 1);
    EXPECT_EQ(store.Data_Bytes(), 4);
}

TEST_F(FlatFileTest, RemoveAppendsARemoveRecord) {
    FlatFile store;
    store.Open(kStore, false, false);
    FlatHandle h = put(store, "key", "v");
    std::string before = read_file(kStore);
    ASSERT_TRUE(store.Remove(h));
    // Removing "key" appends 16 bytes: the -1 size, a mark, the key with its 0 byte, and a second
    // mark.
    EXPECT_EQ(read_file(kStore), before + remove_record("key"));
    EXPECT_TRUE(store.Find("key").Is_Null());
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.Data_Bytes(), 0);
    EXPECT_FALSE(store.Remove(h));  // the handle died with its record
}

TEST_F(FlatFileTest, PutOfAnExistingKeyChangesNothing) {
    FlatFile store;
    store.Open(kStore, true, false);
    FlatHandle first = put(store, "song.mp3", "first");
    std::string file = read_file(kStore);
    // A second put of the same key returns a null handle but is not a write failure. The file, the
    // handle Find returns and the stored value all stay as the first put left them.
    EXPECT_TRUE(put(store, "song.mp3", "second").Is_Null());
    EXPECT_FALSE(store.Write_Failed());
    EXPECT_EQ(read_file(kStore), file);
    EXPECT_EQ(store.Find("song.mp3"), first);
    EXPECT_EQ(contents(store), (Contents{{"song.mp3", "first"}}));
}

TEST_F(FlatFileTest, LogIsReplayedWhenReopenedWithoutCompaction) {
    // Closing compacts; a store object that just goes away does not, like a
    // program that crashed.
    {
        FlatFile store;
        store.Open(kStore, true, false);
        put(store, "a", "1");
        put(store, "b", "2");
        put(store, "c", "3");
        store.Close();
    }
    {
        FlatFile store;
        store.Open(kStore, true, false);
        // The log now holds a put of d, removals of a and d, d again, a put of e and a removal of
        // e. Replay must apply them in that order, so the later d wins and e ends absent.
        put(store, "d", "4");
        EXPECT_TRUE(store.Remove(store.Find("a")));
        EXPECT_TRUE(store.Remove(store.Find("d")));
        put(store, "d", "new");  // removed, then stored again
        put(store, "e", "5");
        EXPECT_TRUE(store.Remove(store.Find("e")));
    }
    FlatFile store;
    store.Open(kStore, true, false);
    EXPECT_EQ(contents(store), (Contents{{"b", "2"}, {"c", "3"}, {"d", "new"}}));
    EXPECT_FALSE(store.Load_Damaged());
}

TEST_F(FlatFileTest, LogOfAStoreNeverCompactedIsReplayed) {
    {
        FlatFile store;
        store.Open(kStore, true, false);
        // No Close runs, so the file is the empty header followed by two put records, and the next
        // open finds everything in the log.
        put(store, "only in the log", std::string(300, 'x'));
        put(store, "second", "y");
    }
    FlatFile store;
    store.Open(kStore, true, false);
    EXPECT_EQ(contents(store),
              (Contents{{"only in the log", std::string(300, 'x')}, {"second", "y"}}));
}

TEST_F(FlatFileTest, KeysComeInUnsignedByteOrderWithTheEmptyKeyFirst) {
    const std::vector<std::string> in = {"b", "a", "\xC3\xA9t\xC3\xA9", "B", "ab", "", "a b"};
    // The order compares unsigned bytes. "B" (0x42) comes before "a" (0x61), and "a b" before "ab"
    // because a space is below "b". The key starting with byte 0xC3 comes last, where signed chars
    // would have put it first.
    const std::vector<std::string> order = {"", "B", "a", "a b", "ab", "b", "\xC3\xA9t\xC3\xA9"};
    auto keys = [](const FlatFile& store) {
        std::vector<std::string> seen;
        for (FlatHandle h = store.First(); !h.Is_Null(); h = store.Next(h))
            seen.emplace_back(store.Key(h));
        return seen;
    };
    {
        FlatFile store;
        store.Open(kStore, true, false);
        for (const auto& key : in) EXPECT_FALSE(put(store, key, "v").Is_Null()) << key;
        EXPECT_EQ(keys(store), order);
    }
    for (int round = 0; round < 2; ++round) {  // from the log, then from the index
        // Round 0 finds only the log, because the block above ended without Close. Its own Close
        // compacts, so round 1 reads the index.
        FlatFile store;
        store.Open(kStore, true, false);
        EXPECT_EQ(keys(store), order) << "round " << round;
        store.Close();
    }
}

TEST_F(FlatFileTest, HandleWithAnAlteredCheckWordIsRejected) {
    FlatFile store;
    store.Open(kStore, true, false);
    put(store, "first", "1");
    FlatHandle h = put(store, "second", "2");
    ASSERT_TRUE(h.Checks_Out());

    core::ByteBuffer data;
    // The bad handles are a default one, three copies of h with one bit flipped in a single check
    // word each, and one made by For that passes its checks but names no record.
    std::vector<FlatHandle> bad = {FlatHandle{}};
    for (int word = 0; word < 3; ++word) {
        FlatHandle altered = h;
        uint32_t* words[] = {&altered.check1, &altered.check2, &altered.check3};
        *words[word] ^= 1;
        bad.push_back(altered);
    }
    bad.push_back(FlatHandle::For(h.identity + 1000));  // checks out, names nothing
    for (const FlatHandle& b : bad) {
        EXPECT_FALSE(store.Get(b, data));
        EXPECT_FALSE(store.Remove(b));
        EXPECT_EQ(store.Key(b), nullptr);
        EXPECT_EQ(store.Time_Stamp(b), 0);
        EXPECT_TRUE(store.Next(b).Is_Null());
    }
    // None of the rejected calls changed the store: both records remain, and h still reads its one
    // byte.
    EXPECT_EQ(store.Count(), 2);
    ASSERT_TRUE(store.Get(h, data));
    EXPECT_EQ(data.Write_Pos(), 1);
}

// The log has no form for an empty record: it is kept from the next
// compaction on.
TEST_F(FlatFileTest, RecordWithoutDataIsKeptByCompaction) {
    {
        FlatFile store;
        store.Open(kStore, true, false);
        // A null pointer with size 0 still makes a record but appends nothing. Get must clear the
        // buffer, which held junk.
        FlatHandle h = store.Put("empty", nullptr, 0);
        ASSERT_FALSE(h.Is_Null());
        core::ByteBuffer data;
        data.Append("junk");
        EXPECT_TRUE(store.Get(h, data));
        EXPECT_EQ(data.Write_Pos(), 0);
        EXPECT_EQ(read_file(kStore), header(0, 0));  // nothing to append
        store.Close();
    }
    FlatFile store;
    store.Open(kStore, true, false);
    EXPECT_EQ(contents(store), (Contents{{"empty", ""}}));
}

TEST_F(FlatFileTest, NullKeyIsTheEmptyKey) {
    FlatFile store;
    store.Open(kStore, true, false);
    // A null key is stored and found as the empty key.
    FlatHandle h = store.Put(nullptr, "x", 1);
    ASSERT_FALSE(h.Is_Null());
    EXPECT_EQ(store.Find(""), h);
    EXPECT_EQ(store.Find(nullptr), h);
    EXPECT_STREQ(store.Key(h), "");
}

TEST_F(FlatFileTest, ManyChangesAgreeWithAModelAcrossReopens) {
    // The fixed seed keeps the run repeatable. 3000 artists times 40 suffix lengths make repeated
    // keys common, so duplicate puts and removes of present keys both occur.
    std::mt19937 random(7);
    Contents model;
    auto name = [&random] {
        std::string key = "Artist " + std::to_string(random() % 3000) + " - Track";
        return key + std::string(random() % 40, 'x') + ".mp3";
    };
    std::optional<FlatFile> store;
    store.emplace().Open(kStore, true, false);
    for (int i = 0; i < 12000; ++i) {
        std::string key = name();
        // About a third of the steps look a key up and remove it when the model has it. The rest
        // put, which must succeed exactly when the key is new.
        if (random() % 3 == 0) {
            FlatHandle h = store->Find(key.c_str());
            EXPECT_EQ(h.Is_Null(), model.count(key) == 0);
            if (!h.Is_Null()) {
                EXPECT_TRUE(store->Remove(h));
                model.erase(key);
            }
        } else {
            std::string value(1 + random() % 300, static_cast<char>('a' + i % 26));
            bool fresh = model.count(key) == 0;
            EXPECT_EQ(!put(*store, key, value).Is_Null(), fresh);
            if (fresh) model[key] = value;
        }
        // Reopens happen at i = 3999, 7999 and 11999. The first and last close first and so
        // compact. At 7999, emplace destroys the store without Close, and the reopen replays the
        // log.
        if (i % 4000 == 3999) {
            ASSERT_TRUE(store->Consistent());
            // Alternately compacted and left with its log.
            if (i % 8000 == 3999) store->Close();
            store.emplace().Open(kStore, true, false);
            ASSERT_EQ(contents(*store), model);
        }
    }
    EXPECT_TRUE(store->Consistent());
    EXPECT_EQ(store->Count(), static_cast<int32_t>(model.size()));
}

TEST_F(FlatFileTest, LoadingAndCompactionStepWithRisingProgress) {
    Contents model;
    {
        FlatFile store;
        store.Open(kStore, true, false);
        for (int i = 0; i < 50; ++i) {
            model["key" + std::to_string(i)] = std::string(i, 'v');
            put(store, "key" + std::to_string(i), std::string(i, 'v'));
        }
        store.Close();
        store.Open(kStore, true, false);
        for (int i = 50; i < 60; ++i) {
            model["key" + std::to_string(i)] = "log";
            put(store, "key" + std::to_string(i), "log");
        }
    }

    FlatFile store;
    store.Open(kStore, true, true);  // the caller steps the loading
    float last = store.Progress();
    int steps = 0;
    // Progress may not fall between steps and ends at exactly 1. After that, further steps return
    // false.
    while (store.Load_Step()) {
        EXPECT_GE(store.Progress(), last);
        last = store.Progress();
        ++steps;
    }
    EXPECT_FLOAT_EQ(store.Progress(), 1.0F);
    EXPECT_GE(steps, 60);  // one step per entry and per log record
    EXPECT_FALSE(store.Load_Step());
    EXPECT_EQ(contents(store), model);

    last = 0;
    while (store.Compact_Step()) {
        EXPECT_GE(store.Progress(), last);
        last = store.Progress();
    }
    EXPECT_FLOAT_EQ(store.Progress(), 1.0F);
    EXPECT_FALSE(store.Write_Failed());
    // compacted gives every entry one stamp, so this image matches only when all 60 puts got
    // key0's stamp.
    EXPECT_EQ(read_file(kStore), compacted(model, store.Time_Stamp(store.Find("key0"))));
    EXPECT_EQ(contents(store), model);  // reads from the new file
    put(store, "later", "x");           // appends to the new file
    model["later"] = "x";
    store.Close();
    store.Open(kStore, true, false);
    EXPECT_EQ(contents(store), model);
}

TEST_F(FlatFileTest, ChangesWhileSteppingFinishTheStepsFirst) {
    {
        FlatFile store;
        store.Open(kStore, true, false);
        for (int i = 0; i < 10; ++i) put(store, "k" + std::to_string(i), "v");
    }
    FlatFile store;
    store.Open(kStore, true, true);
    store.Load_Step();
    put(store, "k3", "again");  // finishes loading, so the key is known to exist
    EXPECT_EQ(store.Count(), 10);
    // Two steps leave a compaction under way. The remove must still reach the file that survives
    // it, as the count after reopening shows.
    store.Compact_Step();
    store.Compact_Step();
    EXPECT_TRUE(store.Remove(store.Find("k5")));
    EXPECT_EQ(store.Count(), 9);
    store.Close();
    store.Open(kStore, true, false);
    EXPECT_EQ(store.Count(), 9);
    EXPECT_TRUE(store.Find("k5").Is_Null());
}

TEST_F(FlatFileTest, CloseCompactsOnlyWhenTheCountChanged) {
    FlatFile store;
    store.Open(kStore, true, false);
    put(store, "a", "1");
    while (store.Compact_Step()) {
    }
    std::string compact = read_file(kStore);
    // A put and a remove leave the count as it was: the log stays.
    put(store, "b", "2");
    store.Remove(store.Find("a"));
    store.Close();
    // A compacted file would hold just b's entry and one data byte, 31 bytes, the same size as the
    // earlier image with a. The larger size shows the log was kept.
    EXPECT_GT(read_file(kStore).size(), compact.size());
    store.Open(kStore, true, false);
    EXPECT_EQ(contents(store), (Contents{{"b", "2"}}));
}

TEST_F(FlatFileTest, FileThatIsNotAStoreIsReplacedByAnEmptyOne) {
    for (bool create_new : {false, true}) {
        // The first word is 112 instead of the 111 a header starts with, so the file is not loaded
        // as a store in either create_new mode.
        write_file(kStore, le32(112) + "some other file");
        FlatFile store;
        store.Open(kStore, true, create_new);
        EXPECT_EQ(store.Count(), 0);
        EXPECT_EQ(read_file(kStore), header(0, 0));
    }
}

TEST_F(FlatFileTest, OpenFailureRaisesLevelThree) {
    ASSERT_EQ(::mkdir("a directory", 0755), 0);
    // A directory, a path below directories that do not exist, and an empty name must all fail to
    // open.
    for (const char* name : {"a directory", "missing/dir/store.dat", ""}) {
        FlatFile store;
        try {
            store.Open(name, true, false);
            FAIL() << name << " opened";
        } catch (const core::tExc& e) {
            EXPECT_STREQ(e.message(), "File creation failed. Check R/W attributes.");
            EXPECT_EQ(e.level(), core::kExcStore);
        }
        // After the failed Open the store stays closed, and later calls return null handles.
        EXPECT_FALSE(store.Is_Open());
        EXPECT_TRUE(store.First().Is_Null());
        EXPECT_TRUE(put(store, "a", "b").Is_Null());
    }
}

TEST_F(FlatFileTest, GetFromAFileCutShortByAnotherProgramFails) {
    FlatFile store;
    store.Open(kStore, true, false);
    FlatHandle h = put(store, "a", std::string(100, 'x'));
    // Put wrote the 100 data bytes from position 16, so a file cut to 50 bytes ends inside them.
    // Get must fail and leave the buffer empty rather than return a partial value.
    ASSERT_EQ(::truncate(kStore, 50), 0);
    core::ByteBuffer data;
    EXPECT_FALSE(store.Get(h, data));
    EXPECT_EQ(data.Write_Pos(), 0);
}

}  // namespace
}  // namespace flat_test
