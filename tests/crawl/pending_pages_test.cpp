// The pending set serves the nearest pages first and finds each by address.
#include "crawl/pending_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the depth matters here, since the pending set orders by it; every other field of the page
// keeps its default.
crawl::PoolPage page_at(int32_t depth) {
    crawl::CrawlPage page;
    page.depth = depth;
    return crawl::make_pool_page(page);
}

// Renders each entry as "depth address" in iteration order, so one vector comparison checks both
// the keys and their order.
std::vector<std::string> order(const crawl::PendingPages& pending) {
    std::vector<std::string> keys;
    for (const auto& place : pending)
        keys.push_back(std::to_string(place.first) + " " + std::string(place.second));
    return keys;
}

TEST(PendingPagesTest, ServedByDepthThenAddressAndMovedNearerWhenMetAgain) {
    crawl::PendingPages pending;
    EXPECT_TRUE(pending.add("http://h/c", page_at(1)));
    EXPECT_TRUE(pending.add("http://h/a", page_at(2)));
    EXPECT_TRUE(pending.add("http://h/b", page_at(1)));
    // A waiting address is refused even at a nearer depth; b stays at 1, as the next check shows.
    EXPECT_FALSE(pending.add("http://h/b", page_at(0)));  // waits already
    EXPECT_EQ(order(pending),
              (std::vector<std::string>{"1 http://h/b", "1 http://h/c", "2 http://h/a"}));

    EXPECT_TRUE(pending.lower_depth("http://h/a", 0));
    // An address that is waiting answers true even when nothing moves; an unknown one answers
    // false.
    EXPECT_TRUE(pending.lower_depth("http://h/c", 3));  // a greater depth changes nothing
    EXPECT_FALSE(pending.lower_depth("http://h/x", 0));
    EXPECT_EQ(order(pending),
              (std::vector<std::string>{"0 http://h/a", "1 http://h/b", "1 http://h/c"}));

    // after(0, a) gives the entry following (0, a), here (1, b); take removes it and returns its
    // page.
    crawl::PoolPage taken = pending.take(pending.after(0, "http://h/a"));
    EXPECT_EQ(taken->depth, 1);
    EXPECT_FALSE(pending.contains("http://h/b"));
    EXPECT_EQ(pending.size(), 2u);
    // An empty address sorts before any other, so from(1, "") lands on the first entry left at
    // depth 1.
    EXPECT_EQ(std::string(pending.from(1, "")->second), "http://h/c");
}

}  // namespace
