#include "net/request_address.h"

#include <strings.h>

#include "net/post_address.h"
#include "net/uri_reference.h"

namespace net {

namespace {

// The authority: the text after the first "//" up to the next "/".
std::string_view authority_of(std::string_view url) {
    std::size_t start = url.find("//");
    if (start == std::string_view::npos) return {};
    start += 2;
    return url.substr(start, url.find('/', start) - start);
}

std::string_view without_userinfo(std::string_view authority) {
    const std::size_t at = authority.find('@');
    return at == std::string_view::npos ? authority : authority.substr(at + 1);
}

std::string_view cut_before(std::string_view text, char c) {
    return text.substr(0, text.find(c));
}

// The request path as a piece of the text; empty when the text has none.
// A ":" in it is data ("/wiki/File:Song.html").
std::string_view path_piece(std::string_view url) {
    const std::size_t scheme = url.find("//");
    if (scheme == std::string_view::npos) return {};
    const std::size_t slash = url.find('/', scheme + 2);
    if (slash == std::string_view::npos) return {};
    return url.substr(slash);
}

// The text with the "." and ".." segments of its path taken out, as RFC 3986
// asks before a request: a server must not be asked for "/a/../b".
std::string without_dot_segments(std::string_view url) {
    const std::string_view path = path_piece(url);
    if (path.empty()) return std::string(url);
    const std::size_t end = path.find_first_of("?#");
    const std::string_view segments = path.substr(0, end);
    if (segments.find("/.") == std::string_view::npos) return std::string(url);
    std::string out(url.substr(0, static_cast<std::size_t>(path.data() - url.data())));
    out += remove_dot_segments(segments);
    if (end != std::string_view::npos) out += path.substr(end);
    return out;
}

}  // namespace

std::string request_path(std::string_view url) {
    const std::string_view path = path_piece(url);
    return path.empty() ? std::string("/") : std::string(path);
}

std::string url_host(std::string_view url) {
    return std::string(cut_before(without_userinfo(authority_of(url)), ':'));
}

uint16_t url_port(std::string_view url) {
    const std::string_view authority = without_userinfo(authority_of(url));
    const std::size_t colon = authority.find(':');
    if (colon == std::string_view::npos) return 80;
    long port = 0;
    for (std::size_t i = colon + 1;
         i < authority.size() && authority[i] >= '0' && authority[i] <= '9' && port <= 65535; ++i) {
        port = port * 10 + (authority[i] - '0');
    }
    return port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 80;
}

bool is_secure_url(const char* url) {
    return url != nullptr && strncasecmp(url, "https://", 8) == 0;
}

RequestAddress parse_request_address(std::string_view url) {
    RequestAddress a;
    a.url = is_post(url) ? std::string(url) : without_dot_segments(url);
    const std::string_view text = a.url;
    auto span = [&text](std::string_view piece) {
        if (piece.empty()) return RequestAddress::Span{};
        return RequestAddress::Span{static_cast<uint32_t>(piece.data() - text.data()),
                                    static_cast<uint32_t>(piece.size())};
    };
    const std::size_t slashes = text.find("//");
    a.has_authority = slashes != std::string_view::npos;
    if (a.has_authority) a.origin_span = span(text.substr(0, text.find('/', slashes + 2)));
    a.secure = is_secure_url(a.url.c_str());
    a.host_span = span(cut_before(without_userinfo(authority_of(text)), ':'));
    a.port = url_port(text);
    if (std::optional<PostAddress> post = parse_post_address(text)) {
        a.post = true;
        a.target_span = span(post->target);
        a.body_span = span(post->body);
    } else {
        a.target_span = span(cut_before(path_piece(text), '#'));
    }
    return a;
}

std::string absolute_target(const RequestAddress& address) {
    if (address.post) return std::string(address.origin()).append(address.target());
    return std::string(cut_before(address.url, '#'));
}

}  // namespace net
