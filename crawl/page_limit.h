// How large a page may be for its links to be harvested. A larger page is
// not read for links: it is logged and kept in the ignore store
// (crawl/ignore_store.h), so that it is never fetched again. A page fetch
// keeps no more of the body than this, so that twenty connections at once
// hold at most twenty pages of this size.
#pragma once

#include <cstdint>

namespace crawl {

// Today's pages are large: 8 MB covers all but the rarest.
inline constexpr int64_t kDefaultPageLimit = int64_t{8} << 20;

// Below 1: the default.
void set_page_limit(int64_t bytes);
// Bodies of at most this many bytes are harvested.
int64_t page_limit();

}  // namespace crawl
