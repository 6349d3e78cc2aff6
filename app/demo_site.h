// The demo site that "dravonel demo" searches: a small music catalogue
// served on 127.0.0.1. Its result pages list albums in a table with cover
// images, an advertisement that must be ignored and "Next page" links;
// album links redirect to the album pages, which link generated sound
// files: the layout the Demo profile of engines.dat is written for.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "net/loopback_server.h"

namespace app {

inline constexpr uint16_t kDemoPort = 8642;
inline constexpr const char* kDemoCatalogue = "demo-site/catalogue.txt";
// Albums on one page of results; the rest follow through "Next page".
inline constexpr std::size_t kDemoResultsPerPage = 3;

struct DemoAlbum {
    std::string title;
    std::string artist;
    std::string slug;  // the album's page: /album/<slug>.html
    std::vector<std::string> tracks;
};

// "album|artist|track,track" lines; "#" lines are comments.
std::vector<DemoAlbum> load_demo_catalogue(const std::string& path);

struct DemoAnswer {
    int status = 200;
    std::string content_type = "text/html";
    std::string body;
    std::string location;  // of a redirect
};

// What the site answers for a request target ("/search?q=rock").
DemoAnswer demo_answer(const std::vector<DemoAlbum>& catalogue, const std::string& target);

// A file name made of the text's letters and digits, lower case, "-" between words.
std::string demo_slug(const std::string& text);

// Serves the catalogue on 127.0.0.1 until stopped.
class DemoSite {
  public:
    DemoSite() = default;
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;
    ~DemoSite();

    // port 0 takes a free one. False with a one-line reason when the port
    // cannot be had.
    bool start(std::vector<DemoAlbum> catalogue, uint16_t port, std::string& error);
    void stop();
    uint16_t port() const { return server_.port(); }
    int requests() const { return requests_; }

  private:
    void serve(net::LoopbackServer::Exchange& exchange);

    std::vector<DemoAlbum> catalogue_;
    std::atomic<int> requests_{0};
    net::LoopbackServer server_;  // last: it stops before the catalogue goes
};

}  // namespace app
