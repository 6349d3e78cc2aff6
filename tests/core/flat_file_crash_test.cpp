// Interruptions and full disks: the store's file is always one whole store,
// and a change that could not be written is reported and not kept.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>

#include "core/flat_file.h"
#include "tests/core/flat_file_fixture.h"

namespace flat_test {
namespace {

using core::FlatFile;
using test_support::file_exists;
using test_support::read_file;
using test_support::write_file;

const std::string kTemp = std::string(kStore) + "__TMP";

// Sets the largest file this process may write and turns the signal that
// would kill it into a failing write, as a full disk does.
void limit_file_size(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

class FlatFileCrashTest : public FlatFileTest {
  protected:
    // A store with an index and a log, left without a compaction.
    void SetUp() override {
        FlatFileTest::SetUp();
        std::optional<FlatFile> store;
        store.emplace().Open(kStore, true, false);
        for (int i = 0; i < 20; ++i) add(*store, "compacted " + std::to_string(i), 30 + i);
        store->Close();
        store.emplace().Open(kStore, true, false);
        for (int i = 0; i < 10; ++i) add(*store, "logged " + std::to_string(i), 10 + i);
        for (const char* key : {"compacted 3", "logged 4", "compacted 17"}) {
            ASSERT_TRUE(store->Remove(store->Find(key)));
            model_.erase(key);
        }
        store.reset();
        old_image_ = read_file(kStore);
    }

    void add(FlatFile& store, const std::string& key, int size) {
        std::string value(static_cast<std::size_t>(size), key.back());
        ASSERT_FALSE(put(store, key, value).Is_Null());
        model_[key] = value;
    }

    void expect_model() {
        FlatFile store;
        store.Open(kStore, true, false);
        EXPECT_FALSE(store.Load_Damaged());
        EXPECT_EQ(contents(store), model_);
    }

    Contents model_;
    std::string old_image_;
};

TEST_F(FlatFileCrashTest, InterruptedCompactionLeavesTheOldOrTheNewStore) {
    // The finished compaction, made on a copy.
    write_file("copy.dat", old_image_);
    int steps = 0;
    {
        FlatFile copy;
        copy.Open("copy.dat", true, false);
        while (copy.Compact_Step()) ++steps;
        ++steps;  // the last step, which returns false
        EXPECT_FALSE(copy.Write_Failed());
    }
    const std::string new_image = read_file("copy.dat");
    ASSERT_NE(new_image, old_image_);
    ASSERT_GT(steps, 40);  // per entry, twice

    for (int stop_after = 1; stop_after <= steps; ++stop_after) {
        SCOPED_TRACE(stop_after);
        write_file(kStore, old_image_);
        int status = run_in_child([stop_after]() -> int {
            FlatFile store;
            store.Open(kStore, true, false);
            for (int i = 0; i < stop_after && store.Compact_Step(); ++i) {
            }
            ::_exit(0);  // the program dies here: no destructor, no close
        });
        ASSERT_EQ(status, 0);
        EXPECT_EQ(read_file(kStore), stop_after < steps ? old_image_ : new_image);
        expect_model();
    }
    // A copy left behind by an interruption is simply overwritten next time.
    write_file(kStore, old_image_);
    run_in_child([steps]() -> int {
        FlatFile store;
        store.Open(kStore, true, false);
        for (int i = 0; i < steps / 2; ++i) store.Compact_Step();
        ::_exit(0);
    });
    EXPECT_TRUE(file_exists(kTemp));
    {
        FlatFile store;
        store.Open(kStore, true, false);
        store.Close();
    }
    EXPECT_FALSE(file_exists(kTemp));
    expect_model();
}

TEST_F(FlatFileCrashTest, AbandonedCompactionRemovesItsCopy) {
    {
        FlatFile store;
        store.Open(kStore, true, false);
        for (int i = 0; i < 10; ++i) store.Compact_Step();
        EXPECT_TRUE(file_exists(kTemp));
    }
    EXPECT_FALSE(file_exists(kTemp));
    EXPECT_EQ(read_file(kStore), old_image_);
}

TEST_F(FlatFileCrashTest, FullDiskDuringCompactionKeepsTheOldFile) {
    for (rlim_t room : {0, 12, 100, 700}) {
        SCOPED_TRACE(room);
        write_file(kStore, old_image_);
        int status = run_in_child([room] {
            FlatFile store;
            store.Open(kStore, true, false);
            limit_file_size(room);
            store.Close();
            return store.Write_Failed() ? 0 : 1;
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(read_file(kStore), old_image_);
        EXPECT_FALSE(file_exists(kTemp));
        expect_model();
    }
}

TEST_F(FlatFileCrashTest, FullDiskFailsPutAndRemoveWithoutLeavingHalfRecords) {
    const std::string value(40, 'v');
    const auto record = static_cast<rlim_t>(put_record(0, value, 0, "x0").size());
    const auto size = static_cast<rlim_t>(old_image_.size());
    int status = run_in_child([&] {
        FlatFile store;
        store.Open(kStore, true, false);
        int32_t count = store.Count();
        // Room for two records and half a third.
        limit_file_size(size + 2 * record + record / 2);
        if (put(store, "x0", value).Is_Null() || put(store, "x1", value).Is_Null()) return 1;
        if (!put(store, "x2", value).Is_Null() || !store.Write_Failed()) return 2;
        if (!store.Find("x2").Is_Null() || store.Count() != count + 2) return 3;
        if (store.File_Size() != static_cast<int64_t>(size + 2 * record)) return 4;
        limit_file_size(size + 2 * record);  // not even a remove fits now
        if (store.Remove(store.Find("x0")) || !store.Write_Failed()) return 5;
        if (store.Find("x0").Is_Null() || !store.Consistent()) return 6;
        ::_exit(0);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file(kStore).size(), size + 2 * record);
    model_["x0"] = value;
    model_["x1"] = value;
    expect_model();
}

}  // namespace
}  // namespace flat_test
