// links: what harvesting makes of one page, for rule authors.
// files: the found-files store.
#include <ctime>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "cli/commands.h"
#include "cli/json.h"
#include "core/text.h"
#include "crawl/found_files.h"
#include "crawl/page_harvest.h"
#include "html/html_tokenizer.h"
#include "net/http_client.h"
#include "platform/message_loop.h"

namespace cli {

namespace {

constexpr const char* kDefaultBase = "http://localhost/";

// Prints every link it is told about and follows none.
class PrintingOwner : public crawl::CrawlOwner {
  public:
    explicit PrintingOwner(Invocation& call) : call_(call) {}
    uint32_t Page_Arrived(crawl::CrawlPage /*page*/) override { return 0xFFFFFFFF; }
    void Page_Failed(crawl::CrawlPage /*page*/) override {}
    void Link_Found(crawl::CrawlPage page) override {
        const std::string url = page.Address_Text();
        char flags[16];
        std::snprintf(flags, sizeof flags, "%x", page.link_flags);
        if (call_.json) {
            call_.out << "{\"tag\":" << page.tag << ",\"flags\":\"" << flags
                      << "\",\"name\":" << json_string(page.name.View())
                      << ",\"url\":" << json_string(url) << "}\n";
        } else {
            call_.out << page.tag << '\t' << flags << '\t' << one_line(page.name.View()) << '\t'
                      << url << '\n';
        }
    }
    bool Group_Continues(crawl::CrawlPage /*page*/) override { return false; }
    bool Follow_Link(crawl::CrawlPage /*page*/) override { return false; }
    void Crawl_Finished() override {}

  private:
    Invocation& call_;
};

struct FetchResult {
    bool done = false;
    bool ok = false;
    std::string url;
    std::string body;
    uint16_t status = 0;
};

int on_fetched(net::HttpConnection* c, void* user) {
    auto* r = static_cast<FetchResult*>(user);
    if ((c->flags & net::HF_MOVED) != 0 && c->redirect_count < net::kMaxRestarts) return 2;
    r->done = true;
    r->ok = (c->flags & net::HF_OK) != 0;
    r->status = c->status;
    r->url = c->url;
    r->body = std::string(c->body());
    return 0;
}

bool fetch_page(const std::string& url, FetchResult& result, std::ostream& err) {
    platform::MessageLoop& loop = platform::MessageLoop::instance();
    net::http_init(&loop, "Netscape", nullptr);
    if (net::http_fetch(url.c_str(), "links", 0, &result, on_fetched) == nullptr) {
        err << "dravonel: cannot fetch '" << url << "'\n";
        net::http_shutdown();
        return false;
    }
    while (!result.done) loop.pump(100);
    net::http_shutdown();
    if (!result.ok) {
        err << "dravonel: " << url << ": status " << result.status << '\n';
        return false;
    }
    return true;
}

bool is_url(const std::string& text) {
    return core::text_find_nocase(text.c_str(), "http://") == text.c_str() ||
           core::text_find_nocase(text.c_str(), "https://") == text.c_str();
}

}  // namespace

int run_links(Invocation& call) {
    std::string target;
    std::string base;
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        if (call.args[i] == "--base") {
            if (i + 1 >= call.args.size()) {
                call.err << "dravonel: --base needs a URL\n";
                return kExitUsage;
            }
            base = call.args[++i];
        } else if (target.empty()) {
            target = call.args[i];
        } else {
            call.err << "dravonel: usage: links FILE|URL [--base URL]\n";
            return kExitUsage;
        }
    }
    if (target.empty()) {
        call.err << "dravonel: usage: links FILE|URL [--base URL]\n";
        return kExitUsage;
    }
    std::string body;
    if (is_url(target)) {
        FetchResult fetched;
        if (!fetch_page(target, fetched, call.err)) return kExitFailed;
        body = fetched.body;
        if (base.empty()) base = fetched.url;
    } else {
        std::ifstream in(target, std::ios::binary);
        if (!in) {
            call.err << "dravonel: cannot read '" << target << "'\n";
            return kExitUsage;
        }
        std::ostringstream s;
        s << in.rdbuf();
        body = s.str();
        if (base.empty()) base = kDefaultBase;
    }
    crawl::CrawlPage page;
    page.url.set(base);
    page.name = "links";
    html::HtmlTokenizer tokenizer;
    if (body.size() <= static_cast<std::size_t>(crawl::kMaxPageBody)) tokenizer.set_text(body);
    core::ByteBuffer stream(crawl::kHarvestStreamStep, crawl::kHarvestStreamStep);
    if (!crawl::Process_Page(page, stream, tokenizer, static_cast<int64_t>(body.size()))) {
        call.err << "dravonel: the page is larger than " << crawl::kMaxPageBody
                 << " bytes and is not harvested\n";
        return kExitFailed;
    }
    PrintingOwner owner(call);
    crawl::Dispatch_Links(&owner, stream, 0xFFFFFFFF);
    return kExitOk;
}

int run_files(Invocation& call) {
    if (call.args.size() > 1) {
        call.err << "dravonel: usage: files [TEXT]\n";
        return kExitUsage;
    }
    core::FlatFile* store = crawl::Found_Files();
    if (store == nullptr) return kExitFailed;
    const bool filter = !call.args.empty() && !call.args[0].empty();
    for (core::FlatHandle h = store->First(); !h.Is_Null(); h = store->Next(h)) {
        if (filter && !crawl::Found_File_Matches(h, call.args[0])) continue;
        crawl::CrawlPage page;
        if (!crawl::Load_Found_File(h, page)) continue;
        const std::time_t stamp = store->Time_Stamp(h);
        char when[32] = {};
        std::tm tm{};
        if (localtime_r(&stamp, &tm) != nullptr)
            std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
        const std::string url = page.Address_Text();
        const std::string source(page.source.raw_text(true).View());
        if (call.json) {
            call.out << "{\"name\":" << json_string(store->Key(h))
                     << ",\"url\":" << json_string(url) << ",\"source\":" << json_string(source)
                     << ",\"stored\":" << json_string(when) << "}\n";
        } else {
            call.out << one_line(store->Key(h)) << '\t' << url << '\t' << source << '\t' << when
                     << '\n';
        }
    }
    return kExitOk;
}

}  // namespace cli
