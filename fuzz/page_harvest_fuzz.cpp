// Pages come from anywhere: harvest one from arbitrary bytes and dispatch
// every link, reading each link's context records back.
#include <cstdint>
#include <string>

#include "core/log.h"
#include "crawl/crawl_owner.h"
#include "crawl/page_harvest.h"

namespace {

class Reader : public crawl::CrawlOwner {
  public:
    uint32_t Page_Arrived(const crawl::CrawlPage& /*page*/) override { return 0xFFFFFFFF; }
    void Link_Found(const crawl::CrawlPage& page) override {
        // Every stored form a harvest makes must read back to the same address.
        core::ByteBuffer stream;
        crawl::write_page(stream, page);
        crawl::CrawlPage back;
        crawl::read_page(stream, back);
        if (back.Address_Text() != page.Address_Text()) __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    core::set_logging_off(true);
    std::string body(reinterpret_cast<const char*>(data), size);
    crawl::CrawlPage page;
    page.url.set("http://fuzz.example/dir/page.html");
    page.name = "fuzz";
    Reader owner;
    crawl::harvest_body(page, body, &owner, 0xFFFFFFFF);
    return 0;
}
