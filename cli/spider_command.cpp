// spider: a site crawl from one address, as the spider window's Start runs
// it; each found file is printed as it is found, page links on request.
#include <cstdlib>
#include <ostream>
#include <string>

#include "app/search_control.h"
#include "app/spider_owner.h"
#include "cli/commands.h"
#include "cli/job_runner.h"
#include "cli/json.h"
#include "net/link_url.h"
#include "project/project_file.h"
#include "project/settings_tables.h"
#include "rules/search_request.h"

namespace cli {

namespace {

constexpr const char* kLimitNames[] = {"start", "directory", "path", "domain", "none"};

struct SpiderOptions {
    std::string url;
    int32_t depth = -1;  // unset: the project's
    int32_t limit = -1;
    std::optional<std::string> crawl, extract, keywords, ignore;
    int32_t connections = 0;
    bool links = false;
};

bool parse_number(const std::string& text, int32_t low, int32_t high, int32_t& value) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != 0 || n < low || n > high) return false;
    value = static_cast<int32_t>(n);
    return true;
}

// Empty when the options are good, else the message.
std::string parse(const std::vector<std::string>& args, SpiderOptions& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takes_value = a == "--depth" || a == "--limit" || a == "--crawl" ||
                                 a == "--extract" || a == "--keywords" || a == "--ignore" ||
                                 a == "--connections";
        if (takes_value && i + 1 >= args.size()) return a + " needs a value";
        if (a == "--links") {
            o.links = true;
        } else if (a == "--depth") {
            if (!parse_number(args[++i], 0, 1000, o.depth)) return "--depth needs a number from 0";
        } else if (a == "--connections") {
            if (!parse_number(args[++i], 1, 20, o.connections)) {
                return "--connections needs a number from 1 to 20";
            }
        } else if (a == "--limit") {
            const std::string& v = args[++i];
            for (int32_t k = 0; k < 5; ++k) {
                if (v == kLimitNames[k]) o.limit = k;
            }
            if (o.limit < 0) return "--limit takes start, directory, path, domain or none";
        } else if (a == "--crawl") {
            o.crawl = args[++i];
        } else if (a == "--extract") {
            o.extract = args[++i];
        } else if (a == "--keywords") {
            o.keywords = args[++i];
        } else if (a == "--ignore") {
            o.ignore = (o.ignore ? *o.ignore + "\r\n" : std::string()) + args[++i];
        } else if (!a.empty() && a[0] == '-') {
            return "unknown spider option '" + a + "'";
        } else if (o.url.empty()) {
            o.url = a;
        } else {
            return "spider takes one URL";
        }
    }
    if (o.url.empty()) return "spider needs a URL";
    return {};
}

// The fields of the spider window into the project: an empty field leaves
// its text absent.
void take_fields(const SpiderOptions& o) {
    project::ProjectParameters& p = project::project_parameters();
    p.curl = std::string(net::url_complete(o.url).View());
    auto field = [](const std::optional<std::string>& v) {
        return v && !v->empty() ? v : std::nullopt;
    };
    p.crawl = field(o.crawl);
    p.extract = field(o.extract);
    if (o.keywords) {
        p.keywords = o.keywords->empty() ? std::nullopt
                                         : std::optional(rules::normalise_keywords(*o.keywords));
    }
    if (o.ignore) p.ignore = o.ignore;
    if (o.depth >= 0) p.depth = o.depth;
    if (o.limit >= 0) p.limit = o.limit;
}

void print_link(Invocation& call, const project::ProjectNode& n) {
    clear_progress(call);
    if (call.json) {
        call.out << "{\"link\":true,\"name\":" << json_string(n.name)
                 << ",\"url\":" << json_string(n.url) << "}\n";
    } else {
        call.out << "@\t" << one_line(n.name) << '\t' << n.url << '\n';
    }
    call.out.flush();
    show_progress(call);
}

}  // namespace

int run_spider(Invocation& call) {
    SpiderOptions options;
    if (std::string error = parse(call.args, options); !error.empty()) {
        call.err << "dravonel: " << error << '\n';
        return kExitUsage;
    }
    const std::string start(net::url_complete(options.url).View());
    if (start.compare(0, 7, "http://") != 0 && start.compare(0, 8, "https://") != 0) {
        call.err << "dravonel: spider needs an http:// or https:// address, not '" << options.url
                 << "'\n";
        return kExitUsage;
    }
    take_fields(options);
    project::Preferences& prefs = project::preferences();
    const int32_t saved_connections = prefs.packcount;
    if (options.connections > 0) prefs.packcount = options.connections;

    app::clear_spider_lists();
    app::SpiderDisplay& display = app::spider_display();
    display.file_added = [&](const project::SpiderEntry& e) { print_found_file(call, e.node); };
    if (options.links) {
        display.link_added = [&](const project::SpiderEntry& e, bool) { print_link(call, e.node); };
    }
    const bool interrupted = drive_job(call, [] { return app::start_job(app::kJobSpider); });
    prefs.packcount = saved_connections;
    if (interrupted) call.err << "dravonel: spider cancelled\n";
    const app::SearchCounters& counters = app::search_counters();
    if (!interrupted && counters.visited == 0) {
        call.err << "dravonel: the starting page " << start << " could not be fetched\n";
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace cli
