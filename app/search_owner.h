// The engine search's crawl owner: for every link of a search it asks the
// rules of the link's profile what to do (ignore, take as a found file,
// follow), keeps the part of each page that lies between an eStart and an
// eEnd, and takes accepted files into the Search root and "files.dat".
#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "crawl/crawl_owner.h"
#include "crawl/crawl_page.h"

namespace app {

class SearchOwner : public crawl::CrawlOwner {
  public:
    uint32_t Page_Arrived(const crawl::CrawlPage& lent) override;
    void Page_Failed(const crawl::CrawlPage& page) override;
    void Link_Found(const crawl::CrawlPage& lent) override;
    bool Group_Continues(const crawl::CrawlPage& lent) override;
    bool Follow_Link(const crawl::CrawlPage& lent) override;
    void Crawl_Finished() override;
    int Max_Connections() override;

    // Pages whose links currently lie between an eStart and an eEnd, by
    // their address text.
    std::set<std::string>& started_pages() { return started_pages_; }
    // Addresses already under the Search root in this search.
    std::set<std::string>& found_addresses() { return found_; }

    // The start/end gate of the link's page: whether the link lies inside
    // the started part; with run_rules the eStart or eEnd rules may open or
    // close it first.
    bool page_gate(crawl::CrawlPage& link, bool run_rules);

    // Appends a result under the Search root (and counts it); false when its
    // address is there already.
    bool add_result(const crawl::CrawlPage& link);

  private:
    void forget_source(const crawl::CrawlPage& page);
    void take_found_file(const crawl::CrawlPage& link);

    std::set<std::string> started_pages_;
    std::set<std::string> found_;
};

SearchOwner& search_owner();

// Places the earlier finds of "files.dat" that match the title under the
// Search root, starts the crawl with the search owner and queues one
// request page per selected profile from the position on; the result of
// running the crawl.
bool start_engine_search(const std::string& title, std::size_t head);

}  // namespace app
