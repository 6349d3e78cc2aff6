/*
 * Checks the pacing of a transfer: a page's deadline that keeps running across redirects, a lowest
 * speed a download must keep in each window, and the text for each failure. Every case starts a
 * TransferPace at a fixed clock origin with pace_begin and passes times offset from it, so no real
 * clock is read. The boolean given to pace_check picks the download rules.
 */
#include "net/transfer_pace.h"

#include <gtest/gtest.h>

namespace {

using net::PaceVerdict;
using std::chrono::milliseconds;

const net::PaceClock::time_point kStart{};
const net::PaceRules kRules{1000, 100, 500};  // 1 s deadline; 100 bytes/s over 0.5 s

TEST(TransferPace, APageHasADeadlineThroughItsRedirects) {
    net::TransferPace p;
    net::pace_begin(p, kStart);
    // Not a download, so no speed is judged: no bytes at all in 999 ms is still fine.
    EXPECT_EQ(net::pace_check(p, kRules, false, kStart + milliseconds(999)), PaceVerdict::Fine);
    // A new attempt does not restart the clock, so 1 ms after this redirect the page has reached
    // its 1000 ms deadline.
    net::pace_new_attempt(p, kStart + milliseconds(999));  // a redirect
    EXPECT_EQ(net::pace_check(p, kRules, false, kStart + milliseconds(1000)),
              PaceVerdict::PastDeadline);
    EXPECT_EQ(net::pace_deadline_left_ms(p, kRules, kStart + milliseconds(400)), 600);
    // Past the deadline the time left stays at 1 ms rather than going to zero or below.
    EXPECT_EQ(net::pace_deadline_left_ms(p, kRules, kStart + milliseconds(4000)), 1);
    net::PaceRules none = kRules;
    // A deadline of zero means there is none.
    none.deadline_ms = 0;
    EXPECT_EQ(net::pace_check(p, none, false, kStart + milliseconds(99999)), PaceVerdict::Fine);
}

TEST(TransferPace, ADownloadKeepsAboveTheLowestSpeedInEachWindow) {
    struct Step {
        int at_ms;
        int64_t bytes;  // arriving just before the check
        PaceVerdict verdict;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // At 100 bytes/s a 500 ms window needs 50 bytes, so 49 fails. A check at 2000 ms needs 200
    // bytes, so 150 fails. Each window starts its count again, so 5000 bytes in the first do not
    // cover 10 in the second.
    const Case cases[] = {
        {"a window not yet over is not judged", {{499, 0, PaceVerdict::Fine}}},
        {"fast enough, window after window",
         {{500, 50, PaceVerdict::Fine}, {1000, 50, PaceVerdict::Fine}}},
        {"one byte short", {{500, 49, PaceVerdict::TooSlow}}},
        {"a check that comes late measures the whole time", {{2000, 150, PaceVerdict::TooSlow}}},
        {"a good window does not carry a bad one",
         {{500, 5000, PaceVerdict::Fine}, {1000, 10, PaceVerdict::TooSlow}}},
        {"no deadline for a download", {{60000, 6000, PaceVerdict::Fine}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net::TransferPace p;
        net::pace_begin(p, kStart);
        for (const Step& s : c.steps) {
            // The bytes are counted before the check, as if they had just arrived.
            net::pace_count(p, s.bytes);
            EXPECT_EQ(net::pace_check(p, kRules, true, kStart + milliseconds(s.at_ms)), s.verdict)
                << s.at_ms;
        }
    }
}

TEST(TransferPace, FailureTexts) {
    // Default rules give a 120 second deadline and 1024 bytes/s over 60 seconds, as the texts
    // show.
    EXPECT_EQ(net::pace_failure_text(PaceVerdict::PastDeadline, net::PaceRules{}),
              "The transfer took longer than 120 seconds");
    EXPECT_EQ(net::pace_failure_text(PaceVerdict::TooSlow, net::PaceRules{}),
              "Download slower than 1024 bytes/s for 60 seconds");
}

}  // namespace
