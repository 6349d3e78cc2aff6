// The files database's maintenance without windows: the maximum as the
// dialog's field gives it, what OK decides, and the compaction run a few
// steps at a time, to its end or to a failure that leaves the store whole.
#include "app/files_maintenance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "app/preferences_form.h"
#include "crawl/found_files.h"
#include "project/settings_tables.h"
#include "tests/support/data_dir_test.h"

namespace {

TEST(FilesMaintenance, TheMaximumFieldReadsAsWholeMegabytes) {
    const std::pair<const char*, int32_t> cases[] = {
        {"1.90M", 1000000},  // a maximum of one point nine megabytes
        {"1.9", 1000000},
        {"2.00M", 2000000},
        {"3", 3000000},
        {" 4.50m ", 4000000},
        {"0.50M", 0},
        {"", 0},
        {"abc", 0},
        {"-2.00M", 0},
        {"1.5MB", 0},
        {"M", 0},
        {"2147.00M", 2147000000},
        {"9999M", 2147000000},  // the largest the preference holds
    };
    for (const auto& [field, bytes] : cases) EXPECT_EQ(app::maximum_bytes(field), bytes) << field;
}

TEST(FilesMaintenance, TheProgressBarTakesAStepPerThousandBytesAtLeastTen) {
    const std::pair<int64_t, int> cases[] = {
        {0, 10}, {9999, 10}, {10000, 10}, {10999, 10}, {11000, 11}, {2500000, 2500},
    };
    for (const auto& [size, range] : cases) EXPECT_EQ(app::compaction_range(size), range) << size;
}

class FilesStoreTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        project::preferences() = {};
        store = crawl::Found_Files_Open();
        ASSERT_NE(store, nullptr);
        // Records, and as many removed again: the log holds both until a
        // compaction drops what was removed.
        const std::string data(200, 'x');
        for (int i = 0; i < 300; ++i) {
            const std::string key = "song" + std::to_string(i) + ".mp3";
            ASSERT_FALSE(store->Put(key.c_str(), data.data(), 200).Is_Null());
            if (i % 2 == 1) {
                ASSERT_TRUE(store->Remove(store->Find(key.c_str())));
            }
        }
    }
    void TearDown() override {
        while (crawl::Found_Files() != nullptr) crawl::Found_Files_Close();
        project::preferences() = {};
        DataDirTest::TearDown();
    }

    // Runs the compaction as the dialog does, counting its turns.
    static int run(app::FilesCompaction& compaction) {
        int turns = 1;
        while (app::compaction_step(compaction, 16)) ++turns;
        return turns;
    }

    core::FlatFile* store = nullptr;
};

TEST_F(FilesStoreTest, OkClosesWhenTheDatabaseFitsAndCompactsOnlyOnce) {
    const int64_t size = app::files_database_size();
    ASSERT_GT(size, 0);
    struct Case {
        const char* field;
        bool compacted;
        app::MaintenanceAction action;
        int32_t stored;
    };
    const Case cases[] = {
        {"5.00M", false, app::MaintenanceAction::kClose, 5000000},
        {"0.00M", false, app::MaintenanceAction::kCompact, 0},
        {"0.00M", true, app::MaintenanceAction::kStay, 0},
        {"1", true, app::MaintenanceAction::kClose, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.compacted ? " after compacting" : ""));
        EXPECT_EQ(app::maintenance_ok(c.field, c.compacted), c.action);
        EXPECT_EQ(project::preferences().files_store_limit, c.stored);
    }
}

TEST_F(FilesStoreTest, TheCompactionRunsInStepsToItsEndAndDropsRemovedRecords) {
    const int64_t before = app::files_database_size();
    app::FilesCompaction compaction;
    float last = 0;
    int turns = 1;
    while (app::compaction_step(compaction, 16)) {
        ++turns;
        EXPECT_GE(app::compaction_progress(), last);
        last = app::compaction_progress();
    }
    EXPECT_GT(turns, 5) << "the work is spread over several turns";
    EXPECT_TRUE(compaction.finished);
    EXPECT_FALSE(compaction.failed);
    EXPECT_FLOAT_EQ(app::compaction_progress(), 1.0F);
    EXPECT_LT(app::files_database_size(), before);
    EXPECT_EQ(store->Count(), 150);
    EXPECT_TRUE(store->Consistent());
    EXPECT_FALSE(store->Find("song0.mp3").Is_Null());
    EXPECT_TRUE(store->Find("song1.mp3").Is_Null());
    // A step after the end does nothing.
    EXPECT_FALSE(app::compaction_step(compaction, 16));
}

TEST_F(FilesStoreTest, AFailedCompactionLeavesTheStoreAsItWas) {
    const std::string file = test_support::read_file("files.dat");
    const int64_t before = app::files_database_size();
    // The copy's name is taken by a folder: the copy cannot be written.
    ASSERT_EQ(
        ::mkdir((std::string(crawl::kFoundFilesFile) + core::FlatFile::kTempSuffix).c_str(), 0755),
        0);
    app::FilesCompaction compaction;
    run(compaction);
    EXPECT_TRUE(compaction.finished);
    EXPECT_TRUE(compaction.failed);
    EXPECT_EQ(test_support::read_file("files.dat"), file);
    EXPECT_EQ(app::files_database_size(), before);
    EXPECT_EQ(store->Count(), 150);
    EXPECT_TRUE(store->Consistent());
    // The store goes on: a record stored afterwards is there, and once the
    // way is free a compaction succeeds.
    EXPECT_FALSE(store->Put("late.mp3", "ID3", 3).Is_Null());
    ASSERT_EQ(::rmdir((std::string(crawl::kFoundFilesFile) + core::FlatFile::kTempSuffix).c_str()),
              0);
    app::FilesCompaction again;
    run(again);
    EXPECT_FALSE(again.failed);
    EXPECT_EQ(store->Count(), 151);
    EXPECT_LT(app::files_database_size(), before);
}

TEST(FilesMaintenance, WithoutAStoreTheCompactionFailsAtOnce) {
    ASSERT_EQ(crawl::Found_Files(), nullptr);
    app::FilesCompaction compaction;
    EXPECT_FALSE(app::compaction_step(compaction, 16));
    EXPECT_TRUE(compaction.failed);
}

}  // namespace
