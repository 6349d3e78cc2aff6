// What the link jobs make of one completed transfer: the status text for
// the connection's status line, the link status for the item, and whether
// the item is done, failed, cancelled or goes on under a redirect.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// Job modes of the download engine; none means no job.
enum class DownloadMode : int {
    kNone = 0,
    kVerifyLinks = 1,
    kDownloadItems = 2,
    kDownloadQueue = 3,
    kRefresh = 4,
};

// Link statuses, stored on an item as its whole status word.
inline constexpr uint16_t kLinkOk = 4;
inline constexpr uint16_t kLinkFailed = 8;
inline constexpr uint16_t kLinkTimeout = 1024;
inline constexpr uint16_t kLinkMoved = 4096;

// What one item's transfer is.
enum class TransferKind {
    kProbe,     // a HEAD request; a redirect is reported, not followed
    kPage,      // a page fetched; a redirect is followed
    kDownload,  // a file written; a redirect is followed into the same file
};

// The transfer an item of the mode gets: the download modes download, a
// refresh fetches a URL link's page and probes anything else, verifying
// probes.
TransferKind transfer_kind(DownloadMode mode, int16_t node_type);

enum class OutcomeKind { kDone, kFailed, kCancelled, kFollow };

struct DownloadOutcome {
    OutcomeKind kind = OutcomeKind::kFailed;
    std::string text;
    uint16_t link_status = 0;  // 0: unchanged (cancelled)
};

// The outcome of a completed attempt from its flags, status code and
// received count. Cancelled is tested first, then time-out and moved
// (moved first for a download), then failed. `can_follow` says whether the
// client can follow the redirect; without it a moved answer is final.
DownloadOutcome classify_completion(TransferKind kind, uint16_t flags, uint16_t status,
                                    int32_t received, bool can_follow);

// The word for a settled link: "OK", "Timeout", "Moved", "Failed" (or, for
// a failure, what the client saw: "Cancelled", "Timeout", "Moved"), and
// "Skipped" for a link never settled (cancelled before its turn, or in the
// ignore store).
const char* link_status_word(uint16_t link_status, uint16_t client_flags);

}  // namespace app
