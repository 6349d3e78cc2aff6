#include "app/download_jobs.h"

#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/preference_values.h"
#include "app/status.h"
#include "crawl/crawl_session.h"
#include "crawl/page_limit.h"
#include "net/download_names.h"
#include "net/http_client.h"
#include "net/http_response.h"
#include "project/project_node.h"
#include "project/spider_lists.h"

namespace app {

namespace {

enum class ItemState : uint8_t { kWaiting, kRunning, kFinished };

struct Item {
    project::ProjectNode* node = nullptr;  // null once removed from the tree
    bool in_tree = false;
    ItemState state = ItemState::kWaiting;
};

struct Transfer {
    std::size_t item = 0;
    TransferKind kind = TransferKind::kProbe;
    std::string target;                         // a download's file as named by its address
    std::string reserved;                       // the numbered name held for it while it runs
    std::string partial;                        // the hidden file it writes into
    net::HttpConnection* connection = nullptr;  // checked with http_is_live before use
};

// The client's callbacks carry a transfer's number, never a pointer: a
// completion that arrives after the job was stopped finds nothing.
using TransferId = uintptr_t;

struct Engine {
    DownloadMode mode = DownloadMode::kNone;
    std::vector<Item> items;
    std::unordered_map<const project::ProjectNode*, std::vector<std::size_t>> positions;
    std::size_t first_waiting = 0;  // no item before it waits
    std::string directory;
    std::map<TransferId, Transfer> transfers;
    TransferId next_id = 1;
    net::ReservedNames reserved;
    DownloadTotals totals;
    bool halted = false;  // a cancel came: nothing more starts
};

Engine& engine() {
    static Engine e;
    return e;
}

// Changes whenever a job is set up or stopped, so that code that called
// out (a hook, the client) can tell whether its job is still the one.
uint64_t generation = 0;
bool stopping = false;

void forget_node(const project::ProjectNode* node) {
    Engine& e = engine();
    auto it = e.positions.find(node);
    if (it == e.positions.end()) return;
    for (std::size_t i : it->second) e.items[i].node = nullptr;
    e.positions.erase(it);
}

class ItemWatch : public project::TreeObserver {
  public:
    void about_to_remove(project::ProjectNode* parent, int first, int last) override {
        for (int row = first; row <= last; ++row) {
            const project::ProjectNode& node =
                *project::children_of(parent)[static_cast<std::size_t>(row)];
            forget_node(&node);
            project::walk(node.children,
                          [](const project::ProjectNode& n, int /*depth*/) { forget_node(&n); });
        }
    }
    // Every item that is in the tree goes with it.
    void about_to_reset() override {
        Engine& e = engine();
        for (Item& item : e.items) {
            if (!item.in_tree || item.node == nullptr) continue;
            e.positions.erase(item.node);
            item.node = nullptr;
        }
    }
};

ItemWatch& item_watch() {
    static ItemWatch watch;
    return watch;
}
bool watching = false;

bool worked_on(const project::ProjectNode* node) {
    return node != nullptr && node->type != project::kFolder && node->type != project::kSearchRoot;
}

void advance_first_waiting() {
    Engine& e = engine();
    while (e.first_waiting < e.items.size() &&
           e.items[e.first_waiting].state != ItemState::kWaiting)
        ++e.first_waiting;
}

// Connections in use; one that is completing right now is on its way out.
int connections_in_use(const net::HttpConnection* finishing) {
    int count = net::http_connection_count();
    if (finishing != nullptr && net::http_is_live(finishing) != nullptr) --count;
    return count;
}

bool redirect_possible(const net::HttpConnection& c) {
    if (c.redirect_count >= net::kMaxRestarts || c.url.empty() || c.response.empty() ||
        c.stored <= 0)
        return false;
    std::string_view block(c.response.data(), static_cast<std::size_t>(c.stored));
    return net::redirect_target(block, c.url).has_value();
}

void count_outcome(const DownloadOutcome& outcome) {
    Engine& e = engine();
    SearchCounters& counters = search_counters();
    switch (outcome.kind) {
        case OutcomeKind::kDone:
            ++e.totals.done;
            ++counters.visited;
            break;
        case OutcomeKind::kCancelled:
            ++e.totals.cancelled;
            break;
        default:
            ++e.totals.failed;
            ++counters.bad;
            break;
    }
}

// A download's partial file becomes its numbered file, or goes.
std::string settle_partial(const Transfer& t, DownloadOutcome& outcome) {
    if (t.partial.empty()) return {};
    if (outcome.kind == OutcomeKind::kDone) {
        std::optional<std::string> written =
            net::commit_partial_file(t.partial, t.target, engine().reserved);
        if (written) return *written;
        outcome = {OutcomeKind::kFailed, "File Write Error", kLinkFailed};
    }
    std::remove(t.partial.c_str());
    return {};
}

// Ends an item: its file, counts, link status, status line and report.
// The connection is null when the transfer never started.
void finish_item(TransferId id, net::HttpConnection* connection, DownloadOutcome outcome) {
    Engine& e = engine();
    auto it = e.transfers.find(id);
    if (it == e.transfers.end()) return;
    const Transfer t = std::move(it->second);
    e.transfers.erase(it);
    if (!t.reserved.empty()) e.reserved.erase(t.reserved);
    const std::string written = settle_partial(t, outcome);
    e.items[t.item].state = ItemState::kFinished;
    advance_first_waiting();
    count_outcome(outcome);

    const uint64_t job = generation;
    if (project::ProjectNode* node = e.items[t.item].node) {
        if (outcome.kind != OutcomeKind::kCancelled) {
            project::change_any_node(*node, [&](project::ProjectNode& n) {
                n.status = outcome.link_status;
                n.marked = 0;
            });
        }
        if (outcome.kind == OutcomeKind::kDone && t.kind == TransferKind::kPage &&
            connection != nullptr && download_hooks().page_fetched) {
            download_hooks().page_fetched(*node, *connection);
            if (job != generation) return;
        }
    }
    // An item that never started has no status line of its own; its report
    // says what happened.
    if (connection != nullptr) set_status(connection, outcome.text);
    if (job != generation || !download_hooks().item_finished) return;
    DownloadResult result;
    result.node = e.items[t.item].node;
    result.text = outcome.text;
    result.link_status = outcome.link_status;
    result.file = written;
    if (connection != nullptr) {
        result.url = connection->url;
    } else if (result.node != nullptr) {
        result.url = result.node->url;
    }
    download_hooks().item_finished(result);
}

bool start_next(const net::HttpConnection* finishing);

int on_complete(net::HttpConnection* connection, void* user_data) {
    Engine& e = engine();
    const auto id = reinterpret_cast<TransferId>(user_data);
    auto it = e.transfers.find(id);
    if (it == e.transfers.end()) return 0;  // its job was stopped
    e.totals.bytes += connection->received;
    search_counters().bytes += connection->received;
    const TransferKind kind = it->second.kind;
    const bool can_follow = kind != TransferKind::kProbe && redirect_possible(*connection);
    DownloadOutcome outcome = classify_completion(kind, connection->flags, connection->status,
                                                  connection->received, can_follow);
    if (outcome.kind == OutcomeKind::kFollow) {
        if (project::ProjectNode* node = e.items[it->second.item].node) {
            project::change_any_node(
                *node, [&](project::ProjectNode& n) { n.status = outcome.link_status; });
        }
        set_status(connection, outcome.text);
        return 2;
    }
    const uint64_t job = generation;
    finish_item(id, connection, outcome);
    if (outcome.kind == OutcomeKind::kCancelled) {
        if (job == generation) e.halted = true;
        return 0;
    }
    while (job == generation && start_next(connection)) {
    }
    return 0;
}

// Starts the item's transfer; false when it could not start (the item is
// then reported failed).
bool start_item(std::size_t index) {
    Engine& e = engine();
    const project::ProjectNode& node = *e.items[index].node;
    const std::string url = node.url;
    const std::string label = node.name;
    const TransferId id = e.next_id++;
    Transfer t;
    t.item = index;
    t.kind = transfer_kind(e.mode, node.type);
    e.items[index].state = ItemState::kRunning;
    const DownloadOutcome not_started =
        classify_completion(t.kind, net::HF_FAILED, 0, 0, /*can_follow=*/false);
    if (t.kind == TransferKind::kDownload) {
        std::optional<std::string> target = net::download_file_path(e.directory, url);
        std::optional<std::string> partial =
            target ? net::create_partial_file(e.directory) : std::nullopt;
        if (!partial) {
            e.transfers.emplace(id, std::move(t));
            finish_item(id, nullptr,
                        target
                            ? DownloadOutcome{OutcomeKind::kFailed, "File Write Error", kLinkFailed}
                            : not_started);
            return false;
        }
        t.target = *target;
        t.reserved = net::numbered_file_name(*target, e.reserved);
        t.partial = *partial;
        e.reserved.insert(t.reserved);
    }
    const TransferKind kind = t.kind;
    const std::string partial = t.partial;
    e.transfers.emplace(id, std::move(t));
    // Only ever turned back into the number, never followed.
    void* user_data = reinterpret_cast<void*>(id);  // NOLINT(performance-no-int-to-ptr)
    const uint64_t job = generation;
    net::HttpConnection* c = nullptr;
    switch (kind) {
        case TransferKind::kProbe:
            c = net::http_head(url.c_str(), label.c_str(), 0, user_data, on_complete);
            break;
        case TransferKind::kPage:
            c = net::http_fetch(url.c_str(), label.c_str(), 0, user_data, on_complete);
            // Its links are harvested: no more than a page's worth is kept.
            if (c != nullptr) c->body_limit = crawl::page_limit();
            break;
        case TransferKind::kDownload:
            c = net::http_download(url.c_str(), partial.c_str(), 0, user_data, on_complete);
            break;
    }
    if (job != generation) return c != nullptr;
    if (c == nullptr) {
        finish_item(id, nullptr, not_started);
        return false;
    }
    if (auto it = e.transfers.find(id); it != e.transfers.end()) it->second.connection = c;
    ++e.totals.started;
    set_status(c, "Waiting for response..");
    return true;
}

bool start_next(const net::HttpConnection* finishing) {
    Engine& e = engine();
    if (e.mode == DownloadMode::kNone || e.halted || crawl::crawl_stopped()) return false;
    const uint64_t job = generation;
    advance_first_waiting();
    for (std::size_t i = e.first_waiting; i < e.items.size(); ++i) {
        if (connections_in_use(finishing) >= kMaxJobConnections) return false;
        Item& item = e.items[i];
        if (item.state != ItemState::kWaiting) continue;
        if (item.node == nullptr) {
            item.state = ItemState::kFinished;
            continue;
        }
        // A busy host's item is deferred: it keeps its place for a later call.
        if (net::http_host_connections(item.node->url.c_str()) >= per_host_limit()) continue;
        if (start_item(i)) return true;
        if (job != generation) return false;
    }
    return false;
}

}  // namespace

DownloadHooks& download_hooks() {
    static DownloadHooks hooks;
    return hooks;
}

const DownloadTotals& download_totals() {
    return engine().totals;
}

DownloadMode download_mode() {
    return engine().mode;
}

void start_download_engine(DownloadMode mode, const std::vector<project::ProjectNode*>& items,
                           const std::string& directory) {
    stop_download_engine();
    ++generation;
    Engine& e = engine();
    e.totals = {};
    e.mode = mode;
    e.directory = directory.empty() ? net::kDefaultDownloadDirectory : directory;
    e.items.reserve(items.size());
    for (project::ProjectNode* node : items) {
        Item item;
        if (worked_on(node)) {
            item.node = node;
            item.in_tree = project::in_tree(node);
            e.positions[node].push_back(e.items.size());
        } else {
            item.state = ItemState::kFinished;
        }
        e.items.push_back(item);
    }
    if (!watching) {
        project::add_observer(&item_watch());
        watching = true;
    }
}

bool start_next_jobs() {
    return start_next(nullptr);
}

void stop_download_engine() {
    if (stopping) return;
    stopping = true;
    Engine& e = engine();
    // Running transfers end as cancelled, each through its completion.
    for (const auto& entry : e.transfers) {
        if (net::http_is_live(entry.second.connection) != nullptr) {
            net::http_cancel_all();
            break;
        }
    }
    // What a cancel already under way has not reached yet still owns a
    // partial file.
    for (const auto& entry : e.transfers) {
        if (!entry.second.partial.empty()) std::remove(entry.second.partial.c_str());
    }
    if (watching) {
        project::remove_observer(&item_watch());
        watching = false;
    }
    const DownloadTotals totals = e.totals;
    e = Engine{};
    e.totals = totals;
    ++generation;
    stopping = false;
}

void download_event(int code, net::HttpConnection* connection, long /*value*/, const char* text) {
    switch (code) {
        case net::NE_PROGRESS:
            // The client reports progress of a connection it holds.
            // Heard for every read of every transfer: no formatting pass.
            if (connection != nullptr) {
                set_status(connection,
                           "Downloading " + std::to_string(static_cast<int>(connection->received)));
            }
            break;
        case net::NE_ERROR_TEXT:
        case net::NE_FATAL_TEXT:
            if (text != nullptr) set_status(connection, text);
            break;
        default:
            break;
    }
}

}  // namespace app
