#include "net/link_url.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "core/text.h"
#include "html/form_encoding.h"
#include "net/domain_hints.h"
#include "net/post_address.h"
#include "net/uri_reference.h"

namespace net {

namespace {

constexpr std::array<std::string_view, 3> kSchemes = {"http://", "https://", "ftp://"};
constexpr std::string_view kHttp = "http://";

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != lower(prefix[i])) return false;
    }
    return true;
}

std::string_view known_scheme(std::string_view text) {
    for (std::string_view scheme : kSchemes) {
        if (starts_with_nocase(text, scheme)) return scheme;
    }
    return {};
}

std::size_t count(std::string_view text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// "mailto:" as "mailto:", "MAILTO:" or "Mailto:" anywhere in the text. Every
// link of every page is classified, often more than once: the text is walked
// once, from colon to colon, rather than searched for each spelling.
bool names_mail_scheme(std::string_view text) {
    constexpr std::string_view kSpellings[] = {"mailto:", "MAILTO:", "Mailto:"};
    constexpr std::size_t kLength = 7;
    for (std::size_t colon = text.find(':', kLength - 1); colon != std::string_view::npos;
         colon = text.find(':', colon + 1)) {
        const std::string_view word = text.substr(colon + 1 - kLength, kLength);
        for (std::string_view spelling : kSpellings) {
            if (word == spelling) return true;
        }
    }
    return false;
}

// A text with at least least_dots dots that is longer than twice their
// number reads as a host name.
bool looks_like_host(std::string_view part, std::size_t least_dots) {
    std::size_t dots = count(part, '.');
    return dots >= least_dots && 2 * dots < part.size();
}

// A piece that ends in an extension of the built-in table ("01.intro.mp3",
// "index.old.html") names a file, however many dots it has: it is neither a
// host written without a scheme nor a directory.
bool names_known_file(std::string_view piece) {
    std::size_t dot = piece.rfind('.');
    return dot != std::string_view::npos && match_builtin_table(piece.substr(dot)) != kLinkOther;
}

// The extension (with its dot) of the last segment of an address; empty
// when it has none, and for the host segment.
std::string_view extension_of(std::string_view a) {
    std::size_t slash = a.rfind('/');
    std::size_t segment_start = slash == std::string_view::npos ? 0 : slash + 1;
    std::size_t dot = a.rfind('.');
    if (dot == std::string_view::npos || dot < segment_start || dot == 0) return {};
    // The segment right after "//" is the host.
    if (slash != std::string_view::npos && slash > 0 && a[slash - 1] == '/') return {};
    std::string_view ext = a.substr(dot);
    return ext.substr(0, core::find_any(ext, " #?"));
}

// Takes every "/.." step of a path that begins after a host: the step goes
// with the segment before it, and a step with none before it (it would climb
// above the host) just goes.
std::string take_parent_steps(std::string_view text) {
    std::size_t first = text.find('/');
    if (first == std::string_view::npos) return std::string(text);
    std::string out(text.substr(0, first));
    std::size_t host_end = out.size();
    std::size_t at = first;
    while (at < text.size()) {
        std::size_t end = text.find('/', at + 1);
        if (end == std::string_view::npos) end = text.size();
        std::string_view segment = text.substr(at + 1, end - at - 1);
        if (segment == "..") {
            // Only the last segment is scanned, and it goes: linear overall.
            if (out.size() > host_end) out.erase(out.rfind('/'));
        } else {
            out += '/';
            out += segment;
        }
        at = end;
    }
    return out;
}

// "mailto:a@b.c.d", "javascript:x.y.z()": a scheme of its own, not a host
// written without "http://". A name followed by a port ("www.a.com:8080/")
// is a host.
bool names_other_scheme(std::string_view text) {
    const std::string_view scheme = uri_scheme(text);
    if (scheme.empty() || text.size() == scheme.size() + 1) return !scheme.empty();
    const char after = text[scheme.size() + 1];
    return after < '0' || after > '9';
}

// An address whose last segment names no file: a page, as a "/" at its
// end says (a host alone, or a segment without an extension such as
// "/wiki/Code_coverage"). The address is fetched as written all the same.
bool names_page_by_form(std::string_view address) {
    if (address.size() < 2 || address.front() == '#') return false;
    if (address.back() == '/') return address.size() > 2;
    const std::size_t last = address.rfind('/');
    const std::string_view segment =
        last == std::string_view::npos ? address : address.substr(last + 1);
    const std::size_t dots = count(segment, '.');
    const std::size_t slashes =
        last == std::string_view::npos ? 0 : count(address.substr(0, last + 1), '/');
    const bool names_file = contains(segment, "#") || dots == 1 || (dots >= 2 && slashes > 2) ||
                            names_known_file(segment);
    return !names_file;
}

// A POST written as a URL whose body marker is there: kept whole, since a
// "?" in its target would otherwise carry the marker and the body into the
// query, and the body must reach the request byte for byte.
bool is_marked_post(std::string_view text) {
    std::optional<PostAddress> post = parse_post_address(text);
    return post.has_value() && post->has_marker;
}

}  // namespace

void LinkUrl::set(std::string_view text) {
    kind_ = kNotClassified;
    text = text.substr(0, text.find('\0'));
    if (is_marked_post(text)) {
        address_.Assign(text);
        query_.Assign("");
        return;
    }
    // A "?" after the fragment's "#" belongs to the fragment.
    std::size_t mark = text.find('?');
    if (mark != std::string_view::npos && text.substr(0, mark).find('#') != std::string_view::npos)
        mark = std::string_view::npos;
    std::string address(text.substr(0, mark));
    // Browsers read a backslash as "/" in the path; in the query it is data.
    std::replace(address.begin(), address.end(), '\\', '/');
    std::string query;
    if (mark != std::string_view::npos) query = html::query_decoded(text.substr(mark + 1));

    if (address.empty() || address.front() != '#') {
        std::string_view first_part = std::string_view(address).substr(0, address.find('/'));
        if (known_scheme(address).empty() && !names_other_scheme(address) &&
            looks_like_host(first_part, 2) && !names_known_file(first_part)) {
            address.insert(0, kHttp);
        }
    }
    address_.Assign(address);
    query_.Assign(query);
}

core::t_string LinkUrl::text() const {
    core::t_string out(address_.View());
    if (!query_.Empty()) {
        std::string full(address_.View());
        full += '?';
        full += html::query_encoded(query_.View());
        out.Assign(full);
    }
    return out;
}

core::t_string LinkUrl::raw_text(bool with_query) const {
    if (!with_query || query_.Empty()) return {address_.View()};
    std::string full(address_.View());
    full += '?';
    full += query_.View();
    return {std::string_view(full)};
}

std::string_view LinkUrl::scheme() const {
    return known_scheme(address_.View());
}

core::t_string LinkUrl::host() const {
    std::string_view a = address_.View();
    std::string_view scheme = known_scheme(a);
    if (!scheme.empty()) {
        std::string_view rest = a.substr(scheme.size());
        // Any authority names a host: "localhost" and "test" have no dot.
        return {rest.substr(0, core::find_any(rest, "/?#"))};
    }
    if (a.empty() || a.front() == '/') return {};
    // The segment of the first dot that does not follow a "/" decides.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != '.' || (i > 0 && a[i - 1] == '/')) continue;
        std::size_t start = a.rfind('/', i);
        start = start == std::string_view::npos ? 0 : start + 1;
        std::size_t end = a.find('/', i);
        std::string_view segment =
            a.substr(start, end == std::string_view::npos ? end : end - start);
        if (has_domain_hint(segment)) return {segment};
        return {};
    }
    return {};
}

core::t_string LinkUrl::directory() const {
    std::string_view a = address_.View();
    if (a.empty()) return {};
    // The links of a page that answered a POST are relative to its target.
    // It names them as a GET would: without the target's query.
    std::string target;
    if (std::optional<PostAddress> post = parse_post_address(a); post && post->has_marker) {
        target = post_destination(*post);
        target.resize(std::min(target.find('?'), target.size()));
        a = target;
    }
    std::string_view scheme = known_scheme(a);
    std::string dir = take_parent_steps(a.substr(scheme.size()));
    if (dir.find('/') == std::string::npos) {
        // The host alone; without a scheme only a name of three parts is one.
        if (!scheme.empty() || count(dir, '.') >= 2) return {std::string_view(dir)};
        return {};
    }
    if (dir.back() == '/') {
        dir.pop_back();
    } else {
        std::size_t last = dir.rfind('/');
        std::string_view segment = std::string_view(dir).substr(last + 1);
        // A last segment without "." or "?" names a directory and stays.
        if (contains(segment, ".") || contains(segment, "?")) dir.erase(last);
    }
    return {std::string_view(dir)};
}

core::t_string LinkUrl::resolve(const LinkUrl& base) const {
    // The encoded form is joined, so the result parses back to the same
    // query: joining the stored (decoded) query would decode it twice.
    return resolve_link(base, text().View());
}

bool LinkUrl::has_anchor() const {
    std::string_view a = address_.View();
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == '#' && (i == 0 || a[i - 1] != '/')) return true;
    }
    return false;
}

core::t_string LinkUrl::extension() const {
    return {extension_of(address_.View())};
}

core::t_string LinkUrl::file_name() const {
    std::string_view a = address_.View();
    std::size_t slash = a.rfind('/');
    std::string_view name = slash == std::string_view::npos ? a : a.substr(slash + 1);
    if (name.size() < 2) return {};
    return {name};
}

// Asked for every link several times in a crawl, so it looks at the
// address and the query where they are instead of joining them.
link_type LinkUrl::classify(std::span<const LinkTypePattern> caller_table,
                            bool skip_builtin) const {
    if (!caller_table.empty() || skip_builtin) return classify_text(caller_table, skip_builtin);
    if (kind_ == kNotClassified) kind_ = classify_text({}, false);
    return kind_;
}

link_type LinkUrl::classify_text(std::span<const LinkTypePattern> caller_table,
                                 bool skip_builtin) const {
    std::string_view a = address_.View();
    std::string_view q = query_.View();
    if (names_mail_scheme(a) || names_mail_scheme(q)) return kLinkEmail;
    if ((contains(a, "@") || contains(q, "@")) && known_scheme(a).empty()) return kLinkEmail;
    if (!q.empty() || names_page_by_form(a)) return kLinkPage;
    std::string_view ext = extension_of(a);
    if (ext.empty()) return kLinkOther;
    link_type type = match_caller_table(caller_table, ext);
    if (type != kLinkOther) return type;
    if (!skip_builtin) return match_builtin_table(ext);
    return kLinkOther;
}

void LinkUrl::write(core::ByteBuffer& stream) const {
    stream.Append(address_.View());
    stream.Append(query_.View());
}

void LinkUrl::read(core::ByteBuffer& stream) {
    kind_ = kNotClassified;
    address_.Assign(stream.Read_Text());
    query_.Assign(stream.Read_Text());
}

std::string link_base(const LinkUrl& base) {
    if (std::optional<PostAddress> post = parse_post_address(base.address().View());
        post && post->has_marker) {
        // The links of a page that answered a POST are relative to its
        // target, named as a GET would name it: without the target's query.
        std::string target = post_destination(*post);
        target.resize(std::min(target.find('?'), target.size()));
        return target;
    }
    return std::string(base.text().View());
}

core::t_string resolve_link(const LinkUrl& base, std::string_view reference) {
    return resolve_from(link_base(base), reference);
}

core::t_string resolve_from(std::string_view base_text, std::string_view reference) {
    if (!reference.empty() && reference.front() == '#') {
        std::string own(base_text.substr(0, std::min(base_text.find('#'), base_text.size())));
        own += reference;
        return {std::string_view(own)};
    }
    // Browsers read a backslash as "/" before the query of a web address.
    std::string ref(reference);
    const std::string_view scheme = uri_scheme(ref);
    if (scheme.empty() || is_web_scheme(scheme)) {
        std::replace(ref.begin(),
                     ref.begin() + static_cast<std::ptrdiff_t>(std::min(ref.find('?'), ref.size())),
                     '\\', '/');
    }
    return {std::string_view(resolve_reference(base_text, ref))};
}

core::t_string url_complete(std::string_view text) {
    if (text.empty() || text.find("//") != std::string_view::npos) return {text};
    std::string out(kHttp);
    out += text;
    return {std::string_view(out)};
}

}  // namespace net
