// spider: a site crawl from one address, as the spider window's Start runs
// it; each found file is printed as it is found, page links on request.
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

#include "app/job_control.h"
#include "app/spider_fields.h"
#include "app/spider_owner.h"
#include "app/status.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/console_front_end.h"
#include "cli/json.h"
#include "project/project_node.h"

namespace cli {

namespace {

// These defaults (0 connections, 0 per_host, wait -1) go unchanged into the job request when their
// options are not given.
struct SpiderOptions {
    app::SpiderFields fields;
    int32_t connections = 0;
    int32_t per_host = 0;
    int32_t wait_ms = -1;
    bool no_robots = false;
    bool links = false;
    std::string rejected;  // the file the skipped addresses go to
};

// The text must be a whole decimal number in [low, high]. For example, "12x" fails the *end check
// and "--wait 700000" is above 600000. An overflowing value from strtol also falls outside the
// range.
bool parse_number(const std::string& text, int32_t low, int32_t high, int32_t& value) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != 0 || n < low || n > high) return false;
    value = static_cast<int32_t>(n);
    return true;
}

// Empty when the options are good, else the message.
std::string parse(const std::vector<std::string>& args, SpiderOptions& o) {
    app::SpiderFields& f = o.fields;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The value check happens once, before dispatch, so every option that takes a value gets
        // the same "needs a value" message.
        const bool takes_value = a == "--depth" || a == "--limit" || a == "--crawl" ||
                                 a == "--extract" || a == "--keywords" || a == "--ignore" ||
                                 a == "--connections" || a == "--wait" || a == "--per-host" ||
                                 a == "--rejected";
        if (takes_value && i + 1 >= args.size()) return a + " needs a value";
        if (a == "--links") {
            o.links = true;
        } else if (a == "--no-robots") {
            o.no_robots = true;
        } else if (a == "--wait") {
            if (!parse_number(args[++i], 0, 600000, o.wait_ms)) {
                return "--wait needs milliseconds from 0 to 600000";
            }
        } else if (a == "--per-host") {
            if (!parse_number(args[++i], 1, 20, o.per_host)) {
                return "--per-host needs a number from 1 to 20";
            }
        } else if (a == "--rejected") {
            o.rejected = args[++i];
            if (o.rejected.empty()) return "--rejected needs a file name";
        } else if (a == "--depth") {
            if (!parse_number(args[++i], 0, 1000, f.depth)) return "--depth needs a number from 0";
        } else if (a == "--connections") {
            if (!parse_number(args[++i], 1, 20, o.connections)) {
                return "--connections needs a number from 1 to 20";
            }
        } else if (a == "--limit") {
            const std::string& v = args[++i];
            // Sets f.limit to the index of the name that matches among the five kScopeNames. The
            // check below treats a negative limit as no match.
            for (int32_t k = 0; k < 5; ++k) {
                if (v == app::kScopeNames[k]) f.limit = k;
            }
            if (f.limit < 0) return "--limit takes start, directory, path, domain or none";
        } else if (a == "--crawl") {
            f.crawl = args[++i];
        } else if (a == "--extract") {
            f.extract = args[++i];
        } else if (a == "--keywords") {
            f.keywords = args[++i];
        } else if (a == "--ignore") {
            // Repeated --ignore values are joined with CRLF, so `--ignore a --ignore b` gives
            // "a\r\nb".
            f.ignore = (f.ignore ? *f.ignore + "\r\n" : std::string()) + args[++i];
        } else if (!a.empty() && a[0] == '-') {
            return "unknown spider option '" + a + "'";
        } else if (f.url.empty()) {
            f.url = a;
        } else {
            return "spider takes one URL";
        }
    }
    if (f.url.empty()) return "spider needs a URL";
    return {};
}

// Page links are marked with '@' in text and with "link":true in JSON. The progress line is
// cleared around each one.
void print_link(Invocation& call, const project::ProjectNode& n) {
    call.front->clear_progress();
    if (call.json) {
        call.out << "{\"link\":true,\"name\":" << json_string(n.name)
                 << ",\"url\":" << json_string(n.url) << "}\n";
    } else {
        call.out << "@\t" << one_line(n.name) << '\t' << n.url << '\n';
    }
    call.out.flush();
    call.front->show_progress();
}

// Each skipped address goes to the rejected file whenever it is open. It also appears on stdout,
// but only with --json.
void print_skipped(Invocation& call, std::ofstream& rejected, const std::string& url,
                   const char* reason) {
    if (rejected.is_open()) rejected << reason << '\t' << url << '\n';
    if (!call.json) return;
    call.front->clear_progress();
    call.out << "{\"skipped\":" << json_string(reason) << ",\"url\":" << json_string(url) << "}\n";
    call.out.flush();
    call.front->show_progress();
}

}  // namespace

int run_spider(Invocation& call) {
    SpiderOptions options;
    if (std::string error = parse(call.args, options); !error.empty()) {
        call.err << "dravonel: " << error << '\n';
        return kExitUsage;
    }
    const std::string start = app::spider_start_address(options.fields.url);
    if (start.empty()) {
        call.err << "dravonel: spider needs an http:// or https:// address, not '"
                 << options.fields.url << "'\n";
        return kExitUsage;
    }
    std::ofstream rejected;
    if (!options.rejected.empty()) {
        // A path as the user wrote it, from where the command was given.
        rejected.open(user_path(call, options.rejected), std::ios::out | std::ios::trunc);
        if (!rejected.is_open()) {
            call.err << "dravonel: cannot write '" << options.rejected << "'\n";
            return kExitUsage;
        }
    }
    // The fields are applied and the spider lists cleared before the job starts, so the crawl uses
    // these fields with empty lists.
    app::apply_spider_fields(options.fields);
    app::clear_spider_lists();
    ConsoleFrontEnd& front = *call.front;
    front.on_spider_file = [&front](const project::ProjectNode& n) { front.print_found_file(n); };
    if (options.links) {
        front.on_spider_link = [&call](const project::ProjectNode& n) { print_link(call, n); };
    }
    // The skip hook is installed only when a file or JSON output will consume it.
    if (rejected.is_open() || call.json) {
        front.on_page_skipped = [&call, &rejected](const std::string& url, const char* reason) {
            print_skipped(call, rejected, url, reason);
        };
    }
    app::JobRequest request = app::job_request(app::JobKind::kSpider);
    request.connections = options.connections;
    request.per_host = options.per_host;
    request.host_delay_ms = options.wait_ms;
    // robots is set to 0 only with --no-robots. Otherwise it keeps the value from
    // app::job_request.
    if (options.no_robots) request.robots = 0;
    const bool interrupted = front.run_job([&request] { return app::start_job(request); });
    // The hooks capture call and the local stream rejected, so they are cleared before either goes
    // away.
    front.on_spider_file = nullptr;
    front.on_spider_link = nullptr;
    front.on_page_skipped = nullptr;
    if (interrupted) call.err << "dravonel: spider cancelled\n";
    // A crawl that was not interrupted but visited no page is a failure. A non-zero robots skip
    // count adds the robots.txt explanation.
    if (!interrupted && app::search_counters().visited == 0) {
        const bool refused =
            app::search_counters().skipped[app::skipped_index(app::SkipReason::kRobots)] > 0;
        call.err << "dravonel: the starting page " << start << " could not be fetched"
                 << (refused ? " (its host's robots.txt forbids it, or could not be read)\n"
                             : "\n");
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace cli
