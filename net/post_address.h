// The "/POST" pseudo-address: how engine profiles write a form submission as
// one URL text. "http://h/POST /cgi/find $HTTPq=a&n=10" is the scheme and
// authority, "/POST ", the request target, a space, the marker "$HTTP" and
// the body verbatim. The one reading of it: the request composer, the https
// service, the redirect base, links and the harvest all ask here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace net {

inline constexpr std::string_view kPostPath = "/POST ";
inline constexpr std::string_view kPostBodyMarker = "$HTTP";

// Views into the text that was read.
struct PostAddress {
    std::string_view origin;  // scheme and authority: "http://h"
    std::string_view target;  // path and query: "/cgi/find"
    std::string_view body;    // "q=a&n=10"; empty without the marker
    bool has_marker = false;  // "$HTTP" follows the target
};

// A text whose path (from the first "/" after "scheme://") begins with
// "/POST ". The target ends before the space that precedes the marker; a
// text without the marker is still a POST, with an empty body (the request
// goes out as one, so a page must never make us fetch it). A "?" or "#"
// before the path puts the "/POST " inside a query or fragment: no POST.
std::optional<PostAddress> parse_post_address(std::string_view text);

inline bool is_post(std::string_view text) {
    return parse_post_address(text).has_value();
}

// Where the form goes, as a GET would name it: origin and target.
std::string post_destination(const PostAddress& post);

// The pseudo-address of a POST of body to an absolute address (its
// fragment dropped): what a 307 or 308 after a POST goes on with.
std::string post_address_text(std::string_view destination, std::string_view body);

}  // namespace net
