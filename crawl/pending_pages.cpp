/*
 * Keeps each waiting page in a map keyed by address text and in an ordered set of (depth, view of
 * that key) places; each method changes both together, so every key has one place.
 */
#include "crawl/pending_pages.h"

namespace crawl {

bool PendingPages::add(std::string key, PoolPage page) {
    // Read before page is moved into the map.
    const int32_t depth = page->depth;
    auto [it, added] = pages_.try_emplace(std::move(key), std::move(page));
    if (added) order_.emplace(depth, it->first);
    return added;
}

bool PendingPages::lower_depth(std::string_view key, int32_t depth) {
    auto it = pages_.find(key);
    if (it == pages_.end()) return false;
    CrawlPage& page = *it->second;
    if (depth < page.depth) {
        order_.erase(Place{page.depth, it->first});
        page.depth = depth;
        order_.emplace(depth, it->first);
    }
    return true;
}

PoolPage PendingPages::take(Order::const_iterator place) {
    auto it = pages_.find(place->second);
    // Erased before the map entry whose key the place views.
    order_.erase(place);
    PoolPage page = std::move(it->second);
    pages_.erase(it);
    return page;
}

void PendingPages::clear() {
    order_.clear();
    pages_.clear();
}

}  // namespace crawl
