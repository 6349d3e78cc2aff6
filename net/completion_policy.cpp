/*
 * Reduces a completed attempt's facts to outcome bits and a next step, then reduces the owner's
 * callback answer to a redirect, a kept record or a removal. Both functions only read their facts
 * structs, and after_owner reuses may_follow_redirect's test.
 */
#include "net/completion_policy.h"

#include "net/client_codes.h"

namespace net {

AnswerVerdict judge_answer(const AnswerFacts& f) {
    AnswerVerdict v;
    v.flags = f.flags;
    if (!f.answered) {
        // This is an assignment rather than an OR, so HF_HEAD and any earlier bits are dropped.
        v.flags = HF_FAILED;
    } else if (f.overdue) {
        // This is checked before any status, so an overdue 200 still fails as a time-out.
        v.flags |= HF_TIMEOUT | HF_FAILED;
    } else if ((f.flags & HF_HEAD) != 0 && (f.status == 405 || f.status == 501)) {
        v.step = AnswerStep::ProbeWithGet;
        // Returning early skips the outcome bits: the flags come back as given while the caller
        // asks again.
        return v;
    } else if (f.status == 200 || (f.ranged_probe && f.status == 206)) {
        // A cut-short file reported as complete would be kept as if whole.
        v.flags |= f.cut_short ? HF_FAILED : HF_OK;
    } else if (is_redirect_status(f.status)) {
        // The ?: binds looser than |, so a refused redirect adds only HF_FAILED, and any other
        // adds HF_MOVED and HF_FAILED.
        v.flags |= f.redirect_refused ? HF_FAILED : HF_MOVED | HF_FAILED;
    } else if (is_busy_status(f.status) && !f.retried && f.retry_after_s >= 0 &&
               f.retry_after_s <= kLongestRetryWaitSeconds) {
        v.step = AnswerStep::RetryLater;
        return v;
    } else if (f.status == 407 && !f.credential_cached && f.proxy_user) {
        v.step = AnswerStep::RetryWithCredential;
        return v;
    } else {
        v.flags |= HF_FAILED;
    }
    // Every outcome that reaches this line, including a failure, either tells the owner or stays.
    v.step = f.has_callback ? AnswerStep::TellOwner : AnswerStep::Stay;
    return v;
}

bool may_follow_redirect(const OwnerFacts& f) {
    return f.answer == kFollowRedirect && f.redirect_count < kMaxRestarts && f.has_url &&
           f.answered;
}

AfterOwner after_owner(const OwnerFacts& f) {
    if (may_follow_redirect(f) && f.has_target) return AfterOwner::FollowRedirect;
    return f.hold ? AfterOwner::Keep : AfterOwner::Remove;
}

}  // namespace net
