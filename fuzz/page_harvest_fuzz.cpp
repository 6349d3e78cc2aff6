// Pages come from anywhere: harvest one from arbitrary bytes and dispatch
// every link, reading each link's context records back; an owner without
// context (its links go through a plain list, not the stream) must get the
// same links.
#include <cstdint>
#include <string>
#include <vector>

#include "core/log.h"
#include "crawl/crawl_owner.h"
#include "crawl/page_harvest.h"

namespace {

class Reader : public crawl::CrawlOwner {
  public:
    explicit Reader(bool context) : context_(context) {}
    uint32_t Page_Arrived(const crawl::CrawlPage& /*page*/) override { return 0xFFFFFFFF; }
    void Link_Found(const crawl::CrawlPage& page) override {
        // Every stored form a harvest makes must read back to the same address.
        core::ByteBuffer stream;
        crawl::write_page(stream, page);
        crawl::CrawlPage back;
        crawl::read_page(stream, back);
        if (back.Address_Text() != page.Address_Text()) __builtin_trap();
        found.push_back(page.Address_Text() + ' ' + std::string(page.name.View()));
    }
    bool Wants_Link_Context() override { return context_; }

    std::vector<std::string> found;

  private:
    bool context_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    core::set_logging_off(true);
    std::string body(reinterpret_cast<const char*>(data), size);
    crawl::CrawlPage page;
    page.url.set("http://fuzz.example/dir/page.html");
    page.name = "fuzz";
    Reader with_context(true);
    Reader without_context(false);
    crawl::harvest_body(page, body, &with_context, 0xFFFFFFFF);
    crawl::harvest_body(page, body, &without_context, 0xFFFFFFFF);
    if (with_context.found != without_context.found) __builtin_trap();
    return 0;
}
