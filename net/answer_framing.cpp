/*
 * Reads a response's header block to decide how its body is delimited, whether the connection may
 * carry another request, and whether the body is gzip-coded. read_framing sets persistence and the
 * gzip flag first, then chooses the framing in a fixed order: no body, then Transfer-Encoding,
 * then Content-Length, else the peer's close. Each path that leaves the body's end uncertain or
 * rejected also clears persistence.
 */
#include "net/answer_framing.h"

#include <strings.h>

#include <optional>

#include "net/http_response.h"

namespace net {

namespace {

// Only spaces and tabs count as blanks; an all-blank value becomes empty.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool same_text(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The last coding of a Transfer-Encoding list.
std::string_view last_coding(std::string_view value) {
    // Example: "gzip, chunked" gives "chunked"; a value with no comma is trimmed whole.
    const std::size_t comma = value.rfind(',');
    return trimmed(comma == std::string_view::npos ? value : value.substr(comma + 1));
}

// "HTTP/1.1" keeps the connection unless told otherwise; anything older
// only when it says so.
bool keeps_connection(std::string_view block) {
    const std::optional<std::string_view> connection = header_value(block, "Connection");
    if (connection && lists_token(*connection, "close")) return false;
    // The match on the status line's start is case-sensitive. An older answer is kept only when
    // keep-alive is listed, and a listed close beats both.
    if (block.starts_with("HTTP/1.1")) return true;
    return connection && lists_token(*connection, "keep-alive");
}

}  // namespace

bool lists_token(std::string_view value, std::string_view token) {
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        // An empty piece, such as the one between two adjacent commas, is compared too and matches
        // only an empty token.
        if (same_text(trimmed(value.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

AnswerFraming read_framing(std::string_view block, bool head) {
    AnswerFraming f;
    f.persistent = keeps_connection(block);
    const int status = parse_status(block);
    if (const std::optional<std::string_view> coding = header_value(block, "Content-Encoding")) {
        const std::string_view c = trimmed(*coding);
        f.gzip = same_text(c, "gzip") || same_text(c, "x-gzip");
    }
    // The status decides before the headers do, so a 204 with a Content-Length is still bodyless;
    // the gzip flag set above is kept either way.
    if (head || (status >= 100 && status < 200) || status == 204 || status == 304) {
        f.framing = BodyFraming::None;
        return f;
    }
    const std::optional<std::string_view> transfer = header_value(block, "Transfer-Encoding");
    const bool has_length = header_value(block, "Content-Length").has_value();
    if (transfer) {
        // Two framings at once are how one answer is smuggled into another.
        if (has_length) {
            f.failure = "The answer has both a Content-Length and a transfer coding";
            f.persistent = false;
            return f;
        }
        // Only a last coding of chunked gives a known end; any other list leaves the body running
        // to the close.
        if (same_text(last_coding(*transfer), "chunked")) {
            f.framing = BodyFraming::Chunked;
        } else {
            f.framing = BodyFraming::Close;
            f.persistent = false;
        }
        return f;
    }
    if (has_length) {
        f.length = declared_length(block);
        if (f.length < 0) {
            f.failure = "The answer's Content-Length values differ or cannot be read";
            f.persistent = false;
            return f;
        }
        f.framing = BodyFraming::Length;
        return f;
    }
    f.framing = BodyFraming::Close;
    f.persistent = false;
    return f;
}

}  // namespace net
