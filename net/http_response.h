// Reading an answer: where the body starts, the status, Last-Modified,
// Content-Length, and where a redirect leads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// Limits of the values taken from an answer.
inline constexpr std::size_t kMaxLocation = 2047;
inline constexpr std::size_t kMaxLastModified = 512;

// Offset of the body: 4 bytes after the first "\r\n\r\n", else 2 bytes after
// the first "\n\n"; -1 while the header end has not arrived.
long find_body_offset(std::string_view block);

// The same as find_body_offset(block) when the first `searched` bytes of
// the block were searched before without finding the end: only the bytes
// that can complete an end are searched again, so that an answer whose
// headers never end costs time in proportion to its length.
long find_body_offset_after(std::string_view block, std::size_t searched);

// The first number after the first word (a missing status line still gives
// the first number found); 0 when there is none.
int parse_status(std::string_view block);

// The Last-Modified value without its weekday; nothing without the header.
std::optional<std::string> parse_last_modified(std::string_view block);

// The Content-Length value, read from the 16th character after the start of
// the name (so "Content-length:12" gives 2); 0 without the header.
int32_t parse_content_length(std::string_view block);

// The value of the first header line named `name` (any case) in a header
// block: the line begins with the name, a colon follows it at once, and the
// blanks around the value are dropped. The status line is no header line,
// and a name inside another ("Content-Location" for "Location") is not it.
// Nothing without such a line.
std::optional<std::string_view> header_value(std::string_view header_block, std::string_view name);

// The Content-Length of a header block as it frames the body: digits alone,
// and all such lines agreeing; -1 without one, or when it cannot be read.
int64_t declared_length(std::string_view header_block);

// The wait a Retry-After header asks for, in seconds from now: delay
// seconds (digits alone; a huge number saturates), or an HTTP date (the
// three forms of RFC 9110) less now, a past date giving 0. Nothing without
// the header, or when its value is neither (a negative number, a malformed
// date).
std::optional<int64_t> retry_after_seconds(std::string_view header_block, int64_t now);

// What a redirect answer asks for.
struct Redirect {
    enum class Kind : uint8_t {
        None,     // it names no place to go
        Follow,   // target is where to go
        Refused,  // it names an address that is not fetched (target)
    };
    Kind kind = Kind::None;
    std::string target;
};

// Where a redirect answer leads from current_url. The Location header of
// the header block (header_value) is joined by RFC 3986 to the address that
// was requested (a POST's: where its form went); without that header, the
// first absolute "http://" address in the body (else "https://") is taken,
// up to the end of the address. An empty Location leads nowhere, and so
// does a target that would make us POST or that is the current URL; a
// target that is not http or https is refused. Targets are cut at
// kMaxLocation characters.
Redirect find_redirect(std::string_view block, const std::string& current_url);

// The target of find_redirect when it is one to follow.
std::optional<std::string> redirect_target(std::string_view block, const std::string& current_url);

}  // namespace net
