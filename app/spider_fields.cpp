/*
 * Moves the spider window's fields into the project's parameters and back again.
 * apply_spider_fields writes a text field as absent when it is unset or empty, and writes a number
 * only when it is not negative. project_spider_fields hands every absent text back as an empty
 * one, so a round trip turns an empty text back into an absent parameter.
 */
#include "app/spider_fields.h"

#include "net/link_url.h"
#include "project/project_file.h"
#include "rules/search_request.h"

namespace app {

std::string spider_start_address(const std::string& url) {
    std::string start(net::url_complete(url).View());
    if (start.compare(0, 7, "http://") != 0 && start.compare(0, 8, "https://") != 0) return {};
    return start;
}

void apply_spider_fields(const SpiderFields& f) {
    project::ProjectParameters& p = project::project_parameters();
    p.curl = std::string(net::url_complete(f.url).View());
    // Both an unset and an empty text give nullopt here, so the CRAWL and EXTRACT parameters end
    // up absent in either case.
    auto field = [](const std::optional<std::string>& v) {
        return v && !v->empty() ? v : std::nullopt;
    };
    p.crawl = field(f.crawl);
    p.extract = field(f.extract);
    // KEYWORDS is touched only when the field is set. An empty text removes it, and any other text
    // is stored normalised.
    if (f.keywords) {
        p.keywords = f.keywords->empty() ? std::nullopt
                                         : std::optional(rules::normalise_keywords(*f.keywords));
    }
    if (f.ignore) p.ignore = f.ignore;
    // The value -1 marks an unset number. NEW is stored as 0 or 1 whatever non-negative value
    // arrives: 5 becomes 1.
    if (f.depth >= 0) p.depth = f.depth;
    if (f.limit >= 0) p.limit = f.limit;
    if (f.new_only >= 0) p.new_only = f.new_only != 0 ? 1 : 0;
}

SpiderFields project_spider_fields() {
    const project::ProjectParameters& p = project::project_parameters();
    SpiderFields f;
    f.url = p.curl.value_or(std::string());
    f.depth = p.depth;
    f.limit = p.limit;
    f.new_only = p.new_only;
    f.crawl = p.crawl.value_or(std::string());
    f.extract = p.extract.value_or(std::string());
    f.keywords = p.keywords.value_or(std::string());
    return f;
}

}  // namespace app
