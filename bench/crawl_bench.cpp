// Harvesting speed on generated pages, and the cost of a session queue of
// 100,000 links (time, and resident memory per pending page).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/log.h"
#include "crawl/crawl_session.h"
#include "crawl/page_harvest.h"

namespace {

class QuietOwner : public crawl::CrawlOwner {
  public:
    uint32_t Page_Arrived(const crawl::CrawlPage& /*page*/) override { return 0xFFFF; }
    // Touching each found link keeps the compiler from dropping the harvest's work.
    void Link_Found(const crawl::CrawlPage& page) override { benchmark::DoNotOptimize(page.tag); }
    // Nothing is sent: every page stays pending.
    int Max_Connections() override { return 0; }
};

// A result page of about the given number of links: table rows with an
// anchor, an image inside it, and some text.
std::string make_page(int links) {
    std::string page = "<html><head><title>Results</title></head><body><table>";
    // Each row carries one href and one img src, both numbered by the row, so the addresses on a
    // page are all distinct.
    for (int i = 0; i < links; ++i) {
        std::string n = std::to_string(i);
        page += "<tr><td>Result " + n + " of many, with a line of descriptive text</td><td>";
        page += "<a href=\"/music/artist" + n + "/song" + n + ".html\"><img src=\"/img/t" + n +
                ".jpg\" alt=\"Thumb " + n + "\"> Song number " + n + "</a>";
        page += "</td></tr>\n";
    }
    page += "</table></body></html>";
    return page;
}

struct InTempDir {
    InTempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "crawl-bench-XXXXXX").string();
        // mkdtemp fills in the trailing XXXXXX in place; only on success does the working
        // directory change, so the destructor has something to undo.
        if (::mkdtemp(pattern.data()) != nullptr) {
            dir = pattern;
            previous = std::filesystem::current_path();
            std::filesystem::current_path(dir);
        }
        // Logging goes off whether or not the directory was made.
        core::set_logging_off(true);
    }
    ~InTempDir() {
        if (dir.empty()) return;
        std::error_code ec;
        // The error_code overloads keep the destructor from throwing.
        std::filesystem::current_path(previous, ec);
        std::filesystem::remove_all(dir, ec);
    }
    InTempDir(const InTempDir&) = delete;
    InTempDir& operator=(const InTempDir&) = delete;
    std::string dir;
    std::filesystem::path previous;
};

void BM_HarvestPage(benchmark::State& state) {
    const std::string body = make_page(static_cast<int>(state.range(0)));
    crawl::CrawlPage page;
    page.url.set("http://bench.test/search/results.html");
    QuietOwner owner;
    for (auto _ : state) {
        // The same page and body on every iteration; the bytes reported are the body's size times
        // the iterations.
        crawl::harvest_body(page, body, &owner, crawl::kDispatchReport);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
    state.counters["page_bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_HarvestPage)->Arg(20)->Arg(200)->Arg(800)->Unit(benchmark::kMicrosecond);

long resident_bytes() {
    long pages = 0;
    long resident = 0;
    // statm gives the total and resident sizes in pages; resident times the page size is bytes,
    // and 0 comes back when the file can't be read.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * ::sysconf(_SC_PAGESIZE);
}

void BM_QueueLinks(benchmark::State& state) {
    InTempDir temp;
    const auto n = static_cast<int>(state.range(0));
    QuietOwner owner;
    crawl::CrawlClass& session = crawl::CrawlClass::instance();
    double per_page = 0;
    for (auto _ : state) {
        // Restarted on each pass with no start address and depth 2, so every pass queues into a
        // fresh crawl.
        session.Start_Crawl(&owner, "", crawl::kScopeNone, 2);
        // Taken after Start_Crawl, so only the queue's growth is measured.
        const long before = resident_bytes();
        crawl::CrawlPage link;
        link.name = "Song";
        link.source.set("http://bench.test/list.html");
        for (int i = 0; i < n; ++i) {
            // Scattered keys, as links of many pages arrive.
            const unsigned k = static_cast<unsigned>(i) * 2654435761u;
            link.url.set("http://bench.test/music/" + std::to_string(k) + "/song.html");
            session.Add_Link(link);
        }
        session.Run_Crawl();  // at the limit: nothing starts, nothing is walked
        // The first pass counts: later ones reuse the pool's blocks.
        per_page = std::max(
            per_page, static_cast<double>(resident_bytes() - before) / static_cast<double>(n));
        // Teardown is left out of the timing; Clear_Sets runs so the next pass starts from empty
        // sets.
        state.PauseTiming();
        session.Finish_Crawl();
        session.Clear_Sets();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["resident_bytes_per_pending_page"] = per_page;
}
// Three passes of 100,000 links each.
BENCHMARK(BM_QueueLinks)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
