#include "crawl/page_limit.h"

#include <atomic>

namespace crawl {

namespace {

// Read by the harvest worker's thread too.
std::atomic<int64_t>& limit() {
    static std::atomic<int64_t> bytes{kDefaultPageLimit};
    return bytes;
}

}  // namespace

void set_page_limit(int64_t bytes) {
    limit() = bytes > 0 ? bytes : kDefaultPageLimit;
}

int64_t page_limit() {
    return limit();
}

}  // namespace crawl
