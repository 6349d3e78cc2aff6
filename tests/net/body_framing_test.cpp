// An answer's body on a kept connection: where its framing says it ends,
// the chunked coding byte by byte, gzip inflation, and every malformed or
// hostile shape ending in a clear failure instead of a wait or a mixed body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/answer_framing.h"
#include "net/body_reader.h"
#include "net/chunked_body.h"
#include "net/gzip_body.h"
#include "tests/net/gzip_text.h"

namespace {

using test_support::gzip_of;

using net::AnswerFraming;
using net::BodyFraming;
using net::BodyReader;

// Each case gives a header block, whether it answers a HEAD request, and the framing, length and
// persistence that read_framing must report, or that it must fail instead. An HTTP/1.0 answer is
// kept only with "Connection: Keep-Alive". Transfer-Encoding frames as chunked only when chunked
// comes last, in any case, and a 304 or a HEAD answer frames no body whatever its Content-Length
// says.
TEST(AnswerFraming, EachHeaderBlockFramesItsBody) {
    struct Case {
        const char* block;
        bool head;
        BodyFraming framing;
        int64_t length;
        bool persistent;
        bool fails;
    };
    const std::vector<Case> cases = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n", false, BodyFraming::Length, 12, true,
         false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", false, BodyFraming::Chunked, 0,
         true, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n", false, BodyFraming::Chunked,
         0, true, false},
        {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 3\r\n\r\n", false,
         BodyFraming::Length, 3, false, false},
        {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n", false, BodyFraming::Length, 3, false,
         false},
        {"HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 3\r\n\r\n", false,
         BodyFraming::Length, 3, true, false},
        // Unknown length: the body ends at the close, and so does the connection.
        {"HTTP/1.1 200 OK\r\n\r\n", false, BodyFraming::Close, 0, false, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n", false, BodyFraming::Close, 0, false,
         false},
        {"HTTP/1.1 304 Not Modified\r\nContent-Length: 99\r\n\r\n", false, BodyFraming::None, 0,
         true, false},
        {"HTTP/1.1 204 No Content\r\n\r\n", false, BodyFraming::None, 0, true, false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n", true, BodyFraming::None, 0, true, false},
        // Framings that cannot be trusted.
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n", false,
         BodyFraming::Close, 0, false, true},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", false,
         BodyFraming::Close, 0, false, true},
        {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", false, BodyFraming::Close, 0, false,
         true},
    };
    // When the framing fails, only persistence is checked: a failed block must leave the
    // connection unkept, whatever framing and length it reports.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        const AnswerFraming f = net::read_framing(c.block, c.head);
        EXPECT_EQ(f.failure != nullptr, c.fails);
        if (c.fails) {
            EXPECT_FALSE(f.persistent);
            continue;
        }
        EXPECT_EQ(f.framing, c.framing);
        EXPECT_EQ(f.length, c.length);
        EXPECT_EQ(f.persistent, c.persistent);
    }
    // The gzip flag comes from Content-Encoding alone and is set only for gzip, not for br. A gzip
    // in Transfer-Encoding does not set it.
    EXPECT_TRUE(net::read_framing("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n", false).gzip);
    EXPECT_FALSE(net::read_framing("HTTP/1.1 200 OK\r\nContent-Encoding: br\r\n\r\n", false).gzip);
}

// Every split point from 0 to the full length is tried, so that a size line, a chunk extension, a
// chunk's data, its CRLF or the trailer is cut at each byte in turn. The extension ";name=value"
// and the trailer never reach the output, and "1A" is hex for the 26 letters.
TEST(ChunkedBody, DecodesWhateverTheReadsSplit) {
    const std::string coded =
        "5;name=value\r\nhello\r\n1A\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\nX-Trailer: 1\r\n\r\n";
    const std::string after = "HTTP/1.1 200 next answer";
    for (std::size_t split = 0; split <= coded.size(); ++split) {
        net::ChunkedDecoder d;
        std::string out;
        const std::size_t first = net::decode_chunked(d, coded.substr(0, split), out);
        // A partial read is reported as used in full, so the caller never passes those bytes
        // again; what they began is carried in d.
        EXPECT_EQ(first, split);
        const std::string rest = coded.substr(split) + after;
        // used counts only the coding's own bytes, which lets the caller find where the next
        // answer begins.
        const std::size_t used = net::decode_chunked(d, rest, out);
        ASSERT_TRUE(net::chunked_done(d)) << split;
        EXPECT_EQ(out, "helloabcdefghijklmnopqrstuvwxyz");
        // The next answer's bytes are left where they are.
        EXPECT_EQ(rest.substr(used), after);
    }
}

// Each coding must put the decoder into its failed state and set a failure text, rather than leave
// it waiting for more bytes.
TEST(ChunkedBody, MalformedCodingsFail) {
    const std::vector<std::string> bad = {
        "fffffffffffffffffffff\r\n",            // a size that overflows
        "zz\r\n",                               // not hexadecimal
        "\r\n",                                 // no size at all
        "3\r\nabcdef\r\n",                      // a chunk longer than its size
        "5" + std::string(5000, ' ') + "\r\n",  // a size line without end
        "0\r\n" + std::string(20000, 'x'),      // a trailer without end
        "3\r\rabc",                             // a stray CR
    };
    for (const std::string& coded : bad) {
        SCOPED_TRACE(coded.substr(0, 40));
        net::ChunkedDecoder d;
        std::string out;
        net::decode_chunked(d, coded, out);
        EXPECT_TRUE(net::chunked_failed(d));
        EXPECT_NE(d.failure, nullptr);
        // Only the "3\r\nabcdef" case carries data, so at most its three declared bytes "abc" may
        // have been emitted before the failure was found.
        EXPECT_LE(out.size(), 3u);
    }
}

TEST(GzipBody, InflatesAndFailsCleanly) {
    const std::string page(50000, 'p');
    const std::string coded = gzip_of(page);

    net::GzipInflater g;
    net::gzip_begin(g);
    std::string out;
    // Seven-byte pieces make the stream's parts straddle calls, and each call must succeed while
    // the output stays under the 1 << 20 byte cap.
    for (std::size_t at = 0; at < coded.size(); at += 7)
        ASSERT_TRUE(net::gzip_inflate(g, coded.substr(at, 7), out, 1 << 20));
    EXPECT_TRUE(g.ended);
    EXPECT_EQ(out, page);

    // Damaged data fails.
    std::string damaged = coded;
    // XOR with 0x55 flips four bits in each of two bytes inside the coded stream.
    damaged[12] = static_cast<char>(damaged[12] ^ 0x55);
    damaged[13] = static_cast<char>(damaged[13] ^ 0x55);
    // gzip_begin resets the inflater, so the same g serves the damaged stream and then the bomb.
    net::gzip_begin(g);
    out.clear();
    EXPECT_FALSE(net::gzip_inflate(g, damaged, out, 1 << 20));
    EXPECT_NE(g.failure, nullptr);

    // A bomb stops at the cap, holding no more than it.
    const std::string bomb = gzip_of(std::string(8 << 20, '\0'));
    net::gzip_begin(g);
    out.clear();
    EXPECT_FALSE(net::gzip_inflate(g, bomb, out, 1 << 20));
    EXPECT_STREQ(g.failure, "Answer too large");
    EXPECT_LE(out.size(), std::size_t{1} << 20);
}

// Each case frames its block as a non-HEAD answer, asks for inflation, and feeds all raw bytes in
// one call. done says the framing reached its end, and surplus says bytes were left beyond it:
// "helloHTTP…" takes five bytes, and the 204 leaves its "x" over. The truncated gzip case ends its
// declared length before the gzip stream ends, so read_body must return false.
TEST(BodyReader, EndsWhereItsFramingSays) {
    const std::string gz = gzip_of("<html>compressed</html>");
    struct Case {
        const char* name;
        std::string block;
        std::string raw;
        bool done;
        bool surplus;
        std::string body;
        bool fails;
    };
    const std::vector<Case> cases = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", "hello", true, false, "hello",
         false},
        {"longer than declared", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n",
         "helloHTTP/1.1 200 OK\r\n", true, true, "hello", false},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
         "3\r\nabc\r\n0\r\n\r\n", true, false, "abc", false},
        {"gzip by length",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
             std::to_string(gz.size()) + "\r\n\r\n",
         gz, true, false, "<html>compressed</html>", false},
        {"gzip truncated",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
             std::to_string(gz.size() - 6) + "\r\n\r\n",
         gz.substr(0, gz.size() - 6), false, false, "", true},
        {"no body", "HTTP/1.1 204 No Content\r\n\r\n", "x", true, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BodyReader r;
        net::begin_body(r, net::read_framing(c.block, false), true);
        std::string out;
        const bool ok = net::read_body(r, c.raw, out, 1 << 20);
        EXPECT_EQ(!ok, c.fails);
        if (c.fails) continue;
        EXPECT_EQ(r.framing_done, c.done);
        EXPECT_EQ(r.surplus, c.surplus);
        EXPECT_EQ(out, c.body);
        // The second argument says whether the peer has closed; every passing case must be
        // complete without a close.
        EXPECT_TRUE(net::body_complete(r, false));
    }
    // A gzip body is left coded when it is not to be inflated (a download).
    BodyReader r;
    // The third argument false turns inflation off, so the coded bytes go to out unchanged.
    net::begin_body(r,
                    net::read_framing("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n"
                                      "Content-Length: " +
                                          std::to_string(gz.size()) + "\r\n\r\n",
                                      false),
                    false);
    std::string out;
    ASSERT_TRUE(net::read_body(r, gz, out, 1 << 20));
    EXPECT_EQ(out, gz);
    // A body ending at the close is complete only at the close.
    net::begin_body(r, net::read_framing("HTTP/1.1 200 OK\r\n\r\n", false), true);
    ASSERT_TRUE(net::read_body(r, "abc", out, 1 << 20));
    // With Close framing, only the closed flag decides completeness, however many bytes have
    // arrived.
    EXPECT_FALSE(net::body_complete(r, false));
    EXPECT_TRUE(net::body_complete(r, true));
}

}  // namespace
