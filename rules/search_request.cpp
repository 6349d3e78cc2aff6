/*
 * Turns the running search's text into queued request pages and into term lists that filter
 * results. build_request walks profile_list from a given position to the next selected profile,
 * fills its request template from the process-wide search_keywords, marks the profile as sent,
 * reports it through the refresh hook when one is set, and queues a depth-0 page. The caller
 * passes the returned position back in until none comes back. split_keywords turns a keyword text
 * into terms, and keyword_match tests a name, address or page against them.
 */
#include "rules/search_request.h"

#include <cctype>
#include <cstring>

#include "core/text.h"
#include "crawl/crawl_session.h"
#include "html/form_encoding.h"
#include "rules/engine_profile.h"
#include "rules/rule_evaluation.h"

namespace rules {

namespace {

// Replaces every occurrence, again and again until none is left (exact case).
void replace_until_gone(std::string& text, const std::string& find, const std::string& repl) {
    // The search restarts at the front after each replacement, so text formed by a replacement is
    // caught too: ",,," becomes ",," and then ",".
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find)) {
        text.replace(at, find.size(), repl);
    }
}

void replace_nocase_until_gone(std::string& text, const char* find, const char* repl) {
    const std::size_t n = std::strlen(find);
    for (;;) {
        // The position is found anew on each pass, because the replace may move the string's
        // buffer.
        const char* at = core::text_find_nocase(text.c_str(), find);
        if (at == nullptr) return;
        text.replace(static_cast<std::size_t>(at - text.c_str()), n, repl);
    }
}

bool is_word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

std::string compose_search_request(const std::string& request_template,
                                   const std::optional<std::string>& query,
                                   const std::optional<std::string>& alt_query_1,
                                   const std::optional<std::string>& alt_query_2) {
    std::string request = request_template;
    if (request.find("$QUERY") == std::string::npos) return request;
    // An unset query counts as empty, and empty alternatives add nothing. Query "a b" with
    // alternative "c" gives "a+b+OR+c" before encoding.
    std::string q = query.value_or("");
    if (alt_query_1 && !alt_query_1->empty()) q += " OR " + *alt_query_1;
    if (alt_query_2 && !alt_query_2->empty()) q += " OR " + *alt_query_2;
    for (char& c : q) {
        if (c == ' ') c = '+';
    }
    // One value of the query, whatever it holds: "Simon & Garfunkel" must
    // not end the value at its "&".
    const std::string encoded = html::url_encoded_value(q);
    // Replaced one at a time from the start: an encoded query never holds
    // "$QUERY" ("$" is encoded), so this ends.
    replace_until_gone(request, "$QUERY", encoded);
    return request;
}

std::string normalise_keywords(std::string text) {
    // The text is cut before any replacement. The "+ " and "- " passes drop a blank left after a
    // sign when words were separated by more than one space.
    if (text.size() > kMaxKeywordText) text.resize(kMaxKeywordText);
    replace_nocase_until_gone(text, " AND ", ",+");
    replace_nocase_until_gone(text, " OR ", ",");
    replace_nocase_until_gone(text, " NOT ", ",-");
    replace_until_gone(text, "+ ", "+");
    replace_until_gone(text, "- ", "-");
    replace_until_gone(text, ",,", ",");
    return text;
}

std::vector<std::string> split_keywords(const std::string& text) {
    // Unlike normalise_keywords, operators are matched only in upper case here: "rock AND roll"
    // gives "rock,+roll", then the terms "rock" and "+roll".
    std::string t = text.substr(0, kMaxKeywordText);
    replace_until_gone(t, " OR ", ",");
    replace_until_gone(t, " AND ", ",+");
    replace_until_gone(t, " NOT ", ",-");
    for (char& c : t) {
        if (c == ' ') c = ',';
    }
    replace_until_gone(t, ",,", ",");
    // Leading blanks became commas above: skipped too, or a text that begins
    // with a space would start with an empty term, which matches everything.
    std::size_t start = t.find_first_not_of("\n\r ,");
    std::vector<std::string> terms;
    // Only separators: one empty term, which keyword_match takes as matching every text.
    if (start == std::string::npos) {
        terms.emplace_back();
        return terms;
    }
    // Terms past kMaxKeywordTerms are dropped. A trailing comma leaves a final empty term.
    while (terms.size() < kMaxKeywordTerms) {
        std::size_t comma = t.find(',', start);
        terms.push_back(
            t.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return terms;
}

bool keyword_match(const std::vector<std::string>& terms, const char* text) {
    if (terms.empty() || terms[0].empty()) return true;
    if (text == nullptr) return false;
    // For a fetched page, matching starts at the blank line ending the header, so header words are
    // not searched; text without one is searched whole.
    const char* p = std::strstr(text, "\r\n\r\n");
    if (p == nullptr) p = text;

    std::vector<bool> plus_met(terms.size(), false);
    bool any_unsigned = false;
    for (const std::string& t : terms)
        any_unsigned = any_unsigned || (t.empty() || (t[0] != '+' && t[0] != '-'));
    bool found = false;
    std::string word;
    for (;;) {
        p = core::text_skip_markup(p);
        // A "<" jumps past its ">" (or past itself when none follows), so tag names and attributes
        // never form words.
        while (*p != 0 && !is_word_char(*p)) {
            if (*p == '<') {
                const char* close = std::strchr(p, '>');
                p = close != nullptr ? close + 1 : p + 1;
                p = core::text_skip_markup(p);
                continue;
            }
            ++p;
        }
        if (*p == 0) break;
        const char* start = p;
        while (is_word_char(*p)) ++p;
        word.assign(start, static_cast<std::size_t>(p - start));
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const std::string& term = terms[i];
            if (term.empty()) continue;
            if (term[0] == '-' && core::text_wildcard_match(word.c_str(), term.c_str() + 1))
                return false;
            if (term[0] == '+' && core::text_wildcard_match(word.c_str(), term.c_str() + 1))
                plus_met[i] = true;
            if (core::text_wildcard_match(word.c_str(), term.c_str())) found = true;
        }
    }
    // With terms {"+roll", "rock"}, "rock and roll" meets "+roll" and is found through "rock", so
    // it matches. "rock and pop" fails here on the unmet "+roll".
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (!terms[i].empty() && terms[i][0] == '+' && !plus_met[i]) return false;
    }
    // With only signed terms, such as {"+roll"}, meeting every "+" term is enough.
    return found || !any_unsigned;
}

namespace {
// Null until set_profile_refresh_hook is called; until then refresh_profile does nothing.
ProfileRefreshHook refresh_hook = nullptr;
}  // namespace

SearchKeywords& search_keywords() {
    // One instance per process, created at the first call and read by build_request.
    static SearchKeywords keywords;
    return keywords;
}

void set_profile_refresh_hook(ProfileRefreshHook hook) {
    refresh_hook = hook;
}

void refresh_profile(EngineProfile& profile) {
    if (refresh_hook != nullptr) refresh_hook(profile);
}

std::optional<std::size_t> build_request(std::size_t position) {
    const auto& list = profile_list();
    while (position < list.size() && !list[position]->selected) ++position;
    if (position >= list.size()) return std::nullopt;
    EngineProfile& profile = *list[position];
    const SearchKeywords& k = search_keywords();
    const std::string request = compose_search_request(std::string(profile.request.View()), k.query,
                                                       k.alt_query_1, k.alt_query_2);
    profile.search_status = kStatusRequestSent;
    refresh_profile(profile);
    crawl::CrawlPage page;
    page.url.set(request);
    // Sent as composed: the address keeps its query decoded, and sent from
    // there an "&" of the search text would split the value.
    page.request = request;
    page.name = profile.name;
    page.depth = 0;
    append_profile_record(page, profile);
    crawl::CrawlClass::instance().Add_Link(page);
    // Starting at 0 and passing this back while a value returns queues one page per selected
    // profile.
    return position + 1;
}

}  // namespace rules
