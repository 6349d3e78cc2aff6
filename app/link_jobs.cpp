#include "app/link_jobs.h"

#include <sys/stat.h>

#include <set>
#include <string>

#include "app/download_jobs.h"
#include "app/search_control.h"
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
    uint32_t Page_Arrived(crawl::CrawlPage /*page*/) override { return crawl::kDispatchReport; }
    void Link_Found(crawl::CrawlPage link) override {
        if (link.url.classify(crawl::media_type_patterns(), true) == crawl::kMediaKind) {
            found.push_back(link);
        }
    }

    std::vector<crawl::CrawlPage> found;
};

// The marked links from the job's first node: file links, and with
// urls_too URL links.
std::vector<project::ProjectNode*> marked_links(bool urls_too) {
    std::vector<project::ProjectNode*> items = project::marked_from(job_first());
    std::erase_if(items, [urls_too](const project::ProjectNode* n) {
        return n->type != project::kFileLink && (!urls_too || n->type != project::kUrlLink);
    });
    return items;
}

std::vector<project::ProjectNode*> marked_found_files() {
    std::vector<project::ProjectNode*> items;
    for (project::SpiderEntry& e : project::file_list()) {
        if (e.node.marked != 0) items.push_back(&e.node);
    }
    return items;
}

void mark_one(project::ProjectNode& node, int kind) {
    node.marked = 1;
    if (kind == kJobRefresh) {
        node.status = 0;
    } else if (kind == kJobQueueFresh) {
        node.status = node.date.empty() ? 0 : 1;
    } else {
        node.status &= static_cast<uint16_t>(~kNotVerifiedBit);
    }
    project::node_changed(&node);
}

bool run_from(project::ProjectNode& first, int kind) {
    if (job_running()) return false;
    set_job_first(&first);
    return start_job(kind);
}

}  // namespace

std::vector<project::ProjectNode*> rows_of(project::ProjectNode& parent) {
    std::vector<project::ProjectNode*> rows;
    rows.reserve(parent.children.size());
    for (const auto& child : parent.children) rows.push_back(child.get());
    return rows;
}

void mark_rows(const std::vector<project::ProjectNode*>& rows,
               const std::vector<project::ProjectNode*>& selected, int kind) {
    for (project::ProjectNode* row : rows) row->marked = 0;
    for (project::ProjectNode* row : selected) mark_one(*row, kind);
}

void mark_entries(project::SpiderList& list, const std::vector<project::ProjectNode*>& selected,
                  int kind) {
    for (project::SpiderEntry& e : list) e.node.marked = 0;
    for (project::ProjectNode* node : selected) mark_one(*node, kind);
}

namespace {

// The node is the one marked row of its list.
void mark_alone(project::ProjectNode& node, int kind) {
    if (node.parent != nullptr) {
        mark_rows(rows_of(*node.parent), {&node}, kind);
    } else {
        mark_one(node, kind);
    }
}

}  // namespace

bool verify_node(project::ProjectNode& node) {
    if (node.type != project::kFileLink && node.type != project::kUrlLink) return false;
    mark_alone(node, kJobVerify);
    return run_from(node, kJobVerify);
}

bool refresh_node(project::ProjectNode& node) {
    if (node.type == project::kUrlLink) {
        if (job_running()) return false;
        mark_alone(node, kJobRefresh);
        project::remove_children(&node);
        return run_from(node, kJobRefresh);
    }
    if (node.type != project::kFolder || node.children.empty()) return false;
    const std::vector<project::ProjectNode*> rows = rows_of(node);
    mark_rows(rows, rows, kJobRefresh);
    return run_from(*rows.front(), kJobRefresh);
}

bool download_node(project::ProjectNode& node) {
    if (node.type != project::kFileLink) return false;
    mark_alone(node, kJobDownload);
    return run_from(node, kJobDownload);
}

bool start_link_job(int kind) {
    DownloadMode mode = DownloadMode::kDownloadItems;
    std::vector<project::ProjectNode*> items;
    switch (kind) {
        case kJobRefresh:
            mode = DownloadMode::kRefresh;
            items = marked_links(true);
            break;
        case kJobDownload:
            items = marked_links(false);
            break;
        case kJobVerifyFiles:
            mode = DownloadMode::kVerifyLinks;
            items = marked_found_files();
            break;
        case kJobDownloadFiles:
            items = marked_found_files();
            break;
        case kJobQueueFresh:
            if (project::ProjectNode* root = project::search_root()) project::remove_children(root);
            mode = DownloadMode::kDownloadQueue;
            break;
        case kJobQuiet:
            mode = DownloadMode::kDownloadQueue;
            break;
        default:
            return false;
    }
    if (kind == kJobDownload || kind == kJobDownloadFiles) {
        StatusDisplay& display = status_display();
        if (display.choose_directory) {
            std::optional<std::string> chosen = display.choose_directory(download_directory());
            if (!chosen) return false;
            download_directory() = *chosen;
        }
    }
    if (kind == kJobDownload || kind == kJobDownloadFiles) {
        ::mkdir(download_directory().c_str(), 0755);  // an existing one is fine
    }
    DownloadHooks& hooks = download_hooks();
    hooks.page_fetched = [](project::ProjectNode& node, const net::HttpConnection& connection) {
        take_page_files(node, connection.url, connection.body());
    };
    hooks.item_finished = [](const DownloadResult& result) {
        if (result.node != nullptr) project::node_changed(result.node);
        if (link_job_report()) link_job_report()(result);
    };
    start_download_engine(mode, items, download_directory());
    bool started = false;
    while (start_next_jobs()) started = true;
    return started;
}

std::function<void(const DownloadResult& result)>& link_job_report() {
    static std::function<void(const DownloadResult&)> report;
    return report;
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
    for (const auto& child : link.children) known.insert(child->url);
    int added = 0;
    for (const crawl::CrawlPage& found : files.found) {
        std::string url(found.url.raw_text(true).View());
        if (!known.insert(url).second) continue;
        auto node = std::make_unique<project::ProjectNode>();
        node->type = project::kFileLink;
        node->name = found.name.View();
        if (node->name.empty() || node->name == crawl::kNoTitle)
            node->name = found.url.file_name().View();
        node->url = url;
        node->source = page_url;
        project::append_node(&link, std::move(node));
        ++added;
    }
    if (added > 0) {
        link.has_children = 1;
        project::node_changed(&link);
    }
    return added;
}

}  // namespace app
