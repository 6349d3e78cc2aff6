// What happens when an attempt completes, as pure decisions: how the answer
// is classified into outcome bits, whether a 407 is retried with the proxy
// credential, whether the owner is told, and what follows the owner's answer
// (a redirect, keeping the record, or removing it).
#pragma once

#include <cstdint>

namespace net {

// Restarts of one transaction (redirects and credential retries).
inline constexpr int kMaxRestarts = 5;
// The longest wait a Retry-After may ask for and still be waited out.
inline constexpr int64_t kLongestRetryWaitSeconds = 120;

// The answers that may ask to be asked again later.
inline bool is_busy_status(int status) {
    return status == 429 || status == 503;
}

// The owner's callback answer that asks to follow a redirect.
inline constexpr int kFollowRedirect = 2;

// The answers that name another place: followed when the owner asks.
inline bool is_redirect_status(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A 307 or 308 repeats the request as it was; every other redirect, a 303
// after a POST among them, continues as a GET.
inline bool keeps_method(int status) {
    return status == 307 || status == 308;
}

struct AnswerFacts {
    uint16_t flags = 0;              // the bits so far (HF_HEAD, HF_TIMEOUT, HF_NOHOST ...)
    uint16_t status = 0;             // of the answer, 0 if none was read
    bool answered = false;           // bytes of an answer are held
    bool credential_cached = false;  // the Basic proxy credential is known
    bool proxy_user = false;         // the attempt went to an HTTP proxy that has a user name
    bool has_callback = false;
    bool cut_short = false;         // the body ended before its announced Content-Length
    bool overdue = false;           // ended by its deadline or lowest speed (net/transfer_pace.h)
    bool redirect_refused = false;  // a redirect to an address that is not fetched
    int64_t retry_after_s = -1;     // the wait a Retry-After asks for; -1 none readable
    bool retried = false;           // this transaction waited out a Retry-After already
    bool ranged_probe = false;      // a GET of the first byte in place of a refused HEAD
};

enum class AnswerStep : uint8_t {
    RetryWithCredential,  // compute the credential and restart; the owner is not told
    RetryLater,           // wait as Retry-After asks, then restart; the owner is not told
    ProbeWithGet,         // HEAD refused: ask again with a ranged GET; the owner is not told
    TellOwner,            // call the owner's callback
    Stay,                 // no callback: the connection stays listed until cancel-all
};

struct AnswerVerdict {
    uint16_t flags = 0;  // with the outcome bits added
    AnswerStep step = AnswerStep::TellOwner;
};

// An answer ended by its deadline or lowest speed fails as a time-out,
// whatever its status: what came of it is not the whole. 200 is OK, unless
// its body ended short of its Content-Length; the redirects are moved and
// failed, or only failed when they lead to an address that is not
// fetched; a first 407 with a proxy user is retried with the credential;
// a 405 or 501 to a HEAD is asked again as a GET of the first byte, whose
// 206 counts as 200; a first 429 or 503 asking to wait at most kLongestRetryWaitSeconds is
// tried again after that wait; everything else fails. Nothing received
// fails with HF_FAILED alone, every other bit cleared.
AnswerVerdict judge_answer(const AnswerFacts& facts);

struct OwnerFacts {
    int answer = 0;  // the callback's
    int redirect_count = 0;
    bool has_url = false;
    bool answered = false;
    bool has_target = false;  // the answer names where it leads (net/http_response.h)
    bool hold = false;        // the record is being set up: its creator still needs it
};

enum class AfterOwner : uint8_t {
    FollowRedirect,  // restart on the target
    Keep,            // leave the record listed (clear the hold)
    Remove,
};

AfterOwner after_owner(const OwnerFacts& facts);

// Whether a redirect is to be looked for at all: the owner asked, fewer than
// five restarts so far, and an answer to read it from.
bool may_follow_redirect(const OwnerFacts& facts);

}  // namespace net
