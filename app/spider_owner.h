// The site spider's crawl owner: it walks a site from a start address
// without engine rules, follows or reports the links of each page as the
// spider's CRAWL and EXTRACT texts allow, keeps the page links it meets in
// the spider's link list (pages named like the keywords first) and the
// media files it finds in its file list, and counts for the status window.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "crawl/crawl_owner.h"
#include "crawl/crawl_page.h"
#include "project/spider_lists.h"

namespace app {

// Node types of the link list, by how the address classifies.
inline constexpr int16_t kSpiderPageLink = 0x40;
inline constexpr int16_t kSpiderAudioLink = 0x1000;
inline constexpr int16_t kSpiderOtherLink = 0x800;
inline constexpr uint16_t kStatusFilesFound = 4;

// Past the preference maxlist (link_list_limit) of page links the list
// sheds entries that led to no file, this many at a time.
inline constexpr int kLinkListShed = 8;
// Past this many found files the oldest are shed, two at a time.
inline constexpr std::size_t kFileListKeep = 200;

class SpiderOwner : public crawl::CrawlOwner {
  public:
    uint32_t Page_Arrived(const crawl::CrawlPage& page) override;
    void Page_Failed(const crawl::CrawlPage& page) override;
    void Link_Found(const crawl::CrawlPage& link) override;
    bool Follow_Link(const crawl::CrawlPage& link) override;
    void Crawl_Finished() override;
    int Max_Connections() override;
    bool Wants_Link_Context() override { return false; }
    bool Harvest_Apart() override { return true; }
    void Page_Skipped(const crawl::CrawlPage& page, crawl::SkipReason reason) override;
    crawl::HostPolicy Host_Policy() override;

    // Takes the spider parameters of the project (CRAWL, EXTRACT, KEYWORDS,
    // IGNORE) for the crawl about to start, and forgets the last crawl's
    // addresses.
    void prepare();
    // Drops what the owner knows of the lists' entries (after the lists
    // were emptied elsewhere).
    void forget_lists();

    int64_t links_added() const { return links_added_; }

  private:
    void shed_page_links();
    void shed_found_files();
    void report_skip(const std::string& url, crawl::SkipReason reason);

    std::vector<std::string> crawl_terms_;
    std::vector<std::string> extract_terms_;
    bool crawl_set_ = false;
    bool extract_set_ = false;
    std::string keyword_items_;  // comma-separated, signs removed, NOT terms left out
    std::vector<std::string> ignore_entries_;
    int64_t links_added_ = 0;
    // Addresses in lower case: the page links listed and the files found in
    // this crawl, so neither list shows an address twice, not even after
    // shedding entries.
    std::unordered_map<std::string, project::SpiderEntry*> page_links_;
    std::unordered_set<std::string> listed_pages_;
    std::unordered_set<std::string> found_files_;
    // Addresses reported skipped in this crawl; those cut off by the depth
    // wait for the end, since the same page may yet be met closer to the
    // start and fetched.
    std::unordered_set<std::string> skipped_;
    std::map<std::string, std::string> beyond_depth_;  // lower case -> as met
};

SpiderOwner& spider_owner();

// Empties both lists (and their views).
void clear_spider_lists();

// Paste in a spider list: copies of the copy buffer's nodes at its end.
// False when the buffer is empty.
bool paste_into_spider_list(project::SpiderList& list);
// Delete in a spider list: the entries holding the nodes go. Not while a
// job runs (it may be working through them): false, nothing removed.
bool remove_spider_entries(project::SpiderList& list,
                           const std::vector<const project::ProjectNode*>& nodes);

// The Links counter becomes the number of entries of the link list (the
// spider window opening shows what the list holds).
void count_listed_links();

// Starts the spider crawl: from the project's starting URL (CURL), or with
// from_marked from every marked page link of the link list. Scope and depth
// are the project's LIMIT and DEPTH. False when nothing could be queued.
bool start_spider_crawl(bool from_marked);

}  // namespace app
