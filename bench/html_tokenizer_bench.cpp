// Speed of the page walk that harvesting does, next to libxml2's HTML parser
// on the same pages: every token's text, and the HREF and SRC of every tag.
//
// Pages: every *.html under $DRAVONEL_BENCH_PAGES when it is set (for
// example the www/ folder written by the synthetic site generator), else a
// set of result pages written here.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "html/entities.h"
#include "html/html_tokenizer.h"
#include "html/tag_table.h"

namespace {

// A search result page: header and navigation, a table of recordings with
// links to media files, prose with entities, comments, a script and images.
std::string result_page(int n) {
    // The ids n*100+row make every link differ across pages: for n = 3 and row 7 the media link is
    // /media/track-307.mp3.
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>Results page " +
        std::to_string(n) +
        "</title>\n<script type=\"text/javascript\">var x = a < b && c > d;</script></head>\n"
        "<body>\n<!-- header -->\n<header><nav><a href=\"../index.html\">Home</a> | "
        "<a href=\"/search.cgi?q=a+b&amp;page=2\">Next</a></nav></header>\n";
    // Forty rows, each with one A link and one image source. With the two header links and the
    // footer link, a page holds 83 HREF or SRC attributes.
    for (int row = 0; row < 40; ++row) {
        std::string id = std::to_string(n * 100 + row);
        page += "<p>Track " + id +
                " &ndash; caf&eacute; concert &amp; more, recorded live in 1999 at the hall.</p>\n"
                "<table class=\"list\"><tr><td>" +
                id + "</td><td><a href=\"/media/track-" + id + ".mp3\" title='Play " + id +
                "'>Song " + id + "</a></td>\n<td><img src=\"/img/cover-" + id +
                ".jpg\" alt=\"Cover\" width=40 height=40></td><td>3:4" + std::to_string(row % 10) +
                "</td></tr></table>\n";
    }
    page +=
        "<!-- footer --><footer><a href=\"http://www.example.com/about.html\">About</a>"
        "</footer>\n</body></html>\n";
    return page;
}

std::vector<std::string> load_pages() {
    std::vector<std::string> pages;
    const char* dir = std::getenv("DRAVONEL_BENCH_PAGES");
    if (dir != nullptr) {
        std::error_code ec;
        // With the error_code, a missing or unreadable folder yields no pages, and the built-in
        // set below is used instead.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".html") continue;
            // Binary mode keeps each file's bytes unchanged.
            std::ifstream in(entry.path(), std::ios::binary);
            pages.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        }
    }
    if (pages.empty()) {
        // 200 built-in pages when the folder gave none.
        for (int n = 0; n < 200; ++n) pages.push_back(result_page(n));
    }
    return pages;
}

const std::vector<std::string>& pages() {
    // Loaded once, on first use, and shared by every benchmark; main calls it before the runs, so
    // loading is never timed.
    static const std::vector<std::string> loaded = load_pages();
    return loaded;
}

// Bytes in one full pass over all pages, used for the throughput figures.
int64_t total_bytes() {
    int64_t n = 0;
    for (const std::string& page : pages()) n += static_cast<int64_t>(page.size());
    return n;
}

void BM_HtmlTokenizer(benchmark::State& state) {
    html::HtmlTokenizer tok;
    core::t_string text;
    core::t_string value;
    int64_t links = 0;
    for (auto _ : state) {
        for (const std::string& page : pages()) {
            tok.set_text(page);
            while (!tok.at_end()) {
                tok.token_text(text);
                // Attributes are asked for on tag tokens only; text tokens have none.
                if (tok.tag_id() != html::kTagText) {
                    links += tok.attribute("HREF", value) ? 1 : 0;
                    links += tok.attribute("SRC", value) ? 1 : 0;
                }
                tok.next();
            }
        }
        // Keeps the compiler from dropping a walk whose only result is the count.
        benchmark::DoNotOptimize(links);
    }
    state.SetBytesProcessed(state.iterations() * total_bytes());
    // links adds up over all passes, so it is divided by the iterations to give one pass's count,
    // comparable with BM_Libxml2's.
    state.counters["links"] = static_cast<double>(links) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HtmlTokenizer)->Unit(benchmark::kMillisecond);

// RECOVER keeps parsing through broken markup, NOERROR and NOWARNING silence reports, NONET
// forbids network access, and COMPACT stores small text nodes more tightly.
constexpr int kXmlOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                            HTML_PARSE_NONET | HTML_PARSE_COMPACT;

// Walks the siblings and recurses into each one's children, so the whole subtree is visited; the
// recursion is as deep as the tree.
void collect(xmlNode* node, int64_t& links) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) {
            for (const char* name : {"href", "src"}) {
                // xmlGetProp returns a copy owned by the caller, freed right after counting.
                xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
                if (value != nullptr) {
                    ++links;
                    xmlFree(value);
                }
            }
        }
        collect(node->children, links);
    }
}

void BM_Libxml2(benchmark::State& state) {
    int64_t links = 0;
    for (auto _ : state) {
        for (const std::string& page : pages()) {
            htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr,
                                            nullptr, kXmlOptions);
            // A page libxml2 can't parse at all is skipped.
            if (doc == nullptr) continue;
            collect(xmlDocGetRootElement(doc), links);
            xmlFreeDoc(doc);
        }
        benchmark::DoNotOptimize(links);
    }
    state.SetBytesProcessed(state.iterations() * total_bytes());
    state.counters["links"] = static_cast<double>(links) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Libxml2)->Unit(benchmark::kMillisecond);

// The parser alone: the tree is built and freed, nothing read from it.
void BM_Libxml2ParseOnly(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& page : pages()) {
            htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr,
                                            nullptr, kXmlOptions);
            if (doc != nullptr) xmlFreeDoc(doc);
        }
    }
    state.SetBytesProcessed(state.iterations() * total_bytes());
}
BENCHMARK(BM_Libxml2ParseOnly)->Unit(benchmark::kMillisecond);

// The largest page harvesting takes, made of one character over and over.
void BM_HostilePageWalk(benchmark::State& state) {
    // range(0) is the character code, so the page is all '<' or all '>'.
    std::string page(150000, static_cast<char>(state.range(0)));
    html::HtmlTokenizer tok;
    core::t_string text;
    core::t_string value;
    for (auto _ : state) {
        tok.set_text(page);
        while (!tok.at_end()) {
            tok.token_text(text);
            tok.attribute("HREF", value);
            tok.next();
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_HostilePageWalk)->Arg('<')->Arg('>')->Unit(benchmark::kMillisecond);

void BM_HostileEntities(benchmark::State& state) {
    // 150000 ampersands closed by a single semicolon.
    std::string page(150000, '&');
    page += ';';
    for (auto _ : state) {
        // A fresh copy each pass, since entity_decode gets a writable buffer and every pass must
        // start from the same input.
        std::string text = page;
        html::entity_decode(text.data());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_HostileEntities)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // libxml2's global state is set up once before any parse and released at the end.
    xmlInitParser();
    benchmark::Initialize(&argc, argv);
    // Leftover arguments the library doesn't know end the program.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Calling pages() here loads them before timing starts; the count and byte total appear in the
    // report's context.
    benchmark::AddCustomContext("pages", std::to_string(pages().size()));
    benchmark::AddCustomContext("page_bytes", std::to_string(total_bytes()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    xmlCleanupParser();
    return 0;
}
