/*
 * Checks two pure decisions in a table of cases each. The first picks the transfer kind from the
 * download mode and the node's type. The second reads a finished transfer's flags, HTTP status,
 * received bytes and whether a redirect may be followed, and turns them into an outcome kind, a
 * status text and a link status number. The rows also fix which test wins when several flags are
 * set at once.
 */
#include "app/download_outcome.h"

#include <gtest/gtest.h>

#include <vector>

#include "net/http_client.h"
#include "project/project_node.h"

namespace {

using app::DownloadMode;
using app::OutcomeKind;
using app::TransferKind;

// Verify-links probes either link type, both download modes download, and a refresh fetches a URL
// link as a page but only probes a file link.
TEST(DownloadOutcome, EachModeGetsItsTransfer) {
    struct Case {
        DownloadMode mode;
        int16_t type;
        TransferKind expected;
    };
    const std::vector<Case> cases = {
        {DownloadMode::kVerifyLinks, project::kFileLink, TransferKind::kProbe},
        {DownloadMode::kVerifyLinks, project::kUrlLink, TransferKind::kProbe},
        {DownloadMode::kDownloadItems, project::kFileLink, TransferKind::kDownload},
        {DownloadMode::kDownloadQueue, project::kUrlLink, TransferKind::kDownload},
        {DownloadMode::kRefresh, project::kUrlLink, TransferKind::kPage},
        {DownloadMode::kRefresh, project::kFileLink, TransferKind::kProbe},
    };
    for (const Case& c : cases) {
        // The mode's number and the node type are streamed so that a failing row can be told apart
        // from the others.
        EXPECT_EQ(app::transfer_kind(c.mode, c.type), c.expected)
            << static_cast<int>(c.mode) << " " << c.type;
    }
}

// The rows fix the precedence of the checks. For a probe, cancelled beats time-out, which beats
// moved; for a download, moved beats time-out. So moved|timeout gives "Timeout" for a probe but a
// followed "Moved (302)" for a download.
TEST(DownloadOutcome, CompletionsInTheOrderOfTheirTests) {
    constexpr uint16_t ok = net::HF_OK;
    constexpr uint16_t failed = net::HF_FAILED;
    // Moved, time-out and cancelled are each paired with HF_FAILED, as a failed transfer would
    // report them.
    constexpr uint16_t moved = net::HF_MOVED | net::HF_FAILED;
    constexpr uint16_t timeout = net::HF_TIMEOUT | net::HF_FAILED;
    constexpr uint16_t cancelled = net::HF_CANCELLED | net::HF_FAILED;
    struct Case {
        TransferKind kind;
        uint16_t flags, status;
        int32_t received;
        bool can_follow;
        OutcomeKind expected;
        const char* text;
        uint16_t link_status;
    };
    // A probe never follows a redirect, even with can_follow true. A failed row prints the status
    // as it is, so status 0 gives "Failed (0)". Only a download's text reports its received bytes,
    // as "Downloaded 1234 bytes".
    const std::vector<Case> cases = {
        // Probes: cancelled, time-out, moved (never followed), failed, OK.
        {TransferKind::kProbe, ok, 200, 80, false, OutcomeKind::kDone, "OK", 4},
        {TransferKind::kProbe, failed, 404, 80, false, OutcomeKind::kFailed, "Failed (404)", 8},
        {TransferKind::kProbe, failed, 0, 0, false, OutcomeKind::kFailed, "Failed (0)", 8},
        {TransferKind::kProbe, moved, 301, 80, true, OutcomeKind::kFailed, "Moved (301)", 4096},
        {TransferKind::kProbe, ok | timeout, 200, 80, false, OutcomeKind::kFailed, "Timeout", 1024},
        {TransferKind::kProbe, moved | timeout, 302, 80, true, OutcomeKind::kFailed, "Timeout",
         1024},
        {TransferKind::kProbe, cancelled | moved | timeout, 302, 80, false, OutcomeKind::kCancelled,
         "Cancelled", 0},
        // Pages: the texts of probes; a redirect is followed when it can be.
        {TransferKind::kPage, moved, 302, 80, true, OutcomeKind::kFollow, "Moved (302)", 4096},
        {TransferKind::kPage, moved, 302, 80, false, OutcomeKind::kFailed, "Moved (302)", 4096},
        {TransferKind::kPage, ok, 200, 80, false, OutcomeKind::kDone, "OK", 4},
        // Downloads: moved comes before time-out.
        {TransferKind::kDownload, ok, 200, 1234, false, OutcomeKind::kDone, "Downloaded 1234 bytes",
         4},
        {TransferKind::kDownload, moved | timeout, 302, 90, true, OutcomeKind::kFollow,
         "Moved (302)", 4096},
        {TransferKind::kDownload, moved, 301, 90, false, OutcomeKind::kFailed, "Moved (301)", 4096},
        {TransferKind::kDownload, ok | timeout, 200, 90, false, OutcomeKind::kFailed,
         "Download Timeout", 1024},
        {TransferKind::kDownload, failed, 404, 90, false, OutcomeKind::kFailed,
         "Download Failed (404)", 8},
        {TransferKind::kDownload, cancelled, 200, 90, false, OutcomeKind::kCancelled, "Cancelled",
         0},
    };
    for (const Case& c : cases) {
        // The received byte count only shows in a download's text; for probes and pages it does
        // not change the result.
        const app::DownloadOutcome o =
            app::classify_completion(c.kind, c.flags, c.status, c.received, c.can_follow);
        EXPECT_EQ(o.kind, c.expected) << c.text;
        // The text is compared exactly, so any change to its wording or spacing fails here.
        EXPECT_EQ(o.text, c.text);
        EXPECT_EQ(o.link_status, c.link_status) << c.text;
    }
}

}  // namespace
