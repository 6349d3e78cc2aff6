// Rule evaluation during an engine search: one rule against one link, all
// rules of a profile and stage against one link (levels and AND chains),
// and the link's profile as its context record names it.
#pragma once

#include <cstdint>
#include <string>

#include "core/t_string.h"
#include "crawl/crawl_page.h"
#include "rules/engine_profile.h"
#include "rules/search_rule.h"

namespace rules {

// Tests the rule against the link: 0 or 1. Conditions may rewrite the link
// (name, address, flags, context) and always rewrite the rule's
// working_parameter, so the same rule must not be evaluated re-entrantly.
uint8_t evaluate_rule(SearchRule& rule, crawl::CrawlPage& link);

// Every rule of the profile and stage, level by level: a level passes when
// one of its single rules or AND chains passes, and the answer is true when
// every level up to the first empty one passed (false when level 0 is
// empty). Writes the stage entry of the rule trace when it is on.
bool apply_stage(crawl::CrawlPage& link, const core::t_string& profile_name, int32_t stage);

// The same, with the trace text handed back (one line per level tried).
bool apply_stage(crawl::CrawlPage& link, const core::t_string& profile_name, int32_t stage,
                 std::string& trace_text, int& last_level);

// Names given to identified images whose address is not a media file;
// starts at 0 and only grows.
int32_t& image_counter();

// The type 100 record naming the profile: its position in profile_list.
void append_profile_record(crawl::CrawlPage& page, const EngineProfile& profile);
// The profile named by the first type 100 record; null when there is none
// or it names no profile of the list.
EngineProfile* profile_of(const crawl::CrawlPage& page);

// Does the link's url (or else its name read as an address) classify as a
// wanted media file with the current media table?
bool is_media_link(const crawl::CrawlPage& link);

}  // namespace rules
