// The pages a crawl has yet to start, served nearest the start first: by
// depth, then in ascending address order. Serving a whole depth before the
// next means a page is met first along its shortest path, so the depth
// limit hides nothing that a shorter path would have reached and no page
// needs a second fetch for it (see CrawlClass::settle_known_depth for the
// one case left). Each page is also found by its address text, since links
// met again ask whether it waits and may lower its depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "crawl/crawl_page.h"

namespace crawl {

class PendingPages {
  public:
    // A place in the serving order: depth, then address text.
    using Place = std::pair<int32_t, std::string_view>;
    using Order = std::set<Place>;

    // False (and the page gone) when a page with that key waits already.
    bool add(std::string key, PoolPage page);
    bool contains(std::string_view key) const { return pages_.contains(key); }
    // The page waiting under key, moved nearer the start when depth is
    // smaller than its own; false when none waits.
    bool lower_depth(std::string_view key, int32_t depth);
    // Takes the page at a place of the order out of the set.
    PoolPage take(Order::const_iterator place);

    // The serving order; places stay valid until their page is taken.
    Order::const_iterator begin() const { return order_.begin(); }
    Order::const_iterator end() const { return order_.end(); }
    // The first place after (depth, key), and the first at or after it.
    Order::const_iterator after(int32_t depth, std::string_view key) const {
        return order_.upper_bound(Place{depth, key});
    }
    Order::const_iterator from(int32_t depth, std::string_view key) const {
        return order_.lower_bound(Place{depth, key});
    }

    std::size_t size() const { return pages_.size(); }
    bool empty() const { return pages_.empty(); }
    void clear();

  private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    // Elements of an unordered map stay where they are when it grows, so
    // the order can hold views of its keys.
    std::unordered_map<std::string, PoolPage, TextHash, std::equal_to<>> pages_;
    Order order_;
};

}  // namespace crawl
