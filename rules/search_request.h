// From the user's search text to what is sent and matched: the request text
// of a profile, and keyword expressions written with AND, OR and NOT.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rules {

struct EngineProfile;

// The search text of the running search, as the search form set it: the
// title is the query (and %query% in rule parameters); a non-empty artist
// and album are alternatives joined with " OR ".
struct SearchKeywords {
    std::optional<std::string> query;
    std::optional<std::string> alt_query_1;
    std::optional<std::string> alt_query_2;
};
SearchKeywords& search_keywords();

// Profile search statuses, shown beside each profile while it searches.
inline constexpr uint16_t kStatusRequestSent = 0x2000;
inline constexpr uint16_t kStatusResultsArrived = 0x80;
inline constexpr uint16_t kStatusFilesFound = 4;

// Where a changed search status is shown; unset: nowhere.
using ProfileRefreshHook = void (*)(EngineProfile& profile);
void set_profile_refresh_hook(ProfileRefreshHook hook);
void refresh_profile(EngineProfile& profile);

// Queues the request page of the first selected profile at or after the
// position of profile_list: the profile's request with the encoded search
// text in place of "$QUERY", named after the profile, at depth 0, with the
// profile's context record. The position after it, or none when no
// selected profile is left.
std::optional<std::size_t> build_request(std::size_t position);

inline constexpr std::size_t kMaxKeywordText = 20048;
inline constexpr std::size_t kMaxKeywordTerms = 256;

// The profile's request template with the encoded query in place of every
// "$QUERY": the query, " OR " and each non-empty alternative, spaces made
// "+", then form-encoded as one value (so word1 word2 reaches the engine as
// word1%2Bword2, and "&", "=", ";", "#" and "+" as %26, %3D, %3B, %23 and
// %2B). A template without "$QUERY" is returned unchanged.
std::string compose_search_request(const std::string& request_template,
                                   const std::optional<std::string>& query,
                                   const std::optional<std::string>& alt_query_1,
                                   const std::optional<std::string>& alt_query_2);

// AND, OR, NOT (any case) into the list form: "rock and roll NOT live"
// gives "rock,+roll,-live".
std::string normalise_keywords(std::string text);

// The terms of a keyword text (OR, AND, NOT exact case; spaces separate
// terms); at most 256.
std::vector<std::string> split_keywords(const std::string& text);

// Does the text (a name, an address, or a fetched page with its header)
// satisfy the terms? Words are the runs of letters and digits outside
// markup, matched with wildcards and without regard to case. A "-" term
// that matches any word rejects the text; a "+" term must be matched by at
// least one word; an unsigned term that matches a word makes the text found
// (with only signed terms, meeting them all is enough). No terms, or an
// empty first term: every text matches.
bool keyword_match(const std::vector<std::string>& terms, const char* text);

}  // namespace rules
