// Harvesting the links of a fetched page. Process_Page walks the page's
// tokens and writes every anchor, image and frame as a new page one level
// deeper into a stream, each after the plain text that stood before it (or,
// for an owner that wants no context, into a plain list of links);
// Dispatch_Links reads them back in page order, gives each link the text
// before and after it, and hands it to the owner (and, when the owner wants
// links followed and the link is in scope, to the follow target's fetch).
// harvest_body does both for one page body.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/t_string.h"
#include "crawl/crawl_owner.h"
#include "crawl/crawl_page.h"
#include "crawl/page_limit.h"

namespace html {
class HtmlTokenizer;
}

namespace crawl {

// Text gathered before a link stops growing once it holds this much.
inline constexpr std::size_t kMaxPrecedingText = 10000;
inline constexpr const char* kNoTitle = "No Title";
inline constexpr int32_t kHarvestStreamStep = 10000;
// The look-ahead for an anchor's name ends at the anchor's closing, at the
// next anchor (anchors do not nest), or after this many tokens, so that a
// page of unclosed anchors costs linear time.
inline constexpr int kAnchorLookAhead = 4096;

// Where the page links an owner wants followed go: the crawl session. The
// harvest needs none; without one no link is fetched.
class FollowTarget {
  public:
    FollowTarget() = default;
    FollowTarget(const FollowTarget&) = delete;
    FollowTarget& operator=(const FollowTarget&) = delete;
    virtual ~FollowTarget() = default;

    // Only links in scope are fetched.
    virtual bool In_Scope(const CrawlPage& link) const = 0;
    virtual bool Start_Fetch(const CrawlPage& page) = 0;
};

// Harvests the links of one page body and dispatches them to the owner with
// the bits of Page_Arrived, with their surroundings when the owner wants
// them. A body over page_limit() is not even tokenized. False when the body
// was too large to harvest. whole_length: the length the answer announced
// when only the start of a larger body was kept (-1: the body's own).
// The links a crawl has handed on so far, each with the least depth it was
// handed on at (with the dispatch bits and the fetch flags it went with). For an owner whose
// hooks do nothing with a link met again no nearer the start, as the
// spider's, such a link need not be written and dispatched again: most of a
// site's links name pages and files met on many pages.
struct SeenLinks {
    uint32_t bits = 0;  // the dispatch bits of the page being harvested
    std::unordered_map<std::string, int32_t> depths;
    // Records the link; false when it went on before at its depth or nearer.
    bool first_time(const CrawlPage& link);
};

// With seen, links it handed on before are left out (for an owner that
// wants no context; see SeenLinks).
bool harvest_body(const CrawlPage& page, std::string_view body, CrawlOwner* owner, uint32_t bits,
                  FollowTarget* follow = nullptr, int64_t whole_length = -1,
                  SeenLinks* seen = nullptr);

// The steps of harvest_body. The tokenizer is loaded with the page body (or left empty for a body
// over the limit); body_length is the body's length in bytes. False when
// the page was too large to harvest.
// With with_context false the links carry no surroundings (see
// CrawlOwner::Wants_Link_Context). Links of schemes that are not fetched go
// to skipped_to's Link_Skipped, when given, and nowhere else.
// Links seen has handed on before are left out.
bool Process_Page(const CrawlPage& page, core::ByteBuffer& stream, html::HtmlTokenizer& tokenizer,
                  int64_t body_length, bool with_context = true, CrawlOwner* skipped_to = nullptr,
                  SeenLinks* seen = nullptr);
// The same for links without context, into a list: no stream to write and
// read back.
bool Process_Page(const CrawlPage& page, std::vector<CrawlPage>& links,
                  html::HtmlTokenizer& tokenizer, int64_t body_length,
                  CrawlOwner* skipped_to = nullptr, SeenLinks* seen = nullptr);

// bits are the dispatch bits of Page_Arrived. Links to be followed go to
// follow's Start_Fetch. The last link of a page is dispatched too, with an
// empty after text, once the owner's Group_Continues has seen it with its
// own texts and kept it.
bool Dispatch_Links(CrawlOwner* owner, core::ByteBuffer& stream, uint32_t bits,
                    FollowTarget* follow = nullptr);
// The same for a list of links without context (the list is spent).
bool Dispatch_Links(CrawlOwner* owner, std::vector<CrawlPage>& links, uint32_t bits,
                    FollowTarget* follow = nullptr);

}  // namespace crawl
