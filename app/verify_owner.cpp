/*
 * Probes marked links through the shared crawl session, with VerifyOwner as the owner. Each
 * distinct address gets one probe; the probe's number, stored in the page's link context, indexes
 * a table of node groups. Answers and failures pass through settle, which writes the status,
 * clears the mark and records the client's flags for each node of the group. The tree observer
 * callbacks null the entries of nodes that leave the tree, so late answers skip them.
 */
#include "app/verify_owner.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "app/download_outcome.h"
#include "app/files_maintenance.h"
#include "app/job_control.h"
#include "app/status.h"
#include "crawl/crawl_session.h"
#include "net/http_client.h"

namespace app {

VerifyOwner& verify_owner() {
    static VerifyOwner owner;
    return owner;
}

uint32_t VerifyOwner::remember(project::ProjectNode* node) {
    // Registers with the tree at the first remembered node, and only once, so removals from then
    // on clear stale entries.
    if (!observing_) {
        project::add_observer(this);
        observing_ = true;
    }
    nodes_.push_back({node});
    // The index is the group's position; forget_all empties the table, so numbering restarts at 0
    // for each job.
    return static_cast<uint32_t>(nodes_.size() - 1);
}

void VerifyOwner::share(uint32_t index, project::ProjectNode* node) {
    // Indexes outside the table are ignored.
    if (index < nodes_.size()) nodes_[index].push_back(node);
}

const std::vector<project::ProjectNode*>* VerifyOwner::nodes_of(
    const crawl::CrawlPage& page) const {
    const std::vector<project::ProjectNode*>* nodes = nullptr;
    crawl::for_each_record(page.link_context, [&](const crawl::ContextRecord& r) {
        // Returning true moves on to the next record; the first profile record with a four-byte
        // payload ends the scan, whether its index is in range or not.
        if (r.type != crawl::kRecordProfile || r.length != 4) return true;
        uint32_t index = 0;
        std::memcpy(&index, r.payload, 4);
        if (index < nodes_.size()) nodes = &nodes_[index];
        return false;
    });
    return nodes;
}

void VerifyOwner::forget_all() {
    nodes_.clear();
    outcomes_.clear();
}

uint16_t VerifyOwner::outcome(const project::ProjectNode& node) const {
    auto it = outcomes_.find(&node);
    return it != outcomes_.end() ? it->second : 0;
}

void VerifyOwner::settle(const crawl::CrawlPage& page, uint16_t status) {
    const std::vector<project::ProjectNode*>* nodes = nodes_of(page);
    if (nodes == nullptr) return;
    const net::HttpConnection* c = net::http_is_live(page.connection);
    // A connection that is no longer live counts as failed for the outcome flags.
    const uint16_t flags = c != nullptr ? c->flags : net::HF_FAILED;
    for (project::ProjectNode* node : *nodes) {
        // Entries nulled by about_to_remove or about_to_reset are skipped.
        if (node == nullptr) continue;
        project::change_node(node, [&](project::ProjectNode& n) {
            n.marked = 0;
            n.status = status;
            outcomes_[&n] = flags;
        });
        // Failed file links also go to forget_invalid_link under their name and address.
        if (status == kStatusFailed && node->type == project::kFileLink) {
            forget_invalid_link(node->name, node->url);
        }
    }
}

uint32_t VerifyOwner::Page_Arrived(const crawl::CrawlPage& page) {
    SearchCounters& counters = search_counters();
    ++counters.visited;
    if (const net::HttpConnection* c = net::http_is_live(page.connection)) {
        counters.bytes += c->received;
    }
    settle(page, kStatusAnswered);
    refresh_counters();
    return 0;
}

void VerifyOwner::Page_Failed(const crawl::CrawlPage& page) {
    ++search_counters().bad;
    settle(page, kStatusFailed);
    refresh_counters();
}

bool VerifyOwner::Follow_Link(const crawl::CrawlPage& /*link*/) {
    return true;
}

int VerifyOwner::Max_Connections() {
    return kVerifyConnections;
}

void VerifyOwner::about_to_remove(project::ProjectNode* parent, int first, int last) {
    for (auto& group : nodes_) {
        for (project::ProjectNode*& n : group) {
            // Removed rows may take whole subtrees; within_rows decides for each remembered node,
            // and its outcome is dropped as well.
            if (n != nullptr && project::within_rows(*n, parent, first, last)) {
                outcomes_.erase(n);
                n = nullptr;
            }
        }
    }
}

void VerifyOwner::about_to_reset() {
    for (auto& group : nodes_) {
        for (project::ProjectNode*& n : group) n = nullptr;
    }
    outcomes_.clear();
}

int verify_links(project::ProjectNode* first) {
    VerifyOwner& owner = verify_owner();
    // Clears the previous job's table and outcomes before new indexes are handed out.
    owner.forget_all();
    crawl::CrawlClass& session = crawl::CrawlClass::instance();
    // No start address, no scope and depth 2; when the session refuses to start, nothing is queued
    // and the result is 0.
    if (!session.Start_Crawl(&owner, "", crawl::kScopeNone, kVerifyDepth)) return 0;
    int queued = 0;
    std::unordered_map<std::string, uint32_t> probes;  // address text -> probe
    for (project::ProjectNode* node : project::marked_from(first)) {
        if (node->type != project::kFileLink && node->type != project::kUrlLink) continue;
        // Set before the duplicate check, so nodes that share a probe also show the checking
        // status.
        project::change_node(node, [](project::ProjectNode& n) { n.status = kStatusChecking; });
        crawl::CrawlPage page;
        page.name = node->name.c_str();
        page.url.set(node->url);
        page.depth = 0;
        page.link_flags = crawl::kLinkProbeHead;
        const std::string address = page.Address_Text();
        if (auto same = probes.find(address); same != probes.end()) {
            owner.share(same->second, node);
            continue;
        }
        const uint32_t index = owner.remember(node);
        probes.emplace(address, index);
        crawl::append_record(page.link_context, crawl::kRecordProfile, [&](core::ByteBuffer& b) {
            b.Write_Int(static_cast<int32_t>(index));
        });
        // Only links the session accepts are counted.
        if (session.Add_Link(page)) ++queued;
    }
    session.Run_Crawl();
    return queued;
}

const char* verified_word(const project::ProjectNode& node) {
    return link_status_word(node.status, verify_owner().outcome(node));
}

}  // namespace app
