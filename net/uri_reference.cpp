/*
 * Splits references into their five components as views into the caller's text, removes dot
 * segments, and resolves a reference against a base. resolve_reference drives the rest: it splits
 * both texts, takes each component from the reference or the base, merges and cleans the path, and
 * joins the pieces into one string.
 */
#include "net/uri_reference.h"

#include <strings.h>

namespace net {

namespace {

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_scheme_char(char c) {
    return is_alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool same_scheme(std::string_view a, std::string_view b) {
    // The size check comes first, so strncasecmp never runs past the shorter view, which need not
    // end in a NUL.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The base path without its last segment, with the reference's path after
// it; an authority with an empty path merges under "/".
std::string merge_paths(const UriParts& base, std::string_view path) {
    if (base.has_authority && base.path.empty()) return "/" + std::string(path);
    const std::size_t slash = base.path.rfind('/');
    // A base path with no slash, such as "page", contributes nothing, so the reference path stands
    // alone.
    if (slash == std::string_view::npos) return std::string(path);
    // The slash is kept: base /x/y.html with reference z gives /x/z.
    std::string out(base.path.substr(0, slash + 1));
    out += path;
    return out;
}

void append_component(std::string& out, char mark, bool present, std::string_view text) {
    if (!present) return;
    out += mark;
    out += text;
}

}  // namespace

std::string_view uri_scheme(std::string_view text) {
    // A scheme must begin with a letter, so "1a:b" has none.
    if (text.empty() || !is_alpha(text.front())) return {};
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == ':') return text.substr(0, i);
        if (!is_scheme_char(text[i])) return {};
    }
    // A text with no colon at all has no scheme, for example "abc".
    return {};
}

bool is_web_scheme(std::string_view scheme) {
    return same_scheme(scheme, "http") || same_scheme(scheme, "https");
}

UriParts split_uri(std::string_view text) {
    // Every component is a view into text, so the result lives only as long as the caller's
    // string.
    UriParts p;
    p.scheme = uri_scheme(text);
    if (!p.scheme.empty()) {
        p.has_scheme = true;
        text.remove_prefix(p.scheme.size() + 1);
    }
    // The fragment is cut off before the query, so a "?" inside a fragment stays there: a#b?c has
    // fragment b?c and no query.
    if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
        p.has_fragment = true;
        p.fragment = text.substr(hash + 1);
        text = text.substr(0, hash);
    }
    if (const std::size_t mark = text.find('?'); mark != std::string_view::npos) {
        p.has_query = true;
        p.query = text.substr(mark + 1);
        text = text.substr(0, mark);
    }
    // The authority runs up to the next slash; with none, as in //host, the path is empty.
    if (text.substr(0, 2) == "//") {
        p.has_authority = true;
        text.remove_prefix(2);
        const std::size_t slash = text.find('/');
        p.authority = text.substr(0, slash);
        text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    }
    p.path = text;
    return p;
}

// RFC 3986 section 5.2.4, on an output buffer: each step either copies a
// segment or takes the last one off, so the whole is linear.
std::string remove_dot_segments(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    // Takes off the last segment together with its leading slash, so /a/b becomes /a; an output
    // with no slash is emptied.
    auto drop_last_segment = [&out] {
        const std::size_t slash = out.rfind('/');
        out.erase(slash == std::string::npos ? 0 : slash);
    };
    while (!in.empty()) {
        // A leading ../ or ./ is simply dropped.
        if (in.substr(0, 3) == "../") {
            in.remove_prefix(3);
        } else if (in.substr(0, 2) == "./" || in.substr(0, 3) == "/./") {
            // Dropping two characters turns /./b into /b.
            in.remove_prefix(2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.substr(0, 4) == "/../") {
            // Dropping three characters turns /../b into /b while the last output segment goes:
            // output /a/c with input /../b ends as /a/b.
            in.remove_prefix(3);
            drop_last_segment();
        } else if (in == "/..") {
            in = "/";
            drop_last_segment();
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            // The search starts at 1, so a leading slash belongs to the segment copied: /a/b is
            // copied as /a, then /b.
            const std::size_t end = in.find('/', 1);
            const std::size_t take = end == std::string_view::npos ? in.size() : end;
            out += in.substr(0, take);
            in.remove_prefix(take);
        }
    }
    return out;
}

std::string resolve_reference(std::string_view base_text, std::string_view reference) {
    const UriParts base = split_uri(base_text);
    UriParts ref = split_uri(reference);
    if (ref.has_scheme && !ref.has_authority && base.has_scheme &&
        same_scheme(ref.scheme, base.scheme)) {
        ref.has_scheme = false;
    }
    std::string scheme;
    std::string_view authority;
    bool has_authority = false;
    std::string path;
    std::string_view query;
    bool has_query = false;
    if (ref.has_scheme) {
        scheme = ref.scheme;
        has_authority = ref.has_authority;
        authority = ref.authority;
        path = remove_dot_segments(ref.path);
        has_query = ref.has_query;
        query = ref.query;
    } else {
        // A relative reference against a base with no scheme has no result.
        if (!base.has_scheme) return {};
        scheme = base.scheme;
        if (ref.has_authority) {
            has_authority = true;
            authority = ref.authority;
            path = remove_dot_segments(ref.path);
            has_query = ref.has_query;
            query = ref.query;
        } else {
            has_authority = base.has_authority;
            authority = base.authority;
            if (ref.path.empty()) {
                path = base.path;
                has_query = ref.has_query || base.has_query;
                query = ref.has_query ? ref.query : base.query;
            } else {
                // An absolute path is cleaned as it is; a relative one is merged with the base
                // first.
                path = remove_dot_segments(ref.path.front() == '/' ? std::string(ref.path)
                                                                   : merge_paths(base, ref.path));
                has_query = ref.has_query;
                query = ref.query;
            }
        }
    }
    std::string out = scheme;
    out += ':';
    if (has_authority) {
        out += "//";
        out += authority;
    }
    out += path;
    append_component(out, '?', has_query, query);
    // The fragment always comes from the reference and never from the base.
    append_component(out, '#', ref.has_fragment, ref.fragment);
    return out;
}

}  // namespace net
