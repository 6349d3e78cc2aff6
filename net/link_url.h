// A URL as the crawl engine holds it: the address (scheme, host, path and any
// fragment) as written, and the query, kept decoded (html::query_decoded).
// Parsing normalises what users commonly write (backslashes in the path, a
// missing "http://"), finds the host even in links without a scheme, makes
// relative links absolute as browsers do (RFC 3986), and sorts links into
// link types.
#pragma once

#include <span>
#include <string_view>

#include "core/t_string.h"
#include "net/link_type.h"

namespace net {

class LinkUrl {
  public:
    LinkUrl() = default;
    explicit LinkUrl(std::string_view text) { set(text); }

    // Parses the text (up to any zero byte) and replaces both parts. A POST
    // written as a URL ("http://h/POST /cgi/find $HTTPq=a&n=10") is kept
    // whole as the address, since its body must reach the request unchanged.
    void set(std::string_view text);

    const core::t_string& address() const { return address_; }
    const core::t_string& query() const { return query_; }

    // The address, then "?" and the query encoded for sending when there is
    // one: the form handed to the HTTP client.
    core::t_string text() const;
    // The address, then "?" and the query as stored when asked and present.
    core::t_string raw_text(bool with_query) const;

    // "http://", "https://" or "ftp://" when the address begins with it
    // (compared without regard to case); empty otherwise.
    std::string_view scheme() const;
    // Empty when no host can be found.
    core::t_string host() const;
    // The address without scheme, file and trailing "/", with every "/.."
    // step taken (never above the host). For a POST, that of its target.
    core::t_string directory() const;
    // This link made absolute against the page it was found on (see
    // resolve_link).
    core::t_string resolve(const LinkUrl& base) const;
    // A "#" in the address that does not follow a "/".
    bool has_anchor() const;
    // With its dot (".mp3"); empty when the last segment has none.
    core::t_string extension() const;
    // The last segment; empty when it is shorter than two characters.
    core::t_string file_name() const;
    // A link_type code: e-mail, then a page by its query, its trailing "/"
    // or a last segment without an extension, then by extension through the
    // caller's table (may be empty) and, unless skipped, the built-in table.
    link_type classify(std::span<const LinkTypePattern> caller_table = {},
                       bool skip_builtin = false) const;

    // Stream form: the address, then the query as stored, each followed by a
    // zero byte.
    void write(core::ByteBuffer& stream) const;
    void read(core::ByteBuffer& stream);

    bool operator==(const LinkUrl& other) const {
        return address_ == other.address_ && query_ == other.query_;
    }

  private:
    link_type classify_text(std::span<const LinkTypePattern> caller_table, bool skip_builtin) const;

    // A crawl asks the built-in kind of every link several times; it is
    // kept from the first answer until the text changes.
    static constexpr link_type kNotClassified = -1;

    core::t_string address_;
    core::t_string query_;
    mutable link_type kind_ = kNotClassified;
};

// A reference as a page wrote it, made absolute against the page's address
// by RFC 3986 (the page's scheme kept, dot segments removed), backslashes
// before the query read as "/". A page that answered a POST stands for its
// target. Empty when the base has no scheme.
core::t_string resolve_link(const LinkUrl& base, std::string_view reference);
// The text a page's relative links resolve against (what resolve_link
// reads of base), and a reference resolved against it: a page's many links
// need the base made only once.
std::string link_base(const LinkUrl& base);
core::t_string resolve_from(std::string_view base_text, std::string_view reference);

// Where a user types an address: a non-empty text without "//" gets
// "http://" in front; any other text is returned unchanged.
core::t_string url_complete(std::string_view text);

}  // namespace net
