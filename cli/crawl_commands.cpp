// links: what harvesting makes of one page, for rule authors.
// files: the found-files store.
#include <ctime>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/fetch_one.h"
#include "app/found_file_rows.h"
#include "app/page_links.h"
#include "cli/commands.h"
#include "cli/console_front_end.h"
#include "cli/json.h"

namespace cli {

namespace {

// Flags are printed in lowercase hex with no 0x. Skipped links are printed as well, marked by a
// trailing field or "skipped":true.
void print_link(Invocation& call, const app::PageLink& link) {
    char flags[16];
    std::snprintf(flags, sizeof flags, "%x", link.link_flags);
    if (call.json) {
        call.out << "{\"tag\":" << link.tag << ",\"flags\":\"" << flags
                 << "\",\"name\":" << json_string(link.name) << ",\"url\":" << json_string(link.url)
                 << (link.skipped ? ",\"skipped\":true}\n" : "}\n");
    } else {
        call.out << link.tag << '\t' << flags << '\t' << one_line(link.name) << '\t' << link.url
                 << (link.skipped ? "\tskipped\n" : "\n");
    }
}

// The page at url as the crawl fetches it; false after the message.
bool fetch_page(Invocation& call, const std::string& url, app::FetchResult& result) {
    // No options are given. The front end pumps the loop until the fetch stops running, and Ctrl+C
    // cancels it.
    app::OneFetch fetch;
    if (!fetch.start(url, {})) {
        call.err << "dravonel: cannot fetch '" << url << "'\n";
        return false;
    }
    call.front->run([] {}, [&fetch] { return fetch.running(); }, [&fetch] { fetch.cancel(); });
    result = fetch.result();
    // Any result that is not ok, a cancelled one included, reports its status and gives false.
    if (!result.ok()) {
        call.err << "dravonel: " << url << ": status " << result.status << '\n';
        return false;
    }
    return true;
}

}  // namespace

int run_links(Invocation& call) {
    std::string target;
    std::string base;
    // --base may come anywhere; the first other argument is the target, and any further one is a
    // usage error, as is --base with no URL after it.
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
    // A web address is fetched, and its base defaults to the fetched result's url. A file is read
    // in binary relative to where the user started, and its base defaults to kDefaultLinkBase.
    if (app::is_web_address(target)) {
        app::FetchResult fetched;
        if (!fetch_page(call, target, fetched)) return kExitFailed;
        body = fetched.body();
        if (base.empty()) base = fetched.url;
    } else {
        std::ifstream in(user_path(call, target), std::ios::binary);
        if (!in) {
            call.err << "dravonel: cannot read '" << target << "'\n";
            return kExitUsage;
        }
        std::ostringstream s;
        s << in.rdbuf();
        body = s.str();
        if (base.empty()) base = app::kDefaultLinkBase;
    }
    std::vector<app::PageLink> links;
    // A page over harvest_limit bytes is refused; that counts as a failure, not as a usage error.
    if (!app::harvest_page_links(body, base, links)) {
        call.err << "dravonel: the page is larger than " << app::harvest_limit()
                 << " bytes and is not harvested\n";
        return kExitFailed;
    }
    for (const app::PageLink& link : links) print_link(call, link);
    return kExitOk;
}

int run_files(Invocation& call) {
    if (call.args.size() > 1) {
        call.err << "dravonel: usage: files [TEXT]\n";
        return kExitUsage;
    }
    // With no argument an empty text is passed as the filter.
    const std::string text = call.args.empty() ? std::string() : call.args[0];
    const bool open = app::for_each_found_file(text, [&call](const app::FoundFileRow& row) {
        char when[32] = {};
        std::tm tm{};
        // If localtime_r fails, when stays empty and the stored field prints blank.
        if (localtime_r(&row.stored, &tm) != nullptr)
            std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
        if (call.json) {
            call.out << "{\"name\":" << json_string(row.name) << ",\"url\":" << json_string(row.url)
                     << ",\"source\":" << json_string(row.source)
                     << ",\"stored\":" << json_string(when) << "}\n";
        } else {
            call.out << one_line(row.name) << '\t' << row.url << '\t' << row.source << '\t' << when
                     << '\n';
        }
    });
    // A false from for_each_found_file gives kExitFailed, even if rows were already printed.
    return open ? kExitOk : kExitFailed;
}

}  // namespace cli
