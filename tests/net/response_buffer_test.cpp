/*
 * Checks how keep_answer_bytes stores an answer arriving in reads of any size. Each call reports
 * Kept, HeadersEnded or TooLarge, and the status, Content-Length and Last-Modified are read from
 * the header block once it is complete. Further tests cover the block's growth and its size limit,
 * the saturating byte count, the difference between release_block and clear_answer, and
 * append_exact, which adds bytes without counting or parsing them.
 */
#include "net/response_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using net::KeepResult;

const std::string kAnswer =
    "HTTP/1.0 200 OK\r\nLast-Modified: Tue, 15 Nov 1994 12:45:26 GMT\r\n"
    "Content-Length: 11\r\n\r\nhello world";

// However the answer is cut into reads, the buffer ends the same, and the
// header end is told once, by the read that brings it.
TEST(ResponseBuffer, AnswerInPiecesOfEverySize) {
    // Offset just past the blank line. Whichever read reports HeadersEnded must straddle this
    // point.
    const std::size_t header_end = kAnswer.find("\r\n\r\n") + 4;
    // Cuts kAnswer into pieces of every size from 1 byte up to the whole answer, each run on a
    // fresh buffer.
    for (std::size_t piece = 1; piece <= kAnswer.size(); ++piece) {
        net::ResponseBuffer r;
        int ended = 0;
        for (std::size_t at = 0; at < kAnswer.size(); at += piece) {
            const std::string_view bytes = std::string_view(kAnswer).substr(at, piece);
            const KeepResult result = net::keep_answer_bytes(r, bytes);
            if (result == KeepResult::HeadersEnded) {
                ++ended;
                // The reporting read ends at or after the header end and starts before it, so it
                // is the read that brought the end.
                EXPECT_GE(at + bytes.size(), header_end) << piece;
                EXPECT_LT(at, header_end) << piece;
            }
            EXPECT_NE(result, KeepResult::TooLarge);
        }
        EXPECT_EQ(ended, 1) << piece;
        EXPECT_EQ(r.block(), kAnswer) << piece;
        EXPECT_EQ(r.body(), "hello world") << piece;
        EXPECT_EQ(r.received, static_cast<int32_t>(kAnswer.size())) << piece;
        EXPECT_EQ(r.status, 200) << piece;
        EXPECT_EQ(r.content_length, 11) << piece;
        // Only the date is kept: the weekday and its comma are dropped.
        EXPECT_EQ(r.last_modified, "15 Nov 1994 12:45:26 GMT") << piece;
    }
}

TEST(ResponseBuffer, BeforeTheHeaderEndThereIsNoBody) {
    net::ResponseBuffer r;
    EXPECT_EQ(net::keep_answer_bytes(r, "HTTP/1.0 200 OK\r\nA: b\r\n"), KeepResult::Kept);
    EXPECT_FALSE(r.headers_complete);
    EXPECT_EQ(r.body(), "");
    // Headers are parsed only once the block is complete, so the status is still 0.
    EXPECT_EQ(r.status, 0);
    // The lone CRLF completes the blank line across two reads.
    EXPECT_EQ(net::keep_answer_bytes(r, "\r\n"), KeepResult::HeadersEnded);
    EXPECT_EQ(net::keep_answer_bytes(r, "x"), KeepResult::Kept);
    EXPECT_EQ(r.body(), "x");
}

// The block grows in steps of 2048 bytes, keeping 300 bytes of headroom.
TEST(ResponseBuffer, GrowsInSteps) {
    net::ResponseBuffer r;
    net::keep_answer_bytes(r, std::string(1, 'a'));
    EXPECT_EQ(r.response.size(), 2048u);
    // 1 + 1747 = 1748 bytes, and 1748 + 300 = 2048, which still fits the first step.
    net::keep_answer_bytes(r, std::string(1747, 'a'));
    EXPECT_EQ(r.response.size(), 2048u);
    // 1749 + 300 = 2049 exceeds 2048, so the block grows to 4096.
    net::keep_answer_bytes(r, std::string(1, 'a'));
    EXPECT_EQ(r.response.size(), 4096u);
    // 6749 + 300 = 7049 needs two more steps, giving 8192.
    net::keep_answer_bytes(r, std::string(5000, 'a'));
    EXPECT_EQ(r.response.size(), 8192u);
}

TEST(ResponseBuffer, LimitsAndCounts) {
    net::ResponseBuffer r;
    r.stored = net::kMaxAnswerInMemory - 1;
    // Two more bytes would pass the limit, so the read is refused whole. Neither stored nor
    // received changes.
    EXPECT_EQ(net::keep_answer_bytes(r, "ab"), KeepResult::TooLarge);
    EXPECT_EQ(r.stored, net::kMaxAnswerInMemory - 1);
    EXPECT_EQ(r.received, 0);

    r.received = INT32_MAX - 10;
    // count_received saturates: INT32_MAX - 10 plus 100 stops at INT32_MAX.
    net::count_received(r, 100);
    EXPECT_EQ(r.received, INT32_MAX);
}

TEST(ResponseBuffer, ClearedForANewAttemptAndReleased) {
    net::ResponseBuffer r;
    net::keep_answer_bytes(r, kAnswer);
    // release_block frees the block and its stored count but keeps received.
    net::release_block(r);
    EXPECT_TRUE(r.response.empty());
    EXPECT_EQ(r.stored, 0);
    EXPECT_EQ(r.body(), "");
    EXPECT_EQ(r.received, static_cast<int32_t>(kAnswer.size()));  // what came, came

    net::keep_answer_bytes(r, kAnswer);
    // clear_answer resets every field for a new attempt.
    net::clear_answer(r);
    EXPECT_TRUE(r.response.empty());
    EXPECT_EQ(r.received, 0);
    EXPECT_EQ(r.stored, 0);
    EXPECT_FALSE(r.headers_complete);
    EXPECT_EQ(r.body_offset, 0);
    EXPECT_EQ(r.content_length, 0);
    EXPECT_FALSE(r.last_modified.has_value());
    EXPECT_EQ(r.status, 0);
}

// The https service hands over whole pieces: the block is their exact size.
TEST(ResponseBuffer, ExactAppends) {
    net::ResponseBuffer r;
    net::append_exact(r, "HTTP/1.1 404 Not Found\r\n");
    net::append_exact(r, "\r\n");
    // 24 + 2 bytes with no headroom added. Appended bytes are not counted as received.
    EXPECT_EQ(r.response.size(), 26u);
    EXPECT_EQ(r.received, 0);
    // Exact appends do not parse, so the header block is read explicitly up to the bytes stored.
    net::read_header_block(r, r.stored);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body(), "");
}

}  // namespace

namespace {

TEST(ResponseBuffer, TheHeaderBlockAloneSaysWhatTheAnswerIs) {
    // The body came in the same read as the header end; what it holds is
    // not a header.
    net::ResponseBuffer r;
    net::keep_answer_bytes(
        r, "HTTP/1.0 200 OK\r\n\r\nContent-Length: 3000\r\nLast-Modified: Mon, 1 Jan 2001\r\n");
    ASSERT_TRUE(r.headers_complete);
    EXPECT_EQ(r.status, 200);
    // Parsing stops at the first blank line, so content_length stays 0 and last_modified is empty.
    EXPECT_EQ(r.content_length, 0);
    EXPECT_FALSE(r.last_modified.has_value());
}

}  // namespace
