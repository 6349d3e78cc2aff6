#include "app/spider_owner.h"

#include "app/search_control.h"
#include "core/text.h"
#include "crawl/crawl_session.h"
#include "crawl/media_types.h"
#include "net/http_client.h"
#include "net/link_url.h"
#include "project/project_file.h"
#include "project/settings_tables.h"
#include "rules/search_request.h"

namespace app {

namespace {

// Addresses compared without regard to case; ASCII is enough for them.
std::string lower(std::string_view text) {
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

SpiderDisplay& spider_display() {
    static SpiderDisplay display;
    return display;
}

SpiderOwner& spider_owner() {
    static SpiderOwner owner;
    return owner;
}

void SpiderOwner::prepare() {
    const project::ProjectParameters& p = project::project_parameters();
    crawl_set_ = project::has_text(p.crawl);
    extract_set_ = project::has_text(p.extract);
    crawl_terms_ = crawl_set_ ? rules::split_keywords(*p.crawl) : std::vector<std::string>{};
    extract_terms_ = extract_set_ ? rules::split_keywords(*p.extract) : std::vector<std::string>{};
    keyword_items_ = keyword_items(p.keywords);
    ignore_entries_ = ignore_entries(p.ignore);
    links_added_ = 0;
    listed_pages_.clear();
    found_files_.clear();
    page_links_.clear();
    // Entries already in the link list (a crawl from marked links keeps
    // them) are found again by their address.
    for (auto it = project::link_list().begin(); it != project::link_list().end(); ++it) {
        const std::string key = lower(it->node.url);
        listed_pages_.insert(key);
        page_links_.try_emplace(key, it);
    }
    for (const project::SpiderEntry& e : project::file_list())
        found_files_.insert(lower(e.node.url));
}

void SpiderOwner::forget_lists() {
    page_links_.clear();
    listed_pages_.clear();
    found_files_.clear();
    links_added_ = 0;
}

uint32_t SpiderOwner::Page_Arrived(crawl::CrawlPage page) {
    SearchCounters& counters = search_counters();
    ++counters.visited;
    const net::HttpConnection* c = net::http_is_live(page.connection);
    if (c != nullptr) counters.bytes += c->received;
    refresh_counters();
    uint32_t bits = 0xFFFFFFFFU;
    if (page.url.classify() != net::kLinkPage) return bits;
    if (c == nullptr || c->stored <= 0 || (!crawl_set_ && !extract_set_)) return bits;
    const std::string data(c->response.data(), static_cast<std::size_t>(c->stored));
    if (crawl_set_ && !rules::keyword_match(crawl_terms_, data.c_str())) {
        bits &= ~crawl::kDispatchFollow;
    }
    if (extract_set_ && !rules::keyword_match(extract_terms_, data.c_str())) {
        bits &= ~crawl::kDispatchReport;
    }
    return bits;
}

void SpiderOwner::Page_Failed(crawl::CrawlPage /*page*/) {
    ++search_counters().bad;
    refresh_counters();
}

bool SpiderOwner::Follow_Link(crawl::CrawlPage link) {
    if (crawl::crawl_stopped()) return false;
    const net::link_type kind = link.url.classify();
    if (kind != net::kLinkPage) return true;
    const std::string url(link.url.raw_text(true).View());
    for (const std::string& entry : ignore_entries_) {
        if (core::text_find_nocase(url.c_str(), entry.c_str()) != nullptr) return false;
    }
    // A page linked from many pages is listed once.
    const std::string key = lower(url);
    if (!listed_pages_.insert(key).second) return true;
    project::SpiderList& list = project::link_list();
    const std::string name(link.name.View());
    const bool first = (!keyword_items_.empty() &&
                        (core::text_list_contains_nocase(url.c_str(), keyword_items_.c_str()) ||
                         core::text_list_contains_nocase(name.c_str(), keyword_items_.c_str()))) ||
                       core::text_find_nocase(name.c_str(), "MP3") != nullptr;
    auto it = first ? list.emplace(list.begin()) : list.emplace(list.end());
    it->node.name = name;
    fill_from_link(it->node, link);
    it->node.type = kSpiderPageLink;
    page_links_[key] = it;
    if (spider_display().link_added) spider_display().link_added(*it, first);
    ++links_added_;
    ++search_counters().examined;
    refresh_counters();
    if (links_added_ > kLinkListKeep && links_added_ % kLinkListShed == kLinkListShed - 1) {
        shed_page_links();
    }
    return true;
}

void SpiderOwner::shed_page_links() {
    project::SpiderList& list = project::link_list();
    if (list.empty()) return;
    int shed = 0;
    for (auto it = std::next(list.begin()); it != list.end() && shed < kLinkListShed;) {
        if (it->files_found != 0) {
            ++it;
            continue;
        }
        if (spider_display().link_removed) spider_display().link_removed(*it);
        auto found = page_links_.find(lower(it->node.url));
        if (found != page_links_.end() && found->second == it) page_links_.erase(found);
        it = list.erase(it);
        ++shed;
    }
}

void SpiderOwner::Link_Found(crawl::CrawlPage link) {
    if (crawl::crawl_stopped()) return;
    if (link.url.classify(crawl::media_type_patterns(), true) != crawl::kMediaKind) return;
    const std::string url(link.url.raw_text(true).View());
    if (!found_files_.insert(lower(url)).second) return;
    project::SpiderList& files = project::file_list();
    project::SpiderEntry& entry = files.emplace_back();
    entry.node.name = link.url.file_name().View();
    fill_from_link(entry.node, link);
    auto page = page_links_.find(lower(entry.node.source));
    if (page != page_links_.end()) {
        project::SpiderEntry& source = *page->second;
        ++source.files_found;
        source.node.marked = 1;
        source.node.status = kStatusFilesFound;
        if (spider_display().link_changed) spider_display().link_changed(source);
    }
    ++search_counters().files;
    if (spider_display().file_added) spider_display().file_added(entry);
    refresh_counters();
    shed_found_files();
}

void SpiderOwner::shed_found_files() {
    project::SpiderList& files = project::file_list();
    if (files.size() <= kFileListKeep || (files.size() - kFileListKeep) % 2 == 0) return;
    for (int i = 0; i < 2 && !files.empty(); ++i) {
        if (spider_display().file_removed) spider_display().file_removed(files.front());
        files.pop_front();
    }
}

void SpiderOwner::Crawl_Finished() {
    stop_search();
}

int SpiderOwner::Max_Connections() {
    return project::clamp_packcount(project::preferences().packcount);
}

void clear_spider_lists() {
    // A job over the found files must not outlive them.
    if (job_kind() == kJobVerifyFiles || job_kind() == kJobDownloadFiles) stop_search();
    SpiderDisplay& display = spider_display();
    if (display.link_removed) {
        for (const auto& e : project::link_list()) display.link_removed(e);
    }
    if (display.file_removed) {
        for (const auto& e : project::file_list()) display.file_removed(e);
    }
    project::link_list().clear();
    project::file_list().clear();
    spider_owner().forget_lists();
}

bool start_spider_crawl(bool from_marked) {
    const project::ProjectParameters& p = project::project_parameters();
    std::vector<std::string> starts;
    if (from_marked) {
        for (const project::SpiderEntry& e : project::link_list()) {
            if (e.node.marked != 0) starts.push_back(e.node.url);
        }
    } else if (p.curl && !p.curl->empty()) {
        starts.push_back(*p.curl);
    }
    if (starts.empty()) return false;
    SpiderOwner& owner = spider_owner();
    owner.prepare();
    crawl::CrawlClass& session = crawl::CrawlClass::instance();
    if (!session.Start_Crawl(&owner, starts.front(), p.limit, p.depth)) return false;
    bool queued = false;
    for (const std::string& start : starts) {
        crawl::CrawlPage page;
        page.url.set(start);
        page.name = start.c_str();
        queued = session.Add_Link(page) || queued;
    }
    if (!queued) return false;
    session.Run_Crawl();
    return true;
}

}  // namespace app
