/*
 * Copies and moves pages, orders them by address text, and fixes the byte layout of serialised
 * pages and context records. Copy, move and both assignments take every field but in_set. The
 * connection is whatever net::http_is_live gives for the other page's. Creation times come from
 * one shared clock reading that read_page_clock refreshes. append_record writes records as type,
 * length and payload. for_each_record walks them within the buffer's size, and record_text and
 * record_page decode their payloads. Session pages come from a pool through make_pool_page and go
 * back through PageDisposer.
 */
#include "crawl/crawl_page.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <utility>

#include "core/block_pool.h"
#include "net/http_client.h"

namespace crawl {

namespace {

// The processor clock is a system call here, and a page's harvest makes a
// page for every link: the reading is taken once per completed transfer.
// Pages are made on the harvest worker's thread too.
std::atomic<uint32_t> clock_reading{0};

uint32_t clock_now() {
    // Relaxed order is enough: only this one value is shared, and a page may carry a reading that
    // is one transfer old.
    return clock_reading.load(std::memory_order_relaxed);
}

core::PoolOf<CrawlPage>& page_pool() {
    // Built on first use, with initialisation guarded by the language, and kept until the program
    // ends.
    static core::PoolOf<CrawlPage> pool(core::kCrawlPagePoolFirst, core::kCrawlPagePoolGrowth);
    return pool;
}

}  // namespace

void read_page_clock() {
    clock_reading.store(static_cast<uint32_t>(std::clock()), std::memory_order_relaxed);
}

// Until read_page_clock is first called, the reading is 0.
CrawlPage::CrawlPage() : created(clock_now()) {}

// in_set is not copied, so a copy starts at its default 0.
CrawlPage::CrawlPage(const CrawlPage& other)
    : name(other.name),
      url(other.url),
      request(other.request),
      source(other.source),
      depth(other.depth),
      tag(other.tag),
      redirects(other.redirects),
      link_flags(other.link_flags),
      link_context(other.link_context),
      connection(net::http_is_live(other.connection)),
      created(other.created) {}

CrawlPage::CrawlPage(CrawlPage&& other) noexcept
    : name(std::move(other.name)),
      url(std::move(other.url)),
      request(std::move(other.request)),
      source(std::move(other.source)),
      depth(other.depth),
      tag(other.tag),
      redirects(other.redirects),
      link_flags(other.link_flags),
      link_context(std::move(other.link_context)),
      connection(net::http_is_live(other.connection)),
      created(other.created) {}

CrawlPage& CrawlPage::operator=(CrawlPage&& other) noexcept {
    // Without the guard, moving each field into itself would leave the page's texts in moved-from
    // states.
    if (this == &other) return *this;
    name = std::move(other.name);
    url = std::move(other.url);
    request = std::move(other.request);
    source = std::move(other.source);
    depth = other.depth;
    tag = other.tag;
    redirects = other.redirects;
    link_flags = other.link_flags;
    link_context = std::move(other.link_context);
    connection = net::http_is_live(other.connection);
    created = other.created;
    return *this;
}

// in_set is not assigned: the target keeps its own set membership.
CrawlPage& CrawlPage::operator=(const CrawlPage& other) {
    if (this == &other) return *this;
    name = other.name;
    url = other.url;
    request = other.request;
    source = other.source;
    depth = other.depth;
    tag = other.tag;
    redirects = other.redirects;
    link_flags = other.link_flags;
    link_context = other.link_context;
    connection = net::http_is_live(other.connection);
    created = other.created;
    return *this;
}

CrawlPage::~CrawlPage() = default;

int CrawlPage::Compare(const CrawlPage& other) const {
    std::string a = Address_Text();
    std::string b = other.Address_Text();
    // Whichever side is empty gives -1, so such a page never compares equal, not even to itself.
    if (a.empty() || b.empty()) return -1;
    int r = std::strcmp(a.c_str(), b.c_str());
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::string CrawlPage::Address_Text() const {
    return std::string(url.raw_text(true).View());
}

std::string CrawlPage::Request_Text() const {
    // request is parsed back and its raw text with query compared to url's; once url has changed
    // they differ and url's own text is sent.
    if (!request.empty() && net::LinkUrl(request).raw_text(true) == url.raw_text(true)) {
        return request;
    }
    return std::string(url.text().View());
}

void write_page(core::ByteBuffer& stream, const CrawlPage& page) {
    // A marker opens the form and another sits before redirects; read_page reads both and tests
    // neither.
    stream.Write_Int(static_cast<int32_t>(kPageMarker));
    stream.Append(page.name.View());
    page.url.write(stream);
    page.source.write(stream);
    page.link_context.Write_Block(stream);
    stream.Write_Int(page.depth);
    stream.Write_Int(page.tag);
    stream.Write_Int(static_cast<int32_t>(kPageMarker));
    stream.Write_Int(page.redirects);
    stream.Write_Int(static_cast<int32_t>(page.link_flags));
}

void read_page(core::ByteBuffer& stream, CrawlPage& page) {
    stream.Read_Int();
    page.name.Assign(stream.Read_Text());
    page.url.read(stream);
    page.source.read(stream);
    page.link_context.Read_Block(stream);
    // The write position is moved to the end so that records appended later follow those just read
    // instead of overwriting them.
    page.link_context.Set_Write_Pos(page.link_context.Size());
    page.depth = stream.Read_Int();
    page.tag = stream.Read_Int();
    stream.Read_Int();
    page.redirects = stream.Read_Int();
    page.link_flags = static_cast<uint32_t>(stream.Read_Int());
    // request and in_set are not in the serialised form and keep whatever the page held.
    page.connection = nullptr;
    page.created = clock_now();
}

void append_record(core::ByteBuffer& buffer, int32_t type,
                   const std::function<void(core::ByteBuffer&)>& payload) {
    buffer.Write_Int(type);
    const int32_t length_at = buffer.Write_Pos();
    // Placeholder length, patched below. Example: type at offset 0, length at 4, payload "abc"
    // plus terminator ends at 12, so the length is 12 - 4 - 4 = 4.
    buffer.Write_Int(0);
    payload(buffer);
    const int32_t end = buffer.Write_Pos();
    buffer.Set_Write_Pos(length_at);
    buffer.Write_Int(end - length_at - 4);
    // Back at the end, so the next record follows this payload.
    buffer.Set_Write_Pos(end);
}

void append_text_record(core::ByteBuffer& buffer, int32_t type, std::string_view text) {
    append_record(buffer, type, [text](core::ByteBuffer& b) { b.Append(text); });
}

void append_page_record(core::ByteBuffer& buffer, int32_t type, const CrawlPage& page) {
    append_record(buffer, type, [&page](core::ByteBuffer& b) { write_page(b, page); });
}

void for_each_record(const core::ByteBuffer& buffer,
                     const std::function<bool(const ContextRecord&)>& visit) {
    const char* data = buffer.Data();
    const int32_t size = buffer.Size();
    if (data == nullptr) return;
    int32_t at = 0;
    // A record needs 8 header bytes; a shorter tail is ignored.
    while (size - at >= 8) {
        ContextRecord r;
        // memcpy, because records sit at any byte offset; the integers are in the host's byte
        // order.
        std::memcpy(&r.type, data + at, 4);
        std::memcpy(&r.length, data + at + 4, 4);
        // The length is checked against what is left after the header before the payload is used,
        // so a bad record ends the walk instead of being skipped.
        if (r.length < 0 || r.length > size - at - 8) return;
        r.payload = data + at + 8;
        r.offset = at;
        if (!visit(r)) return;
        // A record at 0 with length 4 puts the next one at 12.
        at += 8 + r.length;
    }
}

std::string record_text(const ContextRecord& record) {
    const auto n = static_cast<std::size_t>(record.length);
    // A payload without a terminator is taken whole; "ab\0x" with length 4 gives "ab".
    const void* end = std::memchr(record.payload, 0, n);
    return {record.payload, end != nullptr ? static_cast<std::size_t>(
                                                 static_cast<const char*>(end) - record.payload)
                                           : n};
}

void record_page(const ContextRecord& record, CrawlPage& page) {
    core::ByteBuffer stream(0, 0);
    // The payload is copied into a scratch buffer because read_page reads through a ByteBuffer's
    // read position.
    stream.Write_Bytes(record.payload, record.length);
    stream.Set_Read_Pos(0);
    read_page(stream, page);
}

void PageDisposer::operator()(CrawlPage* page) const noexcept {
    page_pool().Dispose(page);
}

PoolPage make_pool_page(const CrawlPage& from) {
    // A copy of from is placed in a pool block; releasing the PoolPage hands it back through
    // PageDisposer.
    return PoolPage(page_pool().Make(from));
}

int pool_pages_in_use() {
    return page_pool().Pool().Blocks_In_Use();
}

std::size_t pool_bytes_reserved() {
    return page_pool().Pool().Bytes_Reserved();
}

}  // namespace crawl
