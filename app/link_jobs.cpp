/*
 * Sets up the nodes a link job works on and starts the download engine on them. start_job calls
 * mark_rows, then start_link_job. start_link_job collects the marked items, from job_first over
 * the results list or from the spider's file list, picks the engine mode and installs the hooks. A
 * refresh's fetched pages come back through page_fetched into take_page_files. That function
 * harvests the page with a PageFiles owner and appends new media links as file-link children. The
 * per-node commands build one-row requests whose rows are the node's siblings.
 */
#include "app/link_jobs.h"

#include <set>
#include <string>

#include "app/download_jobs.h"
#include "app/front_end.h"
#include "app/job_control.h"
#include "app/spider_owner.h"
#include "crawl/crawl_owner.h"
#include "crawl/crawl_session.h"
#include "crawl/media_types.h"
#include "crawl/page_harvest.h"
#include "net/http_client.h"
#include "project/spider_lists.h"

namespace app {

namespace {

constexpr uint16_t kNotVerifiedBit = project::kStatusNotVerified;

// Collects the wanted media files of one page; follows nothing.
class PageFiles : public crawl::CrawlOwner {
  public:
    uint32_t Page_Arrived(const crawl::CrawlPage& /*page*/) override {
        return crawl::kDispatchReport;
    }
    void Link_Found(const crawl::CrawlPage& link) override {
        if (link.url.classify(crawl::media_type_patterns(), true) == crawl::kMediaKind) {
            found.push_back(link);
        }
    }

    std::vector<crawl::CrawlPage> found;
};

// The marked links from the job's first node: file links, and with
// urls_too URL links.
std::vector<project::ProjectNode*> marked_links(bool urls_too) {
    // File links are always kept; URL links are kept only with urls_too.
    std::vector<project::ProjectNode*> items = project::marked_from(job_first());
    std::erase_if(items, [urls_too](const project::ProjectNode* n) {
        return n->type != project::kFileLink && (!urls_too || n->type != project::kUrlLink);
    });
    return items;
}

std::vector<project::ProjectNode*> marked_found_files() {
    std::vector<project::ProjectNode*> items;
    // Every marked entry of the file list is taken, whatever job_first is.
    for (const auto& e : project::file_list().entries) {
        if (e->node.marked != 0) items.push_back(&e->node);
    }
    return items;
}

// Refresh zeroes the status. The fresh queue sets it to 1 when the node has a date text, else 0.
// Every other kind clears only the not-verified bit and keeps the rest.
void mark_one(project::ProjectNode& node, JobKind kind) {
    node.marked = 1;
    if (kind == JobKind::kRefresh) {
        node.status = 0;
    } else if (kind == JobKind::kQueueFresh) {
        node.status = node.date.empty() ? 0 : 1;
    } else {
        node.status &= static_cast<uint16_t>(~kNotVerifiedBit);
    }
}

void unmark(project::ProjectNode& node) {
    node.marked = 0;
}

}  // namespace

std::vector<project::ProjectNode*> rows_of(project::ProjectNode& parent) {
    std::vector<project::ProjectNode*> rows;
    rows.reserve(parent.children.size());
    for (const auto& child : parent.children) rows.push_back(child.get());
    return rows;
}

std::vector<project::ProjectNode*> rows_of(project::SpiderList& list) {
    std::vector<project::ProjectNode*> rows;
    for (const auto& e : list.entries) rows.push_back(&e->node);
    return rows;
}

void mark_rows(const std::vector<project::ProjectNode*>& rows,
               const std::vector<project::ProjectNode*>& chosen, JobKind kind) {
    // Only marked rows go through change_any_node, so unmarked rows are not touched. Chosen nodes
    // are marked even if they are not in rows.
    for (project::ProjectNode* row : rows) {
        if (row->marked != 0) project::change_any_node(*row, unmark);
    }
    for (project::ProjectNode* row : chosen) {
        project::change_any_node(*row, [kind](project::ProjectNode& n) { mark_one(n, kind); });
    }
}

namespace {

// The node is the one chosen row of its list.
bool run_alone(project::ProjectNode& node, JobKind kind) {
    // The siblings are the rows, so their old marks are cleared. A node without a parent is its
    // own only row.
    if (job_running()) return false;
    std::vector<project::ProjectNode*> rows =
        node.parent != nullptr ? rows_of(*node.parent) : std::vector<project::ProjectNode*>{&node};
    return start_job(job_request(kind, std::move(rows), {&node}));
}

}  // namespace

// Refresh takes URL links, verify takes file and URL links, and any other kind takes file links.
// For a download, a folder holding a file link, a URL link and a subfolder chooses only the file
// link.
JobRequest folder_job(JobKind kind, project::ProjectNode& folder) {
    std::vector<project::ProjectNode*> rows = rows_of(folder);
    std::vector<project::ProjectNode*> chosen;
    for (project::ProjectNode* row : rows) {
        const bool file = row->type == project::kFileLink;
        const bool url = row->type == project::kUrlLink;
        const bool taken = kind == JobKind::kRefresh  ? url
                           : kind == JobKind::kVerify ? file || url
                                                      : file;
        if (taken) chosen.push_back(row);
    }
    return job_request(kind, std::move(rows), std::move(chosen));
}

bool verify_node(project::ProjectNode& node) {
    if (node.type != project::kFileLink && node.type != project::kUrlLink) return false;
    return run_alone(node, JobKind::kVerify);
}

bool refresh_node(project::ProjectNode& node) {
    if (node.type == project::kUrlLink) {
        if (job_running()) return false;
        project::remove_children(&node);
        return run_alone(node, JobKind::kRefresh);
    }
    // Every child of a folder is chosen; the refresh job then keeps only marked file and URL
    // links.
    if (node.type != project::kFolder || node.children.empty() || job_running()) return false;
    const std::vector<project::ProjectNode*> rows = rows_of(node);
    return start_job(job_request(JobKind::kRefresh, rows, rows));
}

bool download_node(project::ProjectNode& node) {
    if (node.type != project::kFileLink) return false;
    return run_alone(node, JobKind::kDownload);
}

bool start_link_job(JobKind kind, const std::string& directory) {
    // Stays kDownloadItems for kDownload and kDownloadFiles.
    DownloadMode mode = DownloadMode::kDownloadItems;
    std::vector<project::ProjectNode*> items;
    switch (kind) {
        case JobKind::kRefresh:
            mode = DownloadMode::kRefresh;
            items = marked_links(true);
            break;
        case JobKind::kDownload:
            items = marked_links(false);
            break;
        case JobKind::kVerifyFiles:
            mode = DownloadMode::kVerifyLinks;
            items = marked_found_files();
            break;
        case JobKind::kDownloadFiles:
            items = marked_found_files();
            break;
        case JobKind::kQueueFresh:
            // The fresh queue first empties the search root.
            if (project::ProjectNode* root = project::search_root()) project::remove_children(root);
            mode = DownloadMode::kDownloadQueue;
            break;
        case JobKind::kQuiet:
            mode = DownloadMode::kDownloadQueue;
            break;
        default:
            return false;
    }
    DownloadHooks& hooks = download_hooks();
    // The hooks are set again on each start, replacing those of the last job.
    hooks.page_fetched = [](project::ProjectNode& node, const net::HttpConnection& connection) {
        take_page_files(node, connection.url, connection.body());
    };
    hooks.item_finished = [](const DownloadResult& result) { front_end().link_finished(result); };
    // Kinds that pass no directory use the remembered download directory.
    start_download_engine(mode, items, directory.empty() ? download_directory() : directory);
    bool started = false;
    while (start_next_jobs()) started = true;
    return started;
}

void stop_link_jobs() {
    stop_download_engine();
}

int take_page_files(project::ProjectNode& link, std::string_view page_url,
                    std::string_view answer) {
    crawl::CrawlPage page;
    page.url.set(page_url);
    PageFiles files;
    if (!crawl::harvest_body(page, answer, &files, crawl::kDispatchReport)) return 0;
    std::set<std::string> known;
    // Seeded with the existing children, so an address already present or repeated on the page
    // fails the insert and is skipped.
    for (const auto& child : link.children) known.insert(child->url);
    int added = 0;
    for (const crawl::CrawlPage& found : files.found) {
        std::string url(found.url.raw_text(true).View());
        if (!known.insert(url).second) continue;
        auto node = std::make_unique<project::ProjectNode>();
        node->type = project::kFileLink;
        node->name = found.name.View();
        // An empty or kNoTitle name falls back to the file name in the URL.
        if (node->name.empty() || node->name == crawl::kNoTitle)
            node->name = found.url.file_name().View();
        node->url = url;
        node->source = page_url;
        project::append_node(&link, std::move(node));
        ++added;
    }
    // has_children is set only when something was added.
    if (added > 0) project::change_node(&link, [](project::ProjectNode& n) { n.has_children = 1; });
    return added;
}

}  // namespace app
