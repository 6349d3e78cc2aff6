/*
 * Drives an engine search through the crawl. search_owner is the single SearchOwner whose hooks
 * the crawl calls per page and link; each hook copies the lent page, looks up its engine profile
 * and runs one rule stage. started_pages_ holds the source keys between an eStart and an eEnd, and
 * found_ holds addresses already under the Search root. start_engine_search seeds results from
 * stored finds, then starts and runs the crawl; Crawl_Finished clears both sets and ends the job.
 */
#include "app/search_owner.h"

#include <strings.h>

#include <memory>

#include "app/front_end.h"
#include "app/job_control.h"
#include "app/preference_values.h"
#include "app/status.h"
#include "crawl/crawl_session.h"
#include "crawl/found_files.h"
#include "net/http_client.h"
#include "project/project_node.h"
#include "project/settings_tables.h"
#include "rules/engine_profile.h"
#include "rules/rule_evaluation.h"
#include "rules/search_request.h"

namespace app {

namespace {

// The key is the raw text of the page's source, so links from the same source share one entry in
// started_pages_.
std::string source_key(const crawl::CrawlPage& page) {
    return std::string(page.source.raw_text(true).View());
}

// The status is set before refresh_profile, so the refresh sees the new value.
void profile_status(rules::EngineProfile& profile, uint16_t status) {
    profile.search_status = status;
    rules::refresh_profile(profile);
}

}  // namespace

SearchOwner& search_owner() {
    // Function-local static: one owner for the whole program, created on first use.
    static SearchOwner owner;
    return owner;
}

void SearchOwner::forget_source(const crawl::CrawlPage& page) {
    started_pages_.erase(source_key(page));
}

bool SearchOwner::page_gate(crawl::CrawlPage& link, bool run_rules) {
    const std::string key = source_key(link);
    const bool found = started_pages_.contains(key);
    // Read-only mode, used by Link_Found and Follow_Link; only Group_Continues opens or closes the
    // gate.
    if (!run_rules) return found;
    rules::EngineProfile* profile = rules::profile_of(link);
    // Without a profile no rule can run, so membership alone decides.
    if (profile == nullptr) return found;
    // Inside the gate, a link matching eEnd erases the key and itself counts as outside. Outside
    // it, a link matching eStart inserts the key and counts as inside.
    if (found) {
        if (rules::apply_stage(link, profile->name, rules::eEnd)) {
            started_pages_.erase(key);
            return false;
        }
        return true;
    }
    if (rules::apply_stage(link, profile->name, rules::eStart)) {
        started_pages_.insert(key);
        return true;
    }
    return false;
}

// The rules read and write the page they judge: each hook works on a copy
// of the page the crawl lends it.
uint32_t SearchOwner::Page_Arrived(const crawl::CrawlPage& lent) {
    crawl::CrawlPage page(lent);
    SearchCounters& counters = search_counters();
    ++counters.visited;
    // Received bytes are added only while the connection is still live.
    if (const net::HttpConnection* c = net::http_is_live(page.connection)) {
        counters.bytes += c->received;
    }
    forget_source(page);
    rules::EngineProfile* profile = rules::profile_of(page);
    if (profile != nullptr) {
        // A link page arriving for a profile that has just sent its request moves it to
        // results-arrived; a later status is left alone.
        if (page.url.classify() == net::kLinkPage &&
            profile->search_status == rules::kStatusRequestSent) {
            profile_status(*profile, rules::kStatusResultsArrived);
        }
        // Depth-0 pages skip the eGotHttp stage.
        if (page.depth > 0) rules::apply_stage(page, profile->name, rules::eGotHttp);
    }
    refresh_counters();
    return 0xFFFF;
}

void SearchOwner::Page_Failed(const crawl::CrawlPage& page) {
    ++search_counters().bad;
    forget_source(page);
    refresh_counters();
}

void SearchOwner::Link_Found(const crawl::CrawlPage& lent) {
    crawl::CrawlPage link(lent);
    ++search_counters().examined;
    // After a stop, links are still counted as examined but not judged.
    if (crawl::crawl_stopped()) return;
    // Links outside the started part are skipped unless the owner itself added them.
    if (!page_gate(link, false) && (link.link_flags & crawl::kLinkAddedByOwner) == 0) return;
    rules::EngineProfile* profile = rules::profile_of(link);
    if (profile == nullptr) return;
    if (rules::apply_stage(link, profile->name, rules::eExtract)) take_found_file(link);
}

bool SearchOwner::Group_Continues(const crawl::CrawlPage& lent) {
    crawl::CrawlPage link(lent);
    // A link outside the gate, or one without a profile, returns false; otherwise the eIgnore
    // rules decide.
    if (!page_gate(link, true)) return false;
    rules::EngineProfile* profile = rules::profile_of(link);
    return profile != nullptr && rules::apply_stage(link, profile->name, rules::eIgnore);
}

bool SearchOwner::Follow_Link(const crawl::CrawlPage& lent) {
    // Depth-0 links are followed with no copy and no rule check.
    if (lent.depth == 0) return true;
    crawl::CrawlPage link(lent);
    if (!page_gate(link, false)) return false;
    rules::EngineProfile* profile = rules::profile_of(link);
    return profile != nullptr && rules::apply_stage(link, profile->name, rules::eFollow);
}

void SearchOwner::Crawl_Finished() {
    // Both sets are cleared before finish_job, so the next search starts with no open gates and no
    // known addresses.
    started_pages_.clear();
    found_.clear();
    finish_job();
}

int SearchOwner::Max_Connections() {
    return connection_limit();
}

bool SearchOwner::add_result(const crawl::CrawlPage& link) {
    const std::string address = link.Address_Text();
    // A duplicate address is rejected before any node is made; the Search root is created on
    // demand.
    if (!found_.insert(address).second) return false;
    project::ProjectNode* root = project::search_root();
    if (root == nullptr) root = project::insert_search_root();
    auto node = std::make_unique<project::ProjectNode>();
    node->type = project::kFileLink;
    node->name = link.name.View();
    node->url = address;
    node->source = source_key(link);
    project::ProjectNode* added = project::append_node(root, std::move(node));
    // The front end is told only of a node that append_node returned.
    if (added != nullptr) front_end().result_added(*added);
    return true;
}

void SearchOwner::take_found_file(const crawl::CrawlPage& found) {
    if (crawl::crawl_stopped()) return;
    const crawl::CrawlPage link(found);
    const std::string_view scheme = link.url.scheme();
    if (scheme.empty() || strcasecmp(std::string(scheme).c_str(), "ftp://") == 0) return;
    if (!rules::is_media_link(link)) return;
    // Every accepted media link is counted, but only a new address is stored through
    // Store_Found_File.
    ++search_counters().files;
    if (add_result(link)) crawl::Store_Found_File(link);
    refresh_counters();
    rules::EngineProfile* profile = rules::profile_of(link);
    // Only request-sent or results-arrived profiles move to files-found; a profile with any other
    // status keeps it.
    if (profile != nullptr && (profile->search_status == rules::kStatusRequestSent ||
                               profile->search_status == rules::kStatusResultsArrived)) {
        profile_status(*profile, rules::kStatusFilesFound);
    }
}

bool start_engine_search(const std::string& title, std::size_t head) {
    SearchOwner& owner = search_owner();
    if (core::FlatFile* store = crawl::Found_Files()) {
        // Stored finds that match the title and load as media links become results before the
        // crawl starts. Here files counts only new addresses.
        for (core::FlatHandle h = store->First(); !h.Is_Null(); h = store->Next(h)) {
            if (!crawl::Found_File_Matches(h, title)) continue;
            crawl::CrawlPage page;
            if (!crawl::Load_Found_File(h, page) || !rules::is_media_link(page)) continue;
            if (owner.add_result(page)) ++search_counters().files;
        }
    }
    crawl::CrawlClass& session = crawl::CrawlClass::instance();
    // A refused start returns false before any request is built.
    if (!session.Start_Crawl(&owner, "", crawl::kScopeNone, 2)) return false;
    std::optional<std::size_t> next = head;
    while (next) next = rules::build_request(*next);
    return session.Run_Crawl();
}

}  // namespace app
