/*
 * Turns a finished transfer into the engine's verdict. transfer_kind picks a probe, page or
 * download from the job mode and the node type. classify_completion reads the client's outcome
 * bits in a fixed order to give the outcome kind, the status-line text and the link status.
 * link_status_word turns a stored status back into a report word.
 */
#include "app/download_outcome.h"

#include <cstdio>

#include "net/http_client.h"
#include "project/project_node.h"

namespace app {

namespace {

// The value is narrowed to int to match the %i in each format passed here; a status of 301 gives
// "Moved (301)".
std::string formatted(const char* format, long value) {
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return text;
}

// Every moved answer carries kLinkMoved. Only the outcome kind depends on follow, so a redirect
// that cannot be followed still records the item as moved.
DownloadOutcome moved(uint16_t status, bool follow) {
    return {follow ? OutcomeKind::kFollow : OutcomeKind::kFailed, formatted("Moved (%i)", status),
            kLinkMoved};
}

}  // namespace

TransferKind transfer_kind(DownloadMode mode, int16_t node_type) {
    switch (mode) {
        case DownloadMode::kDownloadItems:
        case DownloadMode::kDownloadQueue:
            return TransferKind::kDownload;
        case DownloadMode::kRefresh:
            return node_type == project::kUrlLink ? TransferKind::kPage : TransferKind::kProbe;
        default:
            return TransferKind::kProbe;
    }
}

DownloadOutcome classify_completion(TransferKind kind, uint16_t flags, uint16_t status,
                                    int32_t received, bool can_follow) {
    // A cancel wins over every other bit and leaves the link status at 0, so the item's stored
    // status stays as it was.
    if ((flags & net::HF_CANCELLED) != 0) return {OutcomeKind::kCancelled, "Cancelled", 0};
    const bool timed_out = (flags & net::HF_TIMEOUT) != 0;
    const bool was_moved = (flags & net::HF_MOVED) != 0;
    const bool failed = (flags & net::HF_FAILED) != 0;
    // A download tests moved before time-out, so a redirect that also timed out is still followed
    // when the client can follow it.
    if (kind == TransferKind::kDownload) {
        if (was_moved) return moved(status, can_follow);
        if (timed_out) return {OutcomeKind::kFailed, "Download Timeout", kLinkTimeout};
        if (failed) {
            return {OutcomeKind::kFailed, formatted("Download Failed (%i)", status), kLinkFailed};
        }
        return {OutcomeKind::kDone, formatted("Downloaded %i bytes", received), kLinkOk};
    }
    if (timed_out) return {OutcomeKind::kFailed, "Timeout", kLinkTimeout};
    // A probe never follows: for a HEAD request a redirect is final even when the client could
    // follow it.
    if (was_moved) return moved(status, kind == TransferKind::kPage && can_follow);
    if (failed) return {OutcomeKind::kFailed, formatted("Failed (%i)", status), kLinkFailed};
    return {OutcomeKind::kDone, "OK", kLinkOk};
}

// For kLinkFailed the client's flags refine the word, tested as cancelled, timeout, then moved.
// Any status outside the four, such as 0, reads "Skipped".
const char* link_status_word(uint16_t link_status, uint16_t client_flags) {
    if (link_status == kLinkOk) return "OK";
    if (link_status == kLinkTimeout) return "Timeout";
    if (link_status == kLinkMoved) return "Moved";
    if (link_status == kLinkFailed) {
        if ((client_flags & net::HF_CANCELLED) != 0) return "Cancelled";
        if ((client_flags & net::HF_TIMEOUT) != 0) return "Timeout";
        if ((client_flags & net::HF_MOVED) != 0) return "Moved";
        return "Failed";
    }
    return "Skipped";
}

}  // namespace app
