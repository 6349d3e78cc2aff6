/*
 * Reads the parts of an HTTP answer the client acts on: a header's value, the declared length (a
 * strict reading and a lenient one), the status, Last-Modified, where the body begins, a
 * redirect's target and a Retry-After delay. Named lookups go through for_each_header_line, which
 * walks the lines after the status line and trims each value. parse_last_modified and
 * parse_content_length instead search the raw block case-insensitively. find_redirect takes the
 * Location header, or failing that the first absolute address in the body, and judges it.
 * retry_after_seconds reads a delay or one of three date forms against a given now.
 */
#include "net/http_response.h"

#include <algorithm>
#include <vector>

#include "net/post_address.h"
#include "net/uri_reference.h"

namespace net {

namespace {

// ASCII only: the names searched for are ASCII, and the C locale's toupper
// leaves every other byte as it is too.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Returns the first match at or after `from`, comparing through upper. An empty pattern, or a text
// shorter than it, gives npos, and so does a `from` too near the end.
std::size_t find_nocase(std::string_view text, std::string_view pattern, std::size_t from = 0) {
    if (pattern.empty() || text.size() < pattern.size()) return std::string_view::npos;
    const char first = upper(pattern[0]);
    for (std::size_t i = from; i + pattern.size() <= text.size(); ++i) {
        if (upper(text[i]) != first) continue;
        std::size_t k = 1;
        while (k < pattern.size() && upper(text[i + k]) == upper(pattern[k])) ++k;
        if (k == pattern.size()) return i;
    }
    return std::string_view::npos;
}

// Searching only the prefix-length slice means the one possible match is at 0.
bool starts_nocase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && find_nocase(text.substr(0, prefix.size()), prefix) == 0;
}

// The text from `at` up to the next LF, at most `limit` characters.
std::string until_lf(std::string_view block, std::size_t at, std::size_t limit) {
    // A start past the block gives empty text, and a last line without LF runs to the block's end.
    // A CR before the LF stays in the result, which is why trim_right follows.
    if (at >= block.size()) return {};
    std::size_t end = block.find('\n', at);
    if (end == std::string_view::npos) end = block.size();
    return std::string(block.substr(at, std::min(end - at, limit)));
}

void trim_right(std::string& s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
}

// Reads digits until the first non-digit, so "123abc" gives 123 and text not starting with a digit
// gives 0. Digits after v reaches 10^11 are passed over, which keeps the value far below a long's
// range.
long leading_number(std::string_view text) {
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        if (v < 100000000000L) v = v * 10 + (c - '0');
    }
    return v;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Calls `take` with each header line's name and value (blanks around the
// value dropped), the status line skipped; stops when it returns false.
template <typename Take>
void for_each_header_line(std::string_view header_block, Take take) {
    // Starts after the first LF, so a block without one yields no lines. A line without a colon,
    // or starting with one, is skipped; the blank line is such a line, so lines after it are
    // visited too, and find_redirect cuts the block at the body first.
    std::size_t at = header_block.find('\n');
    while (at != std::string_view::npos && at + 1 < header_block.size()) {
        const std::size_t start = at + 1;
        std::size_t end = header_block.find('\n', start);
        std::string_view line =
            header_block.substr(start, end == std::string_view::npos ? end : end - start);
        at = end;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && is_blank(value.front())) value.remove_prefix(1);
        while (!value.empty() && is_blank(value.back())) value.remove_suffix(1);
        if (!take(line.substr(0, colon), value)) return;
    }
}

// The equal length turns the prefix match into a whole-name match: "content-length" equals
// "Content-Length".
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && starts_nocase(a, b);
}

}  // namespace

// The first line of that name wins. A present but empty header gives an empty view, not nullopt.
std::optional<std::string_view> header_value(std::string_view header_block, std::string_view name) {
    std::optional<std::string_view> found;
    for_each_header_line(header_block, [&](std::string_view n, std::string_view value) {
        if (!same_name(n, name)) return true;
        found = value;
        return false;
    });
    return found;
}

// Each Content-Length line must be 1 to 18 plain digits and agree with those before it, or the
// result is -1. For example "10" then "10" gives 10, "10" then "12" gives -1, and "+5" gives -1.
// No such line gives -1 as well.
int64_t declared_length(std::string_view header_block) {
    int64_t length = -1;
    bool readable = true;
    for_each_header_line(header_block, [&](std::string_view n, std::string_view value) {
        if (!same_name(n, "Content-Length")) return true;
        const bool digits = !value.empty() && value.size() <= 18 &&
                            value.find_first_not_of("0123456789") == std::string_view::npos;
        const int64_t v = digits ? leading_number(value) : -1;
        readable = digits && (length < 0 || length == v);
        length = v;
        return readable;
    });
    return readable ? length : -1;
}

// The CRLF pair is tried across the whole block before a bare LF pair. The result is the offset of
// the first body byte, or -1. For example "HTTP/1.0 200 OK\r\n\r\nX" gives 19.
long find_body_offset(std::string_view block) {
    std::size_t at = block.find("\r\n\r\n");
    if (at != std::string_view::npos) return static_cast<long>(at + 4);
    at = block.find("\n\n");
    if (at != std::string_view::npos) return static_cast<long>(at + 2);
    return -1;
}

// For a block that grows: with 100 bytes already searched, the search starts at 97, and an end
// found at 98 gives 97 + 5 = 102 as the whole block's offset.
long find_body_offset_after(std::string_view block, std::size_t searched) {
    // An end wholly among the searched bytes would have been found: any end
    // now begins at most three bytes before them.
    const std::size_t from = searched > 3 ? std::min(searched - 3, block.size()) : 0;
    long offset = find_body_offset(block.substr(from));
    return offset < 0 ? -1 : static_cast<long>(from) + offset;
}

// Skips the first word and the separators after it, then any non-digits, and reads the digits.
// "HTTP/1.1 404 Not Found" gives 404; no digits give 0.
int parse_status(std::string_view block) {
    std::size_t i = 0;
    while (i < block.size() && block[i] != ' ' && block[i] != '\r' && block[i] != '\n') ++i;
    while (i < block.size() && (block[i] == ' ' || block[i] == '\r' || block[i] == '\n')) ++i;
    while (i < block.size() && (block[i] < '0' || block[i] > '9')) ++i;
    long status = leading_number(block.substr(std::min(i, block.size())));
    return status > 0xFFFF ? 0xFFFF : static_cast<int>(status);
}

// The name is 14 bytes long, so reading starts one byte past the colon. Everything through the
// first comma (the weekday) and the leading blanks is dropped: "Last-Modified: Sun, 06 Nov 1994
// 08:49:37 GMT" gives "06 Nov 1994 08:49:37 GMT".
std::optional<std::string> parse_last_modified(std::string_view block) {
    std::size_t name = find_nocase(block, "Last-Modified:");
    if (name == std::string_view::npos) return std::nullopt;
    std::string value = until_lf(block, name + 15, kMaxLastModified);
    trim_right(value);
    std::size_t comma = value.find(',');
    if (comma != std::string::npos) value.erase(0, comma + 1);
    std::size_t lead = value.find_first_not_of(' ');
    value.erase(0, lead == std::string::npos ? value.size() : lead);
    return value;
}

// Lenient: takes the first match anywhere in the block and reads the digits in at most 50 bytes
// after "Content-Length: ", up to the CR. An absent header gives 0; larger values are held at
// INT32_MAX.
int32_t parse_content_length(std::string_view block) {
    std::size_t name = find_nocase(block, "Content-Length:");
    if (name == std::string_view::npos || name + 16 > block.size()) return 0;
    std::string_view rest = block.substr(name + 16, 50);
    rest = rest.substr(0, rest.find('\r'));
    long v = leading_number(rest);
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

namespace {

// Bytes that cannot stand in an address: where one taken from running text
// ends.
bool ends_address(char c) {
    // Bytes above 0x7F do not end an address.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F ||
           std::string_view("\"'<>`\\^{|}").find(c) != std::string_view::npos;
}

// The first absolute address of the body: up to the first byte that cannot
// stand in one, without the punctuation of the sentence it ends.
std::optional<std::string> address_in_text(std::string_view body) {
    for (std::string_view scheme : {"http://", "https://"}) {
        const std::size_t at = find_nocase(body, scheme);
        if (at == std::string_view::npos) continue;
        std::size_t end = at;
        while (end < body.size() && !ends_address(body[end])) ++end;
        std::string_view address = body.substr(at, end - at);
        while (!address.empty() &&
               std::string_view(".,;:!?").find(address.back()) != std::string_view::npos)
            address.remove_suffix(1);
        if (address.back() == ')' && address.find('(') == std::string_view::npos)
            address.remove_suffix(1);
        if (!split_uri(address).authority.empty()) return std::string(address);
    }
    return std::nullopt;
}

}  // namespace

// The body is searched only when there is no Location line and the end of the header block was
// found. An empty Location, a target equal to current_url, or a POST target each return r as
// constructed. A target is cut to kMaxLocation before it is judged. A scheme that is_web_scheme
// rejects, or an empty authority, gives Refused with the target kept.
Redirect find_redirect(std::string_view block, const std::string& current_url) {
    const long body_offset = find_body_offset(block);
    const std::string_view header =
        body_offset < 0 ? block : block.substr(0, static_cast<std::size_t>(body_offset));
    Redirect r;
    std::string target;
    if (const std::optional<std::string_view> location = header_value(header, "Location")) {
        if (location->empty()) return r;
        // A POST's links are relative to where the form went.
        const std::optional<PostAddress> post = parse_post_address(current_url);
        const std::string base = post ? post_destination(*post) : current_url;
        target = resolve_reference(base, *location);
    } else if (body_offset >= 0) {
        std::optional<std::string> found =
            address_in_text(block.substr(static_cast<std::size_t>(body_offset)));
        if (!found) return r;
        target = std::move(*found);
    }
    if (target.empty() || target == current_url) return r;
    if (target.size() > kMaxLocation) target.resize(kMaxLocation);
    const UriParts parts = split_uri(target);
    if (!is_web_scheme(uri_scheme(target)) || !parts.has_authority || parts.authority.empty()) {
        r.kind = Redirect::Kind::Refused;
        r.target = std::move(target);
        return r;
    }
    // A server must not make us POST: only a profile's own request may.
    if (is_post(target)) return r;
    r.kind = Redirect::Kind::Follow;
    r.target = std::move(target);
    return r;
}

// A Refused target is dropped here, like no redirect at all.
std::optional<std::string> redirect_target(std::string_view block, const std::string& current_url) {
    Redirect r = find_redirect(block, current_url);
    if (r.kind != Redirect::Kind::Follow) return std::nullopt;
    return std::move(r.target);
}

}  // namespace net

namespace net {

namespace {

// The ceiling of any wait, in seconds.
constexpr int64_t kSaturatedWait = int64_t{1} << 40;

bool all_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits alone, at most 9 of them: the fields of a date are small.
std::optional<int> small_number(std::string_view s) {
    // Nine digits always fit an int.
    if (!all_digits(s) || s.size() > 9) return std::nullopt;
    int n = 0;
    for (const char c : s) n = n * 10 + (c - '0');
    return n;
}

std::optional<int> month_number(std::string_view s) {
    static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m) {
        if (s == kMonths[m]) return m + 1;
    }
    return std::nullopt;
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
int64_t days_from_civil(int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT" or
// "Sun Nov  6 08:49:37 1994", as seconds since 1970.
std::optional<int64_t> http_date(std::string_view text) {
    // Space, comma, dash, colon and tab separate the words, and at most 9 are kept. The RFC form
    // gives 8 words ending in "GMT"; the asctime form gives 7 words, with the year last.
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size() && words.size() < 9) {
        while (i < text.size() && (text[i] == ' ' || text[i] == ',' || text[i] == '-' ||
                                   text[i] == ':' || text[i] == '\t'))
            ++i;
        const std::size_t from = i;
        while (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != '-' &&
               text[i] != ':' && text[i] != '\t')
            ++i;
        if (i > from) words.push_back(text.substr(from, i - from));
    }
    // Where each field stands: "Sun, 06 Nov 1994 08:49:37 GMT" (and the old
    // "Sunday, 06-Nov-94 08:49:37 GMT"), or "Sun Nov  6 08:49:37 1994".
    struct Layout {
        std::size_t words, day, month, year, hour, minute, second;
        bool zone;  // ends in "GMT"; a two-digit year is of the old form
    };
    static constexpr Layout kLayouts[] = {{8, 1, 2, 3, 4, 5, 6, true},
                                          {7, 2, 1, 6, 3, 4, 5, false}};
    std::optional<int> day, month, year, hour, minute, second;
    for (const Layout& l : kLayouts) {
        if (words.size() != l.words || (l.zone && words[7] != "GMT")) continue;
        day = small_number(words[l.day]);
        month = month_number(words[l.month]);
        year = small_number(words[l.year]);
        hour = small_number(words[l.hour]);
        minute = small_number(words[l.minute]);
        second = small_number(words[l.second]);
        // Only the zoned layout widens a two-digit year: 94 becomes 1994 and 05 becomes 2005. A
        // two-digit year in the other layout fails the 1900 check below.
        if (l.zone && year && words[l.year].size() == 2) *year += *year < 70 ? 2000 : 1900;
        break;
    }
    // No matching layout leaves every field empty, so unreadable text ends here.
    if (!day || !month || !year || !hour || !minute || !second) return std::nullopt;
    if (*day < 1 || *day > 31 || *year < 1900 || *year > 9999 || *hour > 23 || *minute > 59 ||
        *second > 60)
        return std::nullopt;
    return days_from_civil(*year, *month, *day) * 86400 + int64_t{*hour} * 3600 +
           int64_t{*minute} * 60 + *second;
}

}  // namespace

// A delay of plain digits is taken as seconds, and one longer than 12 digits is held at the
// ceiling. A date is compared with `now`, counted like http_date in seconds since 1970: a past
// date gives 0. A value that is neither gives nullopt.
std::optional<int64_t> retry_after_seconds(std::string_view header_block, int64_t now) {
    const std::optional<std::string_view> value = header_value(header_block, "Retry-After");
    if (!value) return std::nullopt;
    if (all_digits(*value)) {
        if (value->size() > 12) return kSaturatedWait;
        int64_t seconds = 0;
        for (const char c : *value) seconds = seconds * 10 + (c - '0');
        return std::min(seconds, kSaturatedWait);
    }
    const std::optional<int64_t> when = http_date(*value);
    if (!when) return std::nullopt;
    return std::clamp<int64_t>(*when - now, 0, kSaturatedWait);
}

}  // namespace net
