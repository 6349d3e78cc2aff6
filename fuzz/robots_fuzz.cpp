// A site's robots.txt is whatever the site serves. The input is a path, a
// newline, and the file.
#include <cstdint>
#include <string_view>

#include "crawl/host_gate.h"
#include "crawl/robots_rules.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\n');
    const std::string_view path = input.substr(0, cut);
    const std::string_view text = cut == std::string_view::npos ? "" : input.substr(cut + 1);
    for (const char* agent : {"Dravonel", "*", ""}) {
        const crawl::RobotsRules rules = crawl::parse_robots(text, agent);
        robots_allows(rules, path);
        check(robots_allows(rules, "/robots.txt"));
        check(rules.crawl_delay_ms >= -1 && rules.crawl_delay_ms <= 60000);
    }
    // As the spider reads an answer: the same rules, whatever its size.
    const crawl::RobotsRules answered = crawl::robots_from_answer(200, false, text, "Netscape");
    check(answered.verdict == crawl::RobotsVerdict::kRules);
    check(crawl::robots_allows(answered, "/robots.txt"));
    // Hosts and paths of any address text.
    check(crawl::address_path(path).size() <= path.size() + 1);
    check(crawl::host_key(path).size() <= path.size());
    return 0;
}
