// Where one attempt of a connection goes, read once from its URL text: the
// lookup, the connect, the SOCKS negotiation, the request and the https
// service all take their pieces from this record, so that they agree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace net {

// The pieces are kept as places in the record's own copy of the text: one
// allocation per attempt, whatever the text holds.
struct RequestAddress {
    struct Span {
        uint32_t at = 0;
        uint32_t size = 0;
    };
    std::string url;   // the text it was read from, dot segments taken out
    Span origin_span;  // scheme and authority: up to the first "/" after "//"
    Span host_span;    // the authority's host: no user name, no port
    Span target_span;  // the request target on the server itself
    Span body_span;    // of a POST
    uint16_t port = 80;
    bool has_authority = false;  // the text holds "//": the request names its host
    bool secure = false;         // is_secure_url: an https transfer
    bool post = false;           // a "/POST" pseudo-address (net/post_address.h)

    std::string_view origin() const { return piece(origin_span); }
    std::string_view host() const { return piece(host_span); }
    // A text without a path asks for "/".
    std::string_view target() const {
        return post || target_span.size > 0 ? piece(target_span) : std::string_view("/");
    }
    std::string_view body() const { return piece(body_span); }

  private:
    std::string_view piece(Span s) const { return std::string_view(url).substr(s.at, s.size); }
};

RequestAddress parse_request_address(std::string_view url);

// The request target through an HTTP proxy: the absolute address without
// its fragment; for a POST, origin and target.
std::string absolute_target(const RequestAddress& address);

// Pieces of a URL text, as the record holds them ---------------------------------
// The path and query from the first "/" after the authority ("/" when none).
std::string request_path(std::string_view url);
// The host of the authority: after "//" and any "user@", before ":" and "/".
std::string url_host(std::string_view url);
// The port of the authority, 80 when none is given (or it is not a number).
uint16_t url_port(std::string_view url);
// Whether the https service fetches it: the text begins with "https://", in
// any case (one that holds it later, in its query say, is our client's).
bool is_secure_url(const char* url);

}  // namespace net
