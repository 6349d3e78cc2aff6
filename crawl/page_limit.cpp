#include "crawl/page_limit.h"

namespace crawl {

namespace {

int64_t& limit() {
    static int64_t bytes = kDefaultPageLimit;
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
