/*
 * The spider's crawl owner, whose hooks the crawl session calls for each page and link. prepare
 * reads the project's CRAWL, EXTRACT, KEYWORDS and IGNORE texts and rebuilds the address sets from
 * the lists as they stand, so it must run before Start_Crawl. Page_Arrived clears the follow or
 * report bit of a page that misses the CRAWL or EXTRACT terms. Follow_Link adds each new page link
 * to the link list, and Link_Found adds each new media file to the file list and marks the page it
 * was found on. Both lists are shed as they grow, and page_links_ holds raw pointers into the link
 * list, so every removal must drop them.
 */
#include "app/spider_owner.h"

#include <algorithm>
#include <memory>

#include "app/front_end.h"
#include "app/job_control.h"
#include "app/preference_values.h"
#include "app/status.h"
#include "app/tree_edit.h"
#include "core/text.h"
#include "crawl/crawl_session.h"
#include "crawl/media_types.h"
#include "crawl/robots_rules.h"
#include "net/http_client.h"
#include "net/link_url.h"
#include "project/project_file.h"
#include "project/settings_tables.h"
#include "rules/search_request.h"

namespace app {

namespace {

// Addresses compared without regard to case; ASCII is enough for them.
std::string lower(std::string_view text) {
    // Only A to Z change. Bytes outside ASCII stay as they are and must match exactly.
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The KEYWORDS list ("rock,+roll,-live") as items to look for in a link:
// a NOT term must not bring a link forward, and a sign is not part of what
// a name contains.
std::string keyword_items(const std::optional<std::string>& keywords) {
    std::string items;
    if (!keywords) return items;
    std::size_t from = 0;
    // The `<=` lets an empty item after a trailing comma be read and then dropped. For example,
    // "rock,+roll,-live" yields "rock" and then "roll", while "-live" is skipped, giving
    // "rock,roll".
    while (from <= keywords->size()) {
        std::size_t end = keywords->find(',', from);
        if (end == std::string::npos) end = keywords->size();
        std::string item = keywords->substr(from, end - from);
        from = end + 1;
        if (item.empty() || item[0] == '-') continue;
        if (item[0] == '+') item.erase(0, 1);
        while (!item.empty() && item.front() == ' ') item.erase(0, 1);
        while (!item.empty() && item.back() == ' ') item.pop_back();
        if (item.empty()) continue;
        if (!items.empty()) items += ',';
        items += item;
    }
    return items;
}

// The Ignore List: one address per line.
std::vector<std::string> ignore_entries(const std::optional<std::string>& text) {
    std::vector<std::string> entries;
    if (!text) return entries;
    std::size_t from = 0;
    // Lines end at either CR or LF, so a CRLF pair yields an empty line between them, which the
    // blank check drops. Each kept entry is trimmed of spaces and tabs at both ends.
    while (from < text->size()) {
        std::size_t end = text->find_first_of("\r\n", from);
        if (end == std::string::npos) end = text->size();
        std::string entry = text->substr(from, end - from);
        from = end + 1;
        const std::size_t lead = entry.find_first_not_of(" \t");
        if (lead == std::string::npos) continue;
        entry.erase(0, lead);
        while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.pop_back();
        entries.push_back(entry);
    }
    return entries;
}

// Name, address and the page it was found on, as both lists keep them.
void fill_from_link(project::ProjectNode& node, const crawl::CrawlPage& link) {
    node.url = link.url.raw_text(true).View();
    node.source = link.source.raw_text(true).View();
}

}  // namespace

SpiderOwner& spider_owner() {
    // One owner serves every spider crawl of the program. It is built on first use.
    static SpiderOwner owner;
    return owner;
}

void SpiderOwner::prepare() {
    const project::ProjectParameters& p = project::project_parameters();
    // The terms are split once here, so Page_Arrived does not split them again for every page.
    crawl_set_ = project::has_text(p.crawl);
    extract_set_ = project::has_text(p.extract);
    crawl_terms_ = crawl_set_ ? rules::split_keywords(*p.crawl) : std::vector<std::string>{};
    extract_terms_ = extract_set_ ? rules::split_keywords(*p.extract) : std::vector<std::string>{};
    keyword_items_ = keyword_items(p.keywords);
    ignore_entries_ = ignore_entries(p.ignore);
    // links_added_ restarts at zero, so shedding counts only this crawl's additions. skipped_ and
    // beyond_depth_ are emptied too, so each crawl reports its own skips.
    links_added_ = 0;
    listed_pages_.clear();
    found_files_.clear();
    page_links_.clear();
    skipped_.clear();
    beyond_depth_.clear();
    // Entries already in the link list (a crawl from marked links keeps
    // them) are found again by their address.
    for (const auto& e : project::link_list().entries) {
        const std::string key = lower(e->node.url);
        listed_pages_.insert(key);
        // try_emplace keeps the first entry when an address appears twice in the list.
        page_links_.try_emplace(key, e.get());
    }
    for (const auto& e : project::file_list().entries) found_files_.insert(lower(e->node.url));
}

void SpiderOwner::forget_lists() {
    // Only what mirrors or points into the lists goes. The terms, skipped_ and beyond_depth_ of a
    // running crawl stay.
    page_links_.clear();
    listed_pages_.clear();
    found_files_.clear();
    links_added_ = 0;
}

// Returns the dispatch bits for the page's links: every bit set means they are followed and
// reported. Visited and byte counts rise for every page, whatever its kind.
uint32_t SpiderOwner::Page_Arrived(const crawl::CrawlPage& page) {
    SearchCounters& counters = search_counters();
    ++counters.visited;
    // A page that is fetched after all, after an earlier depth skip, is no longer reported as
    // skipped at the end.
    beyond_depth_.erase(lower(page.Address_Text()));
    const net::HttpConnection* c = net::http_is_live(page.connection);
    if (c != nullptr) counters.bytes += c->received;
    refresh_counters();
    uint32_t bits = 0xFFFFFFFFU;
    // Non-page addresses, pages without a live connection or stored body, and crawls with neither
    // text set keep every bit.
    if (page.url.classify() != net::kLinkPage) return bits;
    if (c == nullptr || c->stored <= 0 || (!crawl_set_ && !extract_set_)) return bits;
    // The body is copied so that c_str gives a NUL-terminated text of exactly the stored bytes.
    const std::string data(c->response.data(), static_cast<std::size_t>(c->stored));
    // Example: with CRAWL set and EXTRACT unset, a page lacking the CRAWL terms returns
    // ~kDispatchFollow, so its links are reported but not followed.
    if (crawl_set_ && !rules::keyword_match(crawl_terms_, data.c_str())) {
        bits &= ~crawl::kDispatchFollow;
    }
    if (extract_set_ && !rules::keyword_match(extract_terms_, data.c_str())) {
        bits &= ~crawl::kDispatchReport;
    }
    return bits;
}

void SpiderOwner::Page_Failed(const crawl::CrawlPage& page) {
    // A failed page leaves the depth set as well, so it is counted as bad and not also as skipped.
    beyond_depth_.erase(lower(page.Address_Text()));
    ++search_counters().bad;
    refresh_counters();
}

// Returning false keeps the link from being followed. Once the crawl is stopped, every link is
// refused.
bool SpiderOwner::Follow_Link(const crawl::CrawlPage& link) {
    if (crawl::crawl_stopped()) return false;
    const net::link_type kind = link.url.classify();
    // Links that are not pages pass without being listed; media files reach the file list through
    // Link_Found.
    if (kind != net::kLinkPage) return true;
    // Asked of every page link of every page: the address is made once.
    const core::t_string raw = link.url.raw_text(true);
    // Each ignore entry is matched without regard to case, anywhere in the address, so an entry
    // that is part of a path segment blocks that address too.
    for (const std::string& entry : ignore_entries_) {
        if (core::text_find_nocase(raw.Text(), entry.c_str()) != nullptr) {
            report_skip(std::string(raw.View()), crawl::SkipReason::kIgnoreList);
            return false;
        }
    }
    // A page linked from many pages is listed once.
    const std::string key = lower(raw.View());
    // A page that is already listed is still followed but not added again. listed_pages_ keeps
    // shed addresses as well, so they never return to the list.
    if (!listed_pages_.insert(key).second) return true;
    const std::string name(link.name.View());
    // A link goes to the head of the list when a keyword item occurs in its address or name, or
    // when its name contains MP3 in any case.
    const bool first = (!keyword_items_.empty() &&
                        (core::text_list_contains_nocase(raw.Text(), keyword_items_.c_str()) ||
                         core::text_list_contains_nocase(name.c_str(), keyword_items_.c_str()))) ||
                       core::text_find_nocase(name.c_str(), "MP3") != nullptr;
    auto listed = std::make_unique<project::SpiderEntry>();
    listed->node.name = name;
    fill_from_link(listed->node, link);
    listed->node.type = kSpiderPageLink;
    project::SpiderEntry& entry =
        project::add_entry(project::link_list(), std::move(listed), first);
    // Link_Found finds this entry through page_links_ by the address of the page a file was found
    // on.
    page_links_[key] = &entry;
    front_end().spider_link_added(entry, first);
    ++links_added_;
    ++search_counters().examined;
    refresh_counters();
    // With kLinkListShed at 8, shedding runs when links_added_ % 8 == 7 and the limit is passed.
    // With a limit of 100, it first runs at 103, then at 111, and so on.
    if (links_added_ > link_list_limit() && links_added_ % kLinkListShed == kLinkListShed - 1) {
        shed_page_links();
    }
    return true;
}

void SpiderOwner::shed_page_links() {
    project::SpiderList& list = project::link_list();
    // The head stays.
    std::vector<int> rows;
    // Rows are taken in list order from row 1, up to kLinkListShed of them, and only entries that
    // led to no file. A marked page with files is never shed.
    for (std::size_t row = 1; row < list.size() && rows.size() < kLinkListShed; ++row) {
        if (list[row].files_found == 0) rows.push_back(static_cast<int>(row));
    }
    for (int row : rows) {
        const project::SpiderEntry& entry = list[static_cast<std::size_t>(row)];
        // The view is told, and the map pointer dropped, while the entry still exists. The pointer
        // check leaves alone a map entry that points at another entry.
        front_end().spider_link_removed(entry);
        auto found = page_links_.find(lower(entry.node.url));
        if (found != page_links_.end() && found->second == &entry) page_links_.erase(found);
    }
    // Neighbouring rows go as one range; the last range first, so that the
    // rows before it keep their numbers.
    for (std::size_t end = rows.size(); end > 0;) {
        // Example: rows 2, 3, 4 and 7 are removed as 7..7 first and then 2..4.
        std::size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1] + 1 == rows[begin]) --begin;
        project::remove_entries(list, rows[begin], rows[end - 1]);
        end = begin;
    }
}

void SpiderOwner::Link_Found(const crawl::CrawlPage& link) {
    if (crawl::crawl_stopped()) return;
    // Only addresses that the media patterns classify as media are kept. A file address already
    // found in this crawl, compared in lower case, is dropped.
    if (link.url.classify(crawl::media_type_patterns(), true) != crawl::kMediaKind) return;
    const std::string url(link.url.raw_text(true).View());
    if (!found_files_.insert(lower(url)).second) return;
    auto found = std::make_unique<project::SpiderEntry>();
    found->node.name = link.url.file_name().View();
    fill_from_link(found->node, link);
    project::SpiderEntry& entry = project::add_entry(project::file_list(), std::move(found), false);
    // When the source page is listed, its entry is changed through change_entry: files_found
    // rises, the entry is marked and its status shows files found. Marking also lets a crawl from
    // marked links start from it.
    auto page = page_links_.find(lower(entry.node.source));
    if (page != page_links_.end()) {
        project::SpiderList& links = project::link_list();
        project::change_entry(links, project::row_of(links, &page->second->node),
                              [](project::SpiderEntry& source) {
                                  ++source.files_found;
                                  source.node.marked = 1;
                                  source.node.status = kStatusFilesFound;
                              });
        front_end().spider_link_changed(*page->second);
    }
    ++search_counters().files;
    front_end().spider_file_added(entry);
    refresh_counters();
    // The file list is checked for shedding after every file that is added.
    shed_found_files();
}

void SpiderOwner::shed_found_files() {
    project::SpiderList& files = project::file_list();
    // Shedding runs only when the excess over kFileListKeep is odd. At 201 files the two oldest
    // go, leaving 199, and the list then swings between 199 and 201.
    if (files.size() <= kFileListKeep || (files.size() - kFileListKeep) % 2 == 0) return;
    const std::size_t oldest = std::min<std::size_t>(2, files.size());
    for (std::size_t row = 0; row < oldest; ++row) {
        front_end().spider_file_removed(files[row]);
    }
    project::remove_entries(files, 0, static_cast<int>(oldest) - 1);
}

void SpiderOwner::Page_Skipped(const crawl::CrawlPage& page, crawl::SkipReason reason) {
    const std::string url = page.Address_Text();
    // Depth skips wait in beyond_depth_, keyed in lower case with the address as first met, until
    // Crawl_Finished. Skips for any other reason are reported at once.
    if (reason == crawl::SkipReason::kDepth) {
        beyond_depth_.try_emplace(lower(url), url);
        return;
    }
    report_skip(url, reason);
}

void SpiderOwner::report_skip(const std::string& url, crawl::SkipReason reason) {
    // Counted once per address: a page linked from many pages is one page.
    if (url.empty() || !skipped_.insert(lower(url)).second) return;
    // The counter of each reason is indexed by the enum's value.
    ++search_counters().skipped[static_cast<std::size_t>(reason)];
    front_end().page_skipped(url, crawl::skip_reason_name(reason));
    refresh_counters();
}

crawl::HostPolicy SpiderOwner::Host_Policy() {
    crawl::HostPolicy policy;
    policy.robots = robots_obeyed();
    // The groups are chosen by the agent the user named; without one, by
    // the one our requests carry.
    const project::TextSetting& agent = project::preferences().user_agent;
    policy.agent_token = crawl::product_token(
        agent.has_value() && !agent->empty() ? std::string_view(*agent) : "Netscape");
    // The delay and the per-host limit come from the preferences.
    policy.delay_ms = host_delay_ms();
    policy.per_host = per_host_limit();
    return policy;
}

void SpiderOwner::Crawl_Finished() {
    std::map<std::string, std::string> beyond;
    // The map is swapped out first, so beyond_depth_ is empty before finish_job. Being a std::map,
    // it reports the skips in order of their lower-case address.
    beyond.swap(beyond_depth_);
    for (const auto& [key, url] : beyond) report_skip(url, crawl::SkipReason::kDepth);
    finish_job();
}

int SpiderOwner::Max_Connections() {
    return connection_limit();
}

void clear_spider_lists() {
    // A job over the found files must not outlive them.
    const JobKind running = running_job();
    if (running == JobKind::kVerifyFiles || running == JobKind::kDownloadFiles) stop_search();
    // The views are told of every entry before the lists are emptied. forget_lists then drops the
    // pointers that would otherwise dangle.
    for (const auto& e : project::link_list().entries) front_end().spider_link_removed(*e);
    for (const auto& e : project::file_list().entries) front_end().spider_file_removed(*e);
    project::clear_list(project::link_list());
    project::clear_list(project::file_list());
    spider_owner().forget_lists();
}

bool paste_into_spider_list(project::SpiderList& list) {
    const auto& buffer = copy_buffer();
    if (buffer.empty()) return false;
    // Which list is meant is decided by identity with the link list. In the file list, the node's
    // type is not set from the copy.
    const bool links = &list == &project::link_list();
    for (const auto& copied : buffer) {
        auto entry = std::make_unique<project::SpiderEntry>();
        project::ProjectNode& n = entry->node;
        n.name = copied->name;
        n.url = copied->url;
        n.source = copied->source;
        n.date = copied->date;
        n.size = copied->size;
        n.status = copied->status;
        n.id = copied->id;
        if (links) n.type = kSpiderPageLink;
        // Pasted entries go at the end and are never placed first. The owner's address sets are
        // not updated here, and prepare reads them again when a crawl starts.
        project::SpiderEntry& added = project::add_entry(list, std::move(entry), false);
        if (links) {
            front_end().spider_link_added(added, false);
        } else {
            front_end().spider_file_added(added);
        }
    }
    return true;
}

bool remove_spider_entries(project::SpiderList& list,
                           const std::vector<const project::ProjectNode*>& nodes) {
    // Refused whenever any job runs, and nothing is removed then.
    if (job_running()) return false;
    std::vector<int> rows;
    for (const project::ProjectNode* n : nodes) {
        // Nodes not found in the list are ignored. Rows are sorted and duplicates removed, so a
        // node passed twice is removed once.
        const int row = project::row_of(list, n);
        if (row >= 0) rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const bool links = &list == &project::link_list();
    for (int row : rows) {
        const project::SpiderEntry& entry = list[static_cast<std::size_t>(row)];
        if (links) {
            front_end().spider_link_removed(entry);
        } else {
            front_end().spider_file_removed(entry);
        }
    }
    // The last run of neighbouring rows first: the rows before keep their
    // numbers.
    for (std::size_t end = rows.size(); end > 0;) {
        std::size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1] + 1 == rows[begin]) --begin;
        project::remove_entries(list, rows[begin], rows[end - 1]);
        end = begin;
    }
    // The owner reads the lists again when a crawl starts; until then it
    // must hold no pointer to an entry gone.
    spider_owner().forget_lists();
    return !rows.empty();
}

void count_listed_links() {
    SearchCounters& counters = search_counters();
    // Example: with 0 pages visited and 40 listed links, the counter shows 40.
    counters.examined = counters.visited + static_cast<int64_t>(project::link_list().size());
    refresh_counters();
}

bool start_spider_crawl(bool from_marked) {
    const project::ProjectParameters& p = project::project_parameters();
    std::vector<std::string> starts;
    if (from_marked) {
        for (const auto& e : project::link_list().entries) {
            // With from_marked set, only marked entries start the crawl. If none is marked, it
            // returns false before prepare runs.
            if (e->node.marked != 0) starts.push_back(e->node.url);
        }
    } else if (p.curl && !p.curl->empty()) {
        starts.push_back(*p.curl);
    }
    if (starts.empty()) return false;
    SpiderOwner& owner = spider_owner();
    // prepare must come before Start_Crawl, so that the owner's hooks read this crawl's parameters
    // and lists.
    owner.prepare();
    crawl::CrawlClass& session = crawl::CrawlClass::instance();
    if (!session.Start_Crawl(&owner, starts.front(), p.limit, p.depth)) return false;
    bool queued = false;
    for (const std::string& start : starts) {
        crawl::CrawlPage page;
        page.url.set(start);
        page.name = start.c_str();
        // Add_Link is called for every start address, even after one has been queued.
        queued = session.Add_Link(page) || queued;
    }
    // The crawl runs only when at least one address was queued.
    if (!queued) return false;
    session.Run_Crawl();
    return true;
}

}  // namespace app
