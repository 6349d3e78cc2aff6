#include "net/completion_policy.h"

#include <gtest/gtest.h>

#include "net/client_codes.h"
#include "net/code_names.h"

namespace {

using net::AfterOwner;
using net::AnswerStep;

TEST(CompletionPolicy, AnswersAreClassified) {
    struct Case {
        uint16_t flags;
        uint16_t status;
        bool answered;
        bool cached;
        bool user;
        bool callback;
        uint16_t expected_flags;
        AnswerStep step;
        bool cut_short = false;
        bool overdue = false;
        bool refused = false;
    };
    using namespace net;  // the flag names
    const Case cases[] = {
        {0, 200, true, false, false, true, HF_OK, AnswerStep::TellOwner},
        {HF_HEAD, 200, true, false, false, true, HF_HEAD | HF_OK, AnswerStep::TellOwner},
        {0, 301, true, false, false, true, HF_MOVED | HF_FAILED, AnswerStep::TellOwner},
        {0, 302, true, false, false, true, HF_MOVED | HF_FAILED, AnswerStep::TellOwner},
        {0, 303, true, false, false, true, HF_MOVED | HF_FAILED, AnswerStep::TellOwner},
        {0, 307, true, false, false, true, HF_MOVED | HF_FAILED, AnswerStep::TellOwner},
        {0, 308, true, false, false, true, HF_MOVED | HF_FAILED, AnswerStep::TellOwner},
        // A redirect to an address that is not fetched is no move.
        {0, 302, true, false, false, true, HF_FAILED, AnswerStep::TellOwner, false, false, true},
        {0, 304, true, false, false, true, HF_FAILED, AnswerStep::TellOwner},
        {0, 404, true, false, false, true, HF_FAILED, AnswerStep::TellOwner},
        // A stall after the header: the time-out stays beside the outcome.
        {HF_TIMEOUT | HF_FAILED, 200, true, false, false, true, HF_TIMEOUT | HF_FAILED | HF_OK,
         AnswerStep::TellOwner},
        // Nothing received: the failure alone, every other bit gone.
        {HF_HEAD | HF_TIMEOUT | HF_NOHOST, 0, false, false, false, true, HF_FAILED,
         AnswerStep::TellOwner},
        // The first 407 with a proxy user is retried; any other is a failure.
        {0, 407, true, false, true, true, 0, AnswerStep::RetryWithCredential},
        {0, 407, true, true, true, true, HF_FAILED, AnswerStep::TellOwner},
        {0, 407, true, false, false, true, HF_FAILED, AnswerStep::TellOwner},
        // Without a callback the connection stays listed.
        {0, 200, true, false, false, false, HF_OK, AnswerStep::Stay},
        // A body short of its Content-Length is no answer, nor is a 404's.
        {0, 200, true, false, false, true, HF_FAILED, AnswerStep::TellOwner, true},
        {0, 404, true, false, false, true, HF_FAILED, AnswerStep::TellOwner, true},
        // Past its deadline or below its lowest speed: a time-out, never an answer.
        {HF_TIMEOUT | HF_FAILED, 200, true, false, false, true, HF_TIMEOUT | HF_FAILED,
         AnswerStep::TellOwner, false, true},
        {HF_TIMEOUT | HF_FAILED, 302, true, false, false, true, HF_TIMEOUT | HF_FAILED,
         AnswerStep::TellOwner, false, true},
    };
    for (const Case& c : cases) {
        AnswerFacts facts;
        facts.flags = c.flags;
        facts.status = c.status;
        facts.answered = c.answered;
        facts.credential_cached = c.cached;
        facts.proxy_user = c.user;
        facts.has_callback = c.callback;
        facts.cut_short = c.cut_short;
        facts.overdue = c.overdue;
        facts.redirect_refused = c.refused;
        const AnswerVerdict v = judge_answer(facts);
        EXPECT_EQ(flag_names(v.flags), flag_names(c.expected_flags))
            << flag_names(c.flags) << " " << c.status;
        EXPECT_EQ(v.step, c.step) << flag_names(c.flags) << " " << c.status;
    }
}

// A server that is busy or refuses HEAD is asked again, once and as it
// asked; the owner hears only of the answer that decides.
TEST(CompletionPolicy, BusyAnswersAndRefusedHeadsAreAskedAgain) {
    using namespace net;  // the flag names
    struct Case {
        uint16_t flags;
        uint16_t status;
        int64_t retry_after;
        bool retried;
        bool ranged;
        uint16_t expected_flags;
        AnswerStep step;
    };
    const Case cases[] = {
        {0, 429, 0, false, false, 0, AnswerStep::RetryLater},
        {0, 503, 120, false, false, 0, AnswerStep::RetryLater},
        {HF_HEAD, 429, 5, false, false, HF_HEAD, AnswerStep::RetryLater},
        {0, 429, 121, false, false, HF_FAILED, AnswerStep::TellOwner},  // too long
        {0, 429, -1, false, false, HF_FAILED, AnswerStep::TellOwner},   // none readable
        {0, 503, 1, true, false, HF_FAILED, AnswerStep::TellOwner},     // asked twice
        {0, 500, 1, false, false, HF_FAILED, AnswerStep::TellOwner},    // not a busy status
        {HF_HEAD, 405, -1, false, false, HF_HEAD, AnswerStep::ProbeWithGet},
        {HF_HEAD, 501, -1, false, false, HF_HEAD, AnswerStep::ProbeWithGet},
        {0, 405, -1, false, false, HF_FAILED, AnswerStep::TellOwner},  // only a HEAD
        {0, 206, -1, false, true, HF_OK, AnswerStep::TellOwner},
        {0, 206, -1, false, false, HF_FAILED, AnswerStep::TellOwner},
        {0, 405, -1, false, true, HF_FAILED, AnswerStep::TellOwner},
    };
    for (const Case& c : cases) {
        AnswerFacts facts;
        facts.flags = c.flags;
        facts.status = c.status;
        facts.answered = true;
        facts.has_callback = true;
        facts.retry_after_s = c.retry_after;
        facts.retried = c.retried;
        facts.ranged_probe = c.ranged;
        const AnswerVerdict v = judge_answer(facts);
        EXPECT_EQ(v.step, c.step) << c.status << " " << c.retry_after;
        if (v.step == AnswerStep::TellOwner) {
            EXPECT_EQ(flag_names(v.flags), flag_names(c.expected_flags)) << c.status;
        }
    }
}

TEST(CompletionPolicy, WhatFollowsTheOwnersAnswer) {
    struct Case {
        int answer;
        int redirects;
        bool url;
        bool answered;
        bool target;
        bool hold;
        AfterOwner next;
    };
    const Case cases[] = {
        {2, 0, true, true, true, false, AfterOwner::FollowRedirect},
        {2, 4, true, true, true, false, AfterOwner::FollowRedirect},
        {2, 5, true, true, true, false, AfterOwner::Remove},  // five restarts are the limit
        {0, 0, true, true, true, false, AfterOwner::Remove},
        {1, 0, true, true, true, false, AfterOwner::Remove},
        {2, 0, false, true, true, false, AfterOwner::Remove},
        {2, 0, true, false, true, false, AfterOwner::Remove},
        {2, 0, true, true, false, false, AfterOwner::Remove},  // nowhere to go
        {2, 0, true, true, false, true, AfterOwner::Keep},     // its creator still needs it
        {0, 0, true, true, false, true, AfterOwner::Keep},
    };
    for (const Case& c : cases) {
        net::OwnerFacts facts;
        facts.answer = c.answer;
        facts.redirect_count = c.redirects;
        facts.has_url = c.url;
        facts.answered = c.answered;
        facts.has_target = c.target;
        facts.hold = c.hold;
        EXPECT_EQ(net::after_owner(facts), c.next)
            << c.answer << " " << c.redirects << " " << c.url << c.answered << c.target << c.hold;
    }
    // The answer is searched for a target only when a redirect may follow.
    net::OwnerFacts asked;
    asked.answer = 2;
    asked.has_url = true;
    asked.answered = true;
    EXPECT_TRUE(net::may_follow_redirect(asked));
    asked.redirect_count = net::kMaxRestarts;
    EXPECT_FALSE(net::may_follow_redirect(asked));
}

}  // namespace
