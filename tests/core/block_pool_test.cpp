/*
 * Tests BlockPool, which hands out fixed-size payload blocks carved from pages, and PoolOf, which
 * builds objects in such a pool. The tests check page counts as the pool grows, and the alignment
 * and zeroing of payloads. They also check last-in-first-out reuse, refusal of bad give-backs, and
 * guard bytes after each payload. Failures raise tExc at pool level and are written to
 * Default.log, so those tests run in their own data directory.
 */
#include "core/block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/exc.h"
#include "core/t_string.h"
#include "tests/support/data_dir_test.h"

namespace {

using core::BlockPool;
using core::PoolOf;

constexpr std::size_t kPayload = 100;

TEST(BlockPool, ThirteenthTakeAddsAPageOfTwelve) {
    BlockPool pool(kPayload, core::kCrawlPagePoolFirst, core::kCrawlPagePoolGrowth);
    // With the crawl-page constants the first page holds 12 blocks, and the 13th Take adds a page
    // of equal byte size: 24 blocks minus 13 leaves 11 free.
    EXPECT_EQ(pool.Pages(), 1);
    EXPECT_EQ(pool.Blocks_Free(), 12);
    std::size_t first_page = pool.Bytes_Reserved();

    std::set<void*> taken;
    for (int i = 0; i < 13; ++i) {
        auto* payload = static_cast<unsigned char*>(pool.Take());
        // Each payload is aligned to kPayloadAlign and arrives zero-filled, even though the pool
        // never reuses a block within this loop.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(payload) % BlockPool::kPayloadAlign, 0U);
        EXPECT_TRUE(
            std::all_of(payload, payload + kPayload, [](unsigned char b) { return b == 0; }));
        std::memset(payload, 0xEE, kPayload);  // every byte of it is ours
        taken.insert(payload);
    }
    EXPECT_EQ(taken.size(), 13U);
    EXPECT_EQ(pool.Pages(), 2);
    EXPECT_EQ(pool.Bytes_Reserved(), 2 * first_page);
    EXPECT_EQ(pool.Blocks_In_Use(), 13);
    EXPECT_EQ(pool.Blocks_Free(), 11);
    // Only payload bytes are counted in use: 13 times 100 is 1300, not counting guards.
    EXPECT_EQ(pool.Bytes_In_Use(), 13 * kPayload);
    EXPECT_EQ(pool.Damaged_Blocks(), 0);
}

TEST(BlockPool, BlockGivenBackIsTheNextTaken) {
    BlockPool pool(kPayload, 4, 4);
    void* a = pool.Take();
    void* b = pool.Take();
    EXPECT_TRUE(pool.Give_Back(a));
    EXPECT_EQ(pool.Blocks_In_Use(), 1);
    // The last block given back is the first taken again.
    EXPECT_EQ(pool.Take(), a);
    EXPECT_TRUE(pool.Give_Back(b));
    EXPECT_TRUE(pool.Give_Back(a));
    EXPECT_EQ(pool.Blocks_In_Use(), 0);
    EXPECT_EQ(pool.Blocks_Free(), 4);
}

TEST(BlockPool, SecondGiveBackOfABlockIsRefused) {
    BlockPool pool(kPayload, 4, 4);
    void* a = pool.Take();
    void* b = pool.Take();
    ASSERT_TRUE(pool.Give_Back(a));
    // A block already free and a null pointer are both refused without touching the lists, so the
    // free count stays at 4 minus 2 plus 1, which is 3.
    EXPECT_FALSE(pool.Give_Back(a));
    EXPECT_FALSE(pool.Give_Back(nullptr));
    EXPECT_EQ(pool.Blocks_Free(), 3);
    // The lists are intact: the two free blocks come back once each.
    void* c = pool.Take();
    void* d = pool.Take();
    EXPECT_NE(c, d);
    EXPECT_NE(c, b);
    EXPECT_NE(d, b);
}

TEST(BlockPool, OverrunOfAPayloadDamagesItsGuard) {
    BlockPool pool(kPayload, 4, 4);
    auto* payload = static_cast<char*>(pool.Take());
    payload[kPayload] = 'x';  // one byte too far: into the trailing guard
    // Damaged_Blocks inspects the guard bytes each time it is called, so putting the expected byte
    // back clears the count.
    EXPECT_EQ(pool.Damaged_Blocks(), 1);
    payload[kPayload] = 'a';  // the guard byte's own value
    EXPECT_EQ(pool.Damaged_Blocks(), 0);
}

// Failures are logged: in a data directory of its own.
using BlockPoolFailure = test_support::DataDirTest;

TEST_F(BlockPoolFailure, RaisesLevelTwo) {
    try {
        // A payload of 2 to the 50th bytes cannot get its first page, so the constructor itself
        // throws kPoolPageFailed.
        BlockPool too_big(std::size_t{1} << 50, 1, 1);
        FAIL() << "a page that cannot be had was made";
    } catch (const core::tExc& e) {
        EXPECT_STREQ(e.message(), core::kPoolPageFailed);
        EXPECT_EQ(e.level(), core::kExcPool);
    }

    // One block of 1 MiB per first page, with growth pages of INT32_MAX blocks: the second Take
    // needs a growth page that cannot be had, so it throws kPoolTakeFailed.
    BlockPool pool(1 << 20, 1, INT32_MAX);
    void* only = pool.Take();
    try {
        pool.Take();
        FAIL() << "a growth page that cannot be had was made";
    } catch (const core::tExc& e) {
        EXPECT_STREQ(e.message(), core::kPoolTakeFailed);
        EXPECT_EQ(e.level(), core::kExcPool);
    }
    // Each throw leaves an "Exception thrown: <message>" line in the log of the test's data
    // directory.
    std::string log = test_support::read_file("Default.log");
    EXPECT_NE(log.find("Exception thrown: <Error allocating new Page>"), std::string::npos);
    EXPECT_NE(log.find("Exception thrown: <Allocator Failed in Alloc()>"), std::string::npos);
    // The pool is still whole.
    EXPECT_TRUE(pool.Give_Back(only));
    EXPECT_EQ(pool.Take(), only);
}

// Counts live instances so the test can see PoolOf run destructors. A text longer than its inline
// room gets storage of its own, which only the destructor releases.
struct Counted {
    static int alive;
    core::t_string text;
    explicit Counted(const char* t) : text(t) { ++alive; }
    ~Counted() { --alive; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};
int Counted::alive = 0;

TEST(PoolOf, DestroysWhatIsStillAliveWhenItGoes) {
    {
        // Pages of two blocks: five objects need three pages. Dispose runs the destructor and
        // frees the block but keeps the page, so there are 4 blocks in use and 3 pages.
        PoolOf<Counted> pool(2, 2);
        std::vector<Counted*> objects;
        for (int i = 0; i < 5; ++i) objects.push_back(pool.Make("a text longer than inline"));
        EXPECT_EQ(Counted::alive, 5);
        EXPECT_STREQ(objects[3]->text.Text(), "a text longer than inline");
        pool.Dispose(objects[0]);
        EXPECT_EQ(Counted::alive, 4);
        EXPECT_EQ(pool.Pool().Blocks_In_Use(), 4);
        EXPECT_EQ(pool.Pool().Pages(), 3);
    }
    EXPECT_EQ(Counted::alive, 0);  // and the texts' blocks are released (leak check)
}

}  // namespace
