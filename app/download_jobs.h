// The download engine: the runner of the link jobs (verifying links,
// downloading files, refreshing URL links). It works through a list of
// project items in order, starts as many transfers as the limits allow
// (20 connections in the client, the preference `perhost` per host), writes downloads under
// hidden partial names until they have arrived whole, and turns each
// completion into a status text on the connection's status line, a link
// status on the item and a report to the front end.
//
// Items removed from the project tree while the job runs are forgotten
// (the engine watches the tree). Items that are not in the tree, such as
// the spider's found files, must outlive the job: their owner stops the
// job before freeing them.
//
// The end of a job is not the engine's business: the application ends it
// when the client reports that no connection is left, and then calls
// stop_download_engine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/download_outcome.h"
#include "app/front_end.h"

namespace net {
struct HttpConnection;
}
namespace project {
struct ProjectNode;
}

namespace app {

inline constexpr int kMaxJobConnections = 20;

// One finished item, as reported to the front end.
using DownloadResult = LinkReport;

// The link jobs' side; every member may be left empty. A hook may stop
// the job.
struct DownloadHooks {
    std::function<void(const DownloadResult& result)> item_finished;
    // A refreshed URL link's page arrived whole (status 200); the
    // connection holds the answer.
    std::function<void(project::ProjectNode& node, const net::HttpConnection& connection)>
        page_fetched;
};
DownloadHooks& download_hooks();

// What the running (or last) job did.
struct DownloadTotals {
    int64_t bytes = 0;  // received, headers included, over all attempts
    int started = 0;    // transfers started
    int done = 0;
    int failed = 0;
    int cancelled = 0;
};
const DownloadTotals& download_totals();
DownloadMode download_mode();

// Sets the engine up for a job over `items` in list order (the caller has
// chosen them; folders and the search root are passed over); downloads go
// to `directory` (the default one when empty), which must exist. Any job
// still set up is stopped first. Nothing starts yet: see start_next_jobs.
void start_download_engine(DownloadMode mode, const std::vector<project::ProjectNode*>& items,
                           const std::string& directory);

// Starts the next transfer the limits allow: none while the job is stopped
// (the crawl stop flag, or after a cancel) or the client holds 20
// connections; an item whose host has per_host_limit() connections waits for a later
// call. True when it started one; the caller calls it until it starts
// nothing. Items that cannot start at all are reported failed on the way.
bool start_next_jobs();

// Forgets the job: its items, its mode and the names it reserved. Transfers
// still running are cancelled first, and no partial file is left behind.
void stop_download_engine();

// The engine's part of the application's network hook: progress shows
// "Downloading %i" with the bytes received on the connection's status line,
// error and fatal texts become its status line; other codes are ignored.
void download_event(int code, net::HttpConnection* connection, long value, const char* text);

}  // namespace app
