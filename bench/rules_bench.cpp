// How fast the rules of a profile decide about harvested links: apply_stage
// over a profile of 40 rules, for each stage a link goes through.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "crawl/crawl_page.h"
#include "crawl/media_types.h"
#include "rules/engine_profile.h"
#include "rules/rule_evaluation.h"
#include "rules/search_rule.h"

namespace {

// 40 rules over the five link stages, with levels, AND chains and the text
// conditions that read the link's context.
const char* const kRules =
    "eStart:0:eTextPrecedes[Results],eStart:0:eLinkIfContains[/results/],"
    "eEnd:0:eTextPrecedes[Next page],eEnd:0:eTextAfter[Copyright],"
    "eIgnore:0:eLinkIfContains[/ads/],eIgnore:0:eLinkIfContains[doubleclick],"
    "eIgnore:0:eNameContains[Sponsored],eIgnore:0:eLinkIfContains[javascript:],"
    "eIgnore:0:eExternal[]+eIgnore:0:eNameEquals[Login],eIgnore:0:eLinkIfContains[/login],"
    "eExtract:0:eIsType[],eExtract:1:eNameContains[]+eExtract:1:eLinkIfContains[],"
    "eExtract:2:eFileNameToName[],eExtract:0:eLinkIfContains[.mp3]+eExtract:0:eNameContains[live],"
    "eExtract:1:eTrue[],eExtract:2:eTrue[],"
    "eFollow:0:eIsLink[],eFollow:1:eLinkIfContains[/album/],eFollow:1:eLinkIfContains[/artist/],"
    "eFollow:1:eLinkIfContains[page=]+eFollow:1:eIsTraverseDepth[1],eFollow:2:eTextPrecedes["
    "Results],"
    "eFollow:2:eTrue[],eFollow:3:eNameContains[]+eFollow:3:eLinkIfContains[http],"
    "eFollow:0:eLinkIfContains[/genre/],eFollow:0:eLinkIfContains[/tag/],eFollow:0:eTableDepth[],"
    "eFollow:0:eBulletList[],eIgnore:1:eFalse[],eIgnore:1:eNameContains[Privacy],"
    "eStart:1:eTrue[],eEnd:1:eFalse[],eExtract:3:eTrue[],eFollow:4:eTrue[],"
    "eExtract:4:eTrue[],eFollow:5:eTrue[]";

// Five sample links, each with a URL, a display name and a depth; 1 + i % 2 gives depths 1, 2, 1,
// 2, 1, so the rules with levels meet both values.
std::vector<crawl::CrawlPage> links() {
    std::vector<crawl::CrawlPage> out;
    const char* const urls[] = {
        "http://music.example/album/blue-harbour.html",
        "http://music.example/files/live/01-opening.mp3", "http://ads.example/ads/banner.html",
        "http://music.example/results/?page=2", "http://music.example/about.html"};
    const char* const names[] = {"Blue Harbour", "Opening (live)", "Sponsored", "Next page",
                                 "About"};
    for (int i = 0; i < 5; ++i) {
        crawl::CrawlPage page;
        page.url.set(urls[i]);
        page.name = names[i];
        page.depth = 1 + i % 2;
        crawl::append_text_record(page.link_context, crawl::kRecordBefore,
                                  "Search Results for blue harbour live recordings");
        crawl::append_text_record(page.link_context, crawl::kRecordAfter,
                                  "by The Tidewaters, 4 tracks, 12 MB");
        out.push_back(page);
    }
    return out;
}

// One iteration runs all five stages over all five links: 25 apply_stage calls and five decided
// links.
void BM_ApplyStage(benchmark::State& state) {
    core::set_logging_off(true);
    // All eight media type flags are set, so the media type list is the same on every run.
    crawl::set_media_types(crawl::media_type_list(
        std::nullopt, crawl::MediaTypeFlags{true, true, true, true, true, true, true, true}));
    // The table is emptied before the profile is created, so the rules counter at the end counts
    // this one profile alone.
    rules::release_rule_table();
    rules::create_profile_rules("Bench", kRules);
    const core::t_string profile("Bench");
    std::vector<crawl::CrawlPage> pages = links();
    const int32_t stages[] = {rules::eStart, rules::eIgnore, rules::eExtract, rules::eFollow,
                              rules::eEnd};
    int64_t decided = 0;
    for (auto _ : state) {
        for (const crawl::CrawlPage& p : pages) {
            for (int32_t stage : stages) {
                // A fresh copy for each stage, because apply_stage gets the link by non-const
                // reference; without it a later stage would see what an earlier one changed. The
                // copy's cost is part of the measured time.
                crawl::CrawlPage link = p;
                // Keeps the otherwise unused result, and so the call, from being optimized away.
                benchmark::DoNotOptimize(rules::apply_stage(link, profile, stage));
            }
            // Counts links, not stage calls: once per link, after all five of its stages.
            ++decided;
        }
    }
    // kIsRate divides the total by the elapsed time, giving links per second over all iterations.
    state.counters["links/s"] =
        benchmark::Counter(static_cast<double>(decided), benchmark::Counter::kIsRate);
    state.counters["rules"] = static_cast<double>(rules::rule_table().size());
}
BENCHMARK(BM_ApplyStage);

}  // namespace

BENCHMARK_MAIN();
