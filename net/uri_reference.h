// Addresses as RFC 3986 reads them: the five components of a reference,
// dot-segment removal, and the resolution of a reference against the
// address of the page it stands on — what a browser follows. Texts are
// bytes; nothing here decodes or encodes.
#pragma once

#include <string>
#include <string_view>

namespace net {

// The pieces of a reference. A component that is absent is empty with its
// has_ flag false (an empty query "?" is present).
struct UriParts {
    std::string_view scheme;  // without its ":"
    std::string_view authority;
    std::string_view path;
    std::string_view query;     // without its "?"
    std::string_view fragment;  // without its "#"
    bool has_scheme = false;
    bool has_authority = false;
    bool has_query = false;
    bool has_fragment = false;
};

UriParts split_uri(std::string_view text);

// The scheme of a text when it begins with one (a letter, then letters,
// digits, "+", "-" or ".", then ":"); empty otherwise.
std::string_view uri_scheme(std::string_view text);
// http and https, in any case: the only schemes the program fetches.
bool is_web_scheme(std::string_view scheme);

// "." and ".." segments taken out of a path.
std::string remove_dot_segments(std::string_view path);

// The reference made absolute against base. A reference with the base's
// own scheme and no authority ("http:page.html") is read as relative, as
// browsers do. Empty when the reference is relative and base has no scheme.
std::string resolve_reference(std::string_view base, std::string_view reference);

}  // namespace net
