// The fields of the spider window as the project keeps them: the starting
// address, depth, scope, the CRAWL and EXTRACT texts, the keywords and the
// ignore entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

// Scope names, in the order of the project's LIMIT values.
inline constexpr const char* kScopeNames[] = {"start", "directory", "path", "domain", "none"};

struct SpiderFields {
    std::string url;
    int32_t depth = -1;     // unset: the project's
    int32_t limit = -1;     // unset: the project's
    int32_t new_only = -1;  // NEW; unset: the project's
    // Unset: the project's; an empty text leaves the field absent.
    std::optional<std::string> crawl, extract, keywords, ignore;
};

// The address the spider starts from, completed as the crawl reads it;
// empty when it is not an http:// or https:// address.
std::string spider_start_address(const std::string& url);

// The fields into the project's parameters.
void apply_spider_fields(const SpiderFields& fields);
// The project's parameters as the spider window shows them (every field
// but the ignore list set; an absent text as an empty one).
SpiderFields project_spider_fields();

}  // namespace app
