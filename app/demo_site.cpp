/*
 * Serves a made-up music catalogue over HTTP. load_demo_catalogue reads the albums from a text
 * file, and demo_answer maps a request target to a status, content type, body and optional
 * redirect. DemoSite runs a loopback server whose handler calls demo_answer and writes the HTTP
 * head itself. Result pages hold a few albums each, with a sponsored row after the first and links
 * to further pages. Albums are linked by a short address that redirects to their page, and album
 * pages link generated sound files.
 */
#include "app/demo_site.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/text.h"
#include "core/text_file.h"
#include "html/form_encoding.h"
#include "html/markup_text.h"

namespace app {

namespace {

constexpr std::size_t kSoundBytes = 4096;

// Empty pieces are kept: "a||b" gives three parts and an empty text gives one empty part. Callers
// filter these out or count them.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(sep, start);
        parts.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::string escape(const std::string& text) {
    return html::markup_escaped(text);
}

std::string page(const std::string& title, const std::string& body) {
    return "<html><head><title>" + escape(title) + "</title></head><body>\n" + body +
           "</body></html>\n";
}

bool mentions(const DemoAlbum& a, const std::string& word) {
    if (core::text_find_nocase(a.title.c_str(), word.c_str()) != nullptr) return true;
    if (core::text_find_nocase(a.artist.c_str(), word.c_str()) != nullptr) return true;
    for (const std::string& t : a.tracks) {
        if (core::text_find_nocase(t.c_str(), word.c_str()) != nullptr) return true;
    }
    return false;
}

DemoAnswer search_page(const std::vector<DemoAlbum>& catalogue, const std::string& raw_query,
                       std::size_t page_number) {
    // Words of the query: "+" (an encoded space) and spaces separate them;
    // "OR" joins alternatives, which any match already is.
    std::string q = html::url_decoded(raw_query);
    // Decoding comes first, so an encoded "%2B" or "%2C" also ends up as a separator.
    // "rock+OR+harbour" gives the words rock and harbour.
    for (char& c : q) {
        if (c == '+' || c == ',') c = ' ';
    }
    std::vector<std::string> words;
    for (const std::string& w : split(q, ' ')) {
        if (!w.empty() && w != "OR" && w != "AND") words.push_back(w);
    }
    std::vector<const DemoAlbum*> hits;
    for (const DemoAlbum& a : catalogue) {
        // An empty query matches every album. Otherwise an album is a hit when any one word is
        // mentioned, so the words act as alternatives whatever joins them.
        bool hit = words.empty();
        for (const std::string& w : words) hit = hit || mentions(a, w);
        if (hit) hits.push_back(&a);
    }
    // Page 0, which is also what an unparsable page= gives, is read as page 1. With 3 per page,
    // page 2 starts at hit 3 and shows hits 3 to 5.
    if (page_number < 1) page_number = 1;
    const std::size_t first = (page_number - 1) * kDemoResultsPerPage;
    std::string rows;
    for (std::size_t i = first; i < hits.size() && i < first + kDemoResultsPerPage; ++i) {
        const DemoAlbum& a = *hits[i];
        rows += "<tr><td><a href=\"/album/" + a.slug + "\">" + escape(a.title) + "</a></td><td>" +
                escape(a.artist) + "</td><td><img src=\"/covers/" + a.slug + ".gif\" alt=\"" +
                escape(a.title) + " cover\"></td></tr>\n";
        // The sponsored row follows the first album of each page, so every page with a hit has
        // exactly one.
        if (i == first) {
            rows += "<tr><td><a href=\"/ads/offer.html\">Sponsored: special offer</a></td></tr>\n";
        }
    }
    std::string next;
    // The link appears only when hits lie beyond this page. With 7 hits, page 2 links page 3,
    // which shows hit 6 alone and no link.
    if (first + kDemoResultsPerPage < hits.size()) {
        next = "<p><a href=\"/search?q=" + raw_query + "&page=" + std::to_string(page_number + 1) +
               "\">Next page</a></p>\n";
    }
    // The still encoded query goes back into the links, so following them repeats the same search.
    std::string body =
        "<p><a href=\"/\">Demo Music</a></p>\n<h1>Results</h1>\n<p><a href=\"/search?q=" +
        raw_query + "&sort=title\">Sort by title</a></p>\n<table>\n" + rows + "</table>\n" + next +
        "<p>End of results</p>\n<p><a href=\"/about.html\">About this site</a></p>\n";
    return {200, "text/html", page("Demo search: " + q, body), ""};
}

// A cover: a small valid GIF (1 by 1 pixel).
std::string cover_bytes() {
    static constexpr unsigned char kGif[] = {
        'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
        0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    return {reinterpret_cast<const char*>(kGif), sizeof kGif};
}

DemoAnswer album_page(const DemoAlbum& a) {
    // Its own "Results" opens the page for the profile wherever the album
    // stood in the result list.
    std::string body = "<h1>" + escape(a.title) + "</h1>\n<p>" + escape(a.artist) +
                       "</p>\n<h2>Results: the tracks</h2>\n<ol>\n";
    for (std::size_t i = 0; i < a.tracks.size(); ++i) {
        char number[24];
        // Track numbers run from 01 in two digits. For example, the third track "Low Tide" of the
        // album slugged blue-harbour links /files/blue-harbour/03-low-tide.mp3.
        std::snprintf(number, sizeof number, "%02zu", i + 1);
        body += "<li><a href=\"/files/" + a.slug + "/" + number + "-" + demo_slug(a.tracks[i]) +
                ".mp3\">" + escape(a.tracks[i]) + "</a></li>\n";
    }
    body += "</ol>\n<p>End of results</p>\n<p><a href=\"/\">Back to the catalogue</a></p>\n";
    return {200, "text/html", page(a.title, body), ""};
}

// A sound file's bytes: an ID3 tag header and a pattern, the same for the
// same name.
std::string sound_bytes(const std::string& name) {
    // The name's bytes are folded into a 32-bit seed. Each byte after the ten-byte header is then
    // bits 16 to 23 of the seed after one multiply-and-add step, until kSoundBytes bytes are made.
    std::string bytes = std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10);
    uint32_t seed = 2166136261u;
    for (char c : name) seed = (seed ^ static_cast<uint8_t>(c)) * 16777619u;
    while (bytes.size() < kSoundBytes) {
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>((seed >> 16) & 0xFF);
    }
    return bytes;
}

}  // namespace

// Each run of other characters becomes one "-", with none at the start and none left at the end.
// "The Rock & Roll!" gives "the-rock-roll"; text without letters or digits gives an empty slug.
std::string demo_slug(const std::string& text) {
    std::string slug;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            slug += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!slug.empty() && slug.back() != '-') {
            slug += '-';
        }
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    return slug;
}

// A line is kept only when it splits on "|" into exactly three fields with a non-empty title; any
// other line is skipped silently. The slug comes from the title, so two albums with the same title
// share one address, and lookups find the first one listed.
std::vector<DemoAlbum> load_demo_catalogue(const std::string& path) {
    std::vector<DemoAlbum> albums;
    core::LineReader reader(path.c_str(), 4096);
    std::string line;
    while (reader.next(line)) {
        core::trim_line_end(line);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields = split(line, '|');
        if (fields.size() != 3 || fields[0].empty()) continue;
        DemoAlbum a{fields[0], fields[1], demo_slug(fields[0]), split(fields[2], ',')};
        albums.push_back(std::move(a));
    }
    return albums;
}

DemoAnswer demo_answer(const std::vector<DemoAlbum>& catalogue, const std::string& target) {
    // The query is what follows the first "?". When q= or page= repeats, the last one wins, and q
    // stays encoded for search_page to decode.
    std::string path = target.substr(0, target.find('?'));
    std::string query =
        target.find('?') != std::string::npos ? target.substr(target.find('?') + 1) : "";
    if (path == "/search") {
        std::string q;
        std::size_t page_number = 1;
        for (const std::string& pair : split(query, '&')) {
            if (pair.rfind("q=", 0) == 0) q = pair.substr(2);
            if (pair.rfind("page=", 0) == 0)
                page_number = std::strtoul(pair.c_str() + 5, nullptr, 10);
        }
        return search_page(catalogue, q, page_number);
    }
    // Every name under /covers/ ending in ".gif" gets the same image. The length test (8 for the
    // prefix plus 4 for the suffix) needs at least one character between them, so "/covers/.gif"
    // falls through to 404.
    if (path.rfind("/covers/", 0) == 0 && path.size() > 12 &&
        path.substr(path.size() - 4) == ".gif") {
        return {200, "image/gif", cover_bytes(), ""};
    }
    if (path == "/" || path == "/index.html") {
        std::string list;
        for (const DemoAlbum& a : catalogue) {
            list += "<li><a href=\"/album/" + a.slug + ".html\">" + escape(a.title) + "</a></li>\n";
        }
        return {200, "text/html",
                page("Demo Music", "<h1>Demo Music</h1>\n<ul>\n" + list + "</ul>\n"), ""};
    }
    if (path == "/about.html" || path == "/ads/offer.html") {
        return {200, "text/html", page("Demo Music", "<p>A catalogue made up for the demo.</p>\n"),
                ""};
    }
    // Albums are tried in catalogue order; a path that matches no slug falls through to 404.
    if (path.rfind("/album/", 0) == 0) {
        for (const DemoAlbum& a : catalogue) {
            if (path == "/album/" + a.slug + ".html") return album_page(a);
            // The result list links albums by a short address that redirects
            // (a link without an extension is read as a folder, hence "/").
            if (path == "/album/" + a.slug || path == "/album/" + a.slug + "/") {
                return {302, "text/html", page("Moved", ""), "/album/" + a.slug + ".html"};
            }
        }
    }
    // The same length rule applies: "/files/" plus ".mp3" is 11 characters. The whole path seeds
    // the bytes, so each address gets its own content without any check that the album or track
    // exists.
    if (path.rfind("/files/", 0) == 0 && path.size() > 11 &&
        path.substr(path.size() - 4) == ".mp3") {
        return {200, "audio/mpeg", sound_bytes(path), ""};
    }
    return {404, "text/html", page("Not found", "<p>Not found</p>\n"), ""};
}

DemoSite::~DemoSite() {
    stop();
}

// Stopping first ends any previous server before catalogue_, which the handler reads through this,
// is replaced. On failure the server's own reason follows the prefix.
bool DemoSite::start(std::vector<DemoAlbum> catalogue, uint16_t port, std::string& error) {
    stop();
    catalogue_ = std::move(catalogue);
    if (!server_.start(
            port, [this](net::LoopbackServer::Exchange& e) { serve(e); }, error)) {
        error = "cannot serve the demo site on " + error;
        return false;
    }
    return true;
}

void DemoSite::stop() {
    server_.stop();
}

void DemoSite::serve(net::LoopbackServer::Exchange& exchange) {
    // Every exchange is counted, including one with an empty target, which is answered 400 with an
    // empty body.
    ++requests_;
    const std::string method = exchange.method();
    const std::string target = exchange.target();
    DemoAnswer answer =
        !target.empty() ? demo_answer(catalogue_, target) : DemoAnswer{400, "text/html", "", ""};
    // An HTTP/1.1 request keeps its connection for the next one, unless it
    // asks to close; the HTTP/1.0 wire gets one answer per connection.
    const std::string& request = exchange.request();
    const std::size_t line_end = request.find("\r\n");
    const bool keep = request.substr(0, line_end).ends_with(" HTTP/1.1") &&
                      request.find("\r\nConnection: close\r\n") == std::string::npos;
    // Every status but 200 gets the reason text "Error", and a Location line is written only when
    // the answer names one.
    std::string head = (keep ? "HTTP/1.1 " : "HTTP/1.0 ") + std::to_string(answer.status) +
                       (answer.status == 200 ? " OK" : " Error") +
                       (answer.location.empty() ? "" : "\r\nLocation: " + answer.location) +
                       "\r\nContent-Type: " + answer.content_type +
                       "\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\n\r\n";
    // A HEAD request gets the head alone, still carrying the body's Content-Length. keep_open is
    // called only when the send succeeded and keep holds.
    if (exchange.send(method == "HEAD" ? head : head + answer.body) && keep) exchange.keep_open();
}

}  // namespace app
