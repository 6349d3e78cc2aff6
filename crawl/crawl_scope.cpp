/*
 * Decides whether a link lies in a crawl's scope. For a given mode, scope_key turns the start
 * address once into the text that mode compares against: the whole start text, its host, or its
 * directory. link_in_scope then tests each link against that key. Hosts are compared after
 * dropping any user part and trailing dots and lowering ASCII letters, with the port compared as
 * written. Start-only mode admits no link, and an unknown mode admits every link.
 */
#include "crawl/crawl_scope.h"

#include <strings.h>

#include <string_view>

namespace crawl {

namespace {

// A host as the client reaches it: the name (lower case, any "user@"
// before it gone) and the port as written (empty when none).
struct Host {
    std::string name;
    std::string port;
};

Host parse_host(std::string_view text) {
    // The last '@' counts, so "a@b@host" leaves "host".
    if (const std::size_t at = text.rfind('@'); at != std::string_view::npos) {
        text.remove_prefix(at + 1);
    }
    Host host;
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        host.port = std::string(text.substr(colon + 1));
        text = text.substr(0, colon);
    }
    while (!text.empty() && text.back() == '.') text.remove_suffix(1);  // "example.com."
    host.name.reserve(text.size());
    // Only A to Z are lowered, whatever the locale.
    for (char c : text) host.name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return host;
}

bool numeric(const std::string& name) {
    // Digits and dots alone count as a numeric address, and so does an empty name.
    return name.find_first_not_of("0123456789.") == std::string::npos;
}

bool same_host(const Host& a, const Host& b) {
    // An empty name matches nothing, not even another empty name.
    return !a.name.empty() && a.name == b.name && a.port == b.port;
}

bool host_at_or_below(const Host& link, const Host& start) {
    if (start.name.empty() || link.port != start.port) return false;
    if (link.name == start.name) return true;
    if (numeric(start.name) || link.name.size() <= start.name.size()) return false;
    const std::size_t dot = link.name.size() - start.name.size() - 1;
    return link.name[dot] == '.' && link.name.compare(dot + 1, std::string::npos, start.name) == 0;
}

// A directory text ("host/a/b", no scheme) cut into its host and its path.
std::pair<Host, std::string_view> split_directory(std::string_view directory) {
    const std::size_t slash = directory.find('/');
    // Without a slash the whole text is the host and the path is empty.
    if (slash == std::string_view::npos) return {parse_host(directory), {}};
    return {parse_host(directory.substr(0, slash)), directory.substr(slash)};
}

bool under_path(std::string_view directory, std::string_view key) {
    const auto [link_host, link_path] = split_directory(directory);
    const auto [key_host, key_path] = split_directory(key);
    if (!same_host(link_host, key_host) || !link_path.starts_with(key_path)) return false;
    // With the key path "/a", "/a" and "/a/b" are in and "/ab" is out; a key path ending in '/'
    // takes any path starting with it.
    return link_path.size() == key_path.size() || link_path[key_path.size()] == '/' ||
           key_path.ends_with('/');
}

}  // namespace

std::string scope_key(int32_t mode, const std::string& start_text) {
    // link_in_scope does not read this key for start-only mode.
    if (mode == kScopeStartOnly) return start_text;
    const net::LinkUrl start(start_text);
    if (mode == kScopeDomain) return std::string(start.host().View());
    return std::string(start.directory().View());
}

bool link_in_scope(int32_t mode, const std::string& key, const net::LinkUrl& link) {
    switch (mode) {
        case kScopeStartOnly:
            return false;
        case kScopeDirectory:
            // Only the same directory, in any letter case, is in; subdirectories are out, unlike
            // in path mode.
            return strcasecmp(link.directory().Text(), key.c_str()) == 0;
        case kScopePath:
            return under_path(link.directory().View(), key);
        case kScopeDomain:
            return host_at_or_below(parse_host(link.host().View()), parse_host(key));
        default:
            return true;
    }
}

}  // namespace crawl
