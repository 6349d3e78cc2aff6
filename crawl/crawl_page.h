// CrawlPage: one page or link of a crawl. Pages are copied by value between
// the steps of a crawl (hooks get copies, never the session's own), so the
// type is an ordinary copyable value; the session's own pages come from a
// fixed-block pool. The serialised form and the context records are stored
// in "files.dat" and read by the rules, so their bytes are fixed.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/t_string.h"
#include "net/link_url.h"

namespace net {
struct HttpConnection;
}

namespace crawl {

// link_flags bits.
inline constexpr uint32_t kLinkInTableRow = 0x01;
inline constexpr uint32_t kLinkInListItem = 0x02;
inline constexpr uint32_t kLinkAddedByOwner = 0x04;
inline constexpr uint32_t kLinkProbeHead = 0x08;
inline constexpr uint32_t kLinkFetchStart = 0x10;

// Context record types.
inline constexpr int32_t kRecordAnchor = 1;  // serialised page: enclosing anchor / harvested link
inline constexpr int32_t kRecordPage = 2;    // serialised page the link was found on
inline constexpr int32_t kRecordBefore = 3;  // terminated text before the link
inline constexpr int32_t kRecordAfter = 4;   // terminated text after the link
inline constexpr int32_t kRecordProfile = 100;
inline constexpr int32_t kRecordImage = 101;  // width, height, byte count

inline constexpr uint32_t kPageMarker = 0xDEADD00D;
inline constexpr int32_t kContextGrowth = 512;

class CrawlPage {
  public:
    CrawlPage();
    // Every field but the set membership; the connection only while the
    // client still has it.
    CrawlPage(const CrawlPage& other);
    CrawlPage& operator=(const CrawlPage& other);
    // Takes the texts and the context as they are: a harvest passes each
    // link on without copying it.
    CrawlPage(CrawlPage&& other) noexcept;
    CrawlPage& operator=(CrawlPage&& other) noexcept;
    virtual ~CrawlPage();

    // Ordering of the sets: the address texts compared byte by byte; a page
    // without an address is never equal to another (-1).
    virtual int Compare(const CrawlPage& other) const;

    // LinkUrl::raw_text with the query: the key of the sets and of the
    // ignore store.
    std::string Address_Text() const;
    // The text handed to the client: request while it names this page's
    // address, else LinkUrl::text of url.
    std::string Request_Text() const;

    core::t_string name;
    net::LinkUrl url;
    // The text to send for url when its own text would not do: a profile's
    // request, whose search text may hold "&", "=" or ";" that the query as
    // url keeps it (decoded) would send as separators. Not serialised; a
    // page whose url changes no longer names it and is fetched by its url.
    std::string request;
    net::LinkUrl source;
    int32_t depth = 0;
    int32_t tag = 0;
    int32_t redirects = 0;
    uint32_t link_flags = 0;
    core::ByteBuffer link_context{0, kContextGrowth};
    net::HttpConnection* connection = nullptr;
    uint32_t created = 0;  // the processor clock as last read (read_page_clock)

    // Set membership, kept by the session.
    uint32_t in_set = 0;
};

// Serialised form: marker, name, url (two texts), source (two texts),
// context block, depth, tag, marker, redirects, link flags.
void write_page(core::ByteBuffer& stream, const CrawlPage& page);
// Reads what write_page wrote (the markers are not tested). The page has no
// connection afterwards and a fresh creation time.
void read_page(core::ByteBuffer& stream, CrawlPage& page);

// Context records: type, payload length, payload, appended at the buffer's
// write position. Appending writes a placeholder length and patches it once
// the payload is written.
void append_record(core::ByteBuffer& buffer, int32_t type,
                   const std::function<void(core::ByteBuffer&)>& payload);
void append_text_record(core::ByteBuffer& buffer, int32_t type, std::string_view text);
void append_page_record(core::ByteBuffer& buffer, int32_t type, const CrawlPage& page);

struct ContextRecord {
    int32_t type = 0;
    int32_t length = 0;
    const char* payload = nullptr;  // inside the buffer walked
    int32_t offset = 0;             // of the record's type field
};

// Calls visit for each record from the start, until it returns false. A
// record whose length runs past the buffer (or is negative) ends the walk:
// nothing here reads outside the buffer, whatever it holds.
void for_each_record(const core::ByteBuffer& buffer,
                     const std::function<bool(const ContextRecord&)>& visit);
// The text of a type 3 or 4 record (up to its terminator or its end).
std::string record_text(const ContextRecord& record);
// The page held by a type 1 or 2 record.
void record_page(const ContextRecord& record, CrawlPage& page);

// Reads the processor clock that pages made from now on carry as their
// creation time.
void read_page_clock();

// Pool pages -------------------------------------------------------------------
// The session's own pages come from this pool and go back to it.
struct PageDisposer {
    void operator()(CrawlPage* page) const noexcept;
};
using PoolPage = std::unique_ptr<CrawlPage, PageDisposer>;
PoolPage make_pool_page(const CrawlPage& from);
// Blocks handed out and bytes reserved by the pool, for the benchmarks.
int pool_pages_in_use();
std::size_t pool_bytes_reserved();

}  // namespace crawl
