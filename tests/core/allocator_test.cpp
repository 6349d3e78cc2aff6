/*
 * Tests the core allocator: reallocation never shrinks a block, null blocks are handled, there is
 * a process-wide cache of tiny blocks, and the pvector container runs on it. TinyCacheTest takes
 * every cached tiny block before each test, so each test starts with a count of zero, and it frees
 * them afterwards. Other tests in this file can therefore leave tiny blocks cached without
 * affecting the cache tests.
 */
#include "core/allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using core::mem_allocate;
using core::mem_block_size;
using core::mem_free;
using core::mem_reallocate;
using core::mem_tiny_cached;

// Empties the process-wide tiny-block cache for the test and puts its blocks
// back at the end.
class TinyCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        while (mem_tiny_cached() > 0) drained_.push_back(mem_allocate(1));
    }
    void TearDown() override {
        for (void* block : drained_) mem_free(block);
    }

  private:
    std::vector<void*> drained_;
};

TEST(Allocator, BlocksNeverShrink) {
    auto* block = static_cast<char*>(mem_allocate(100));
    ASSERT_NE(block, nullptr);
    std::memset(block, 'a', 100);
    // Asking for 50 bytes from a 100-byte block keeps the same pointer and the full 100 bytes.
    EXPECT_EQ(mem_reallocate(block, 50), block);
    EXPECT_EQ(mem_block_size(block), 100U);
    EXPECT_EQ(mem_reallocate(block, 100), block);

    // Growing to 5000 may move the block, so the check is on the copied first 100 bytes and not on
    // the address.
    auto* grown = static_cast<char*>(mem_reallocate(block, 5000));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(mem_block_size(grown), 5000U);
    EXPECT_EQ(std::string(grown, 100), std::string(100, 'a'));
    mem_free(grown);
}

TEST(Allocator, NullBlockReallocatesAsANewOneAndNullFreeIsIgnored) {
    void* block = mem_reallocate(nullptr, 40);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(mem_block_size(block), 40U);
    mem_free(block);
    mem_free(nullptr);
}

TEST_F(TinyCacheTest, ReleasedTinyBlockIsTheNextTinyOneHandedOut) {
    void* a = mem_allocate(0);
    ASSERT_NE(a, nullptr);
    // A request for zero bytes still yields a usable block, reported as 2 bytes long.
    EXPECT_EQ(mem_block_size(a), 2U);
    mem_free(a);
    EXPECT_EQ(mem_tiny_cached(), 1);
    EXPECT_EQ(mem_allocate(2), a);
    EXPECT_EQ(mem_tiny_cached(), 0);
    mem_free(a);
}

TEST_F(TinyCacheTest, CacheKeepsAtMostTwoBlocksOfTwoToFourBytes) {
    struct Row {
        std::size_t size;
        int cached_after_free;
    };
    // Blocks of 5 bytes and more always go back to the heap; the third tiny
    // block finds the cache full.
    const Row rows[] = {{5, 0}, {3, 1}, {64, 1}, {4, 2}, {1, 2}};
    // Tracing the rows from an empty cache: 5 and 64 never add to the count, while 3 and 4 each
    // raise it by one, reaching 2.
    for (const Row& row : rows) {
        mem_free(mem_allocate(row.size));
        EXPECT_EQ(mem_tiny_cached(), row.cached_after_free) << "size " << row.size;
    }
    mem_free(mem_allocate(1));
    mem_free(mem_allocate(1));
}

TEST_F(TinyCacheTest, GrowingATinyBlockMovesItAndCachesTheOldOne) {
    auto* tiny = static_cast<char*>(mem_allocate(2));
    tiny[0] = 'x';
    tiny[1] = 'y';
    auto* grown = static_cast<char*>(mem_reallocate(tiny, 10));
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, tiny);
    // The new block reports 11 bytes, not the 10 asked for, and the old 2-byte block lands in the
    // emptied cache, giving a count of 1.
    EXPECT_EQ(mem_block_size(grown), 11U);
    EXPECT_EQ(grown[0], 'x');
    EXPECT_EQ(grown[1], 'y');
    EXPECT_EQ(mem_tiny_cached(), 1);
    mem_free(grown);
}

TEST(Allocator, StandardContainersRunOnIt) {
    core::pvector<int> numbers;
    for (int i = 0; i < 1000; ++i) numbers.push_back(i);
    EXPECT_EQ(numbers[999], 999);
    // The vector's buffer comes from this allocator, so mem_block_size accepts data(); it checks
    // at least 1000 ints because growth may overshoot.
    EXPECT_GE(mem_block_size(numbers.data()), 1000 * sizeof(int));
}

}  // namespace
