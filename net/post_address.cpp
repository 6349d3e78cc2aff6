#include "net/post_address.h"

namespace net {

namespace {

bool scheme_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

}  // namespace

std::optional<PostAddress> parse_post_address(std::string_view text) {
    const std::size_t separator = text.find("://");
    if (separator == 0 || separator == std::string_view::npos) return std::nullopt;
    for (std::size_t i = 0; i < separator; ++i) {
        if (!scheme_char(text[i])) return std::nullopt;
    }
    const std::size_t path = text.find('/', separator + 3);
    if (path == std::string_view::npos || text.substr(path, kPostPath.size()) != kPostPath)
        return std::nullopt;
    const std::string_view authority = text.substr(separator + 3, path - separator - 3);
    if (authority.find_first_of("?#") != std::string_view::npos) return std::nullopt;

    PostAddress post;
    post.origin = text.substr(0, path);
    const std::size_t target = path + kPostPath.size();
    const std::size_t marker = text.find(kPostBodyMarker, target);
    if (marker == std::string_view::npos) {
        post.target = text.substr(target);
        return post;
    }
    post.has_marker = true;
    post.target = text.substr(target, marker - target);
    if (!post.target.empty() && post.target.back() == ' ') post.target.remove_suffix(1);
    post.body = text.substr(marker + kPostBodyMarker.size());
    return post;
}

std::string post_destination(const PostAddress& post) {
    std::string out(post.origin);
    out += post.target;
    return out;
}

std::string post_address_text(std::string_view destination, std::string_view body) {
    destination = destination.substr(0, destination.find('#'));
    const std::size_t separator = destination.find("://");
    const std::size_t from = separator == std::string_view::npos ? 0 : separator + 3;
    std::size_t path = destination.find_first_of("/?", from);
    if (path == std::string_view::npos) path = destination.size();
    std::string out(destination.substr(0, path));
    out += kPostPath;
    const std::string_view target = destination.substr(path);
    if (target.empty() || target[0] != '/') out += '/';
    out += target;
    out += ' ';
    out += kPostBodyMarker;
    out += body;
    return out;
}

}  // namespace net
