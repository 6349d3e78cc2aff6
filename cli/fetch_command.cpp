/*
 * Fetches one URL from the command line. Options are parsed into app::FetchOptions, an
 * app::OneFetch is started, and the console front end is run until the fetch stops running. The
 * raw answer bytes then go to stdout, and the flags, status and final url go to stderr as text or
 * JSON. The front end's show_client_texts is on only for the span of the fetch.
 */
#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include "app/fetch_one.h"
#include "cli/commands.h"
#include "cli/console_front_end.h"
#include "cli/json.h"

namespace cli {

namespace {

// Prints the reason together with the usage line and returns kExitUsage, so callers can write
// `return usage(...)`.
int usage(Invocation& call, const std::string& why) {
    call.err << "dravonel: " << why
             << " (usage: fetch [--head] [--http10] [--proxy URL] [--limit N] URL)\n";
    return kExitUsage;
}

}  // namespace

int run_fetch(Invocation& call) {
    app::FetchOptions options;
    std::string url;
    const std::vector<std::string>& a = call.args;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--head") {
            options.head = true;
        } else if (a[i] == "--http10") {
            options.http10 = true;
        } else if (a[i] == "--proxy" || a[i] == "--limit") {
            if (i + 1 >= a.size()) return usage(call, a[i] + " needs a value");
            // Moves i onto the value, so a[i - 1] is the option name checked below.
            const std::string& value = a[++i];
            if (a[i - 1] == "--proxy") {
                if (std::string error = app::proxy_option_error(value); !error.empty()) {
                    std::string why = "bad proxy '";
                    why.append(value).append("': ").append(error);
                    return usage(call, why);
                }
                options.proxy = value;
            } else {
                int32_t& limit = options.limit;
                // The parse writes straight into options.limit. The whole value must be digits:
                // "10k" stops at 'k' and fails the end check, "-5" parses but fails limit < 0, and
                // an overflowing number gives a non-zero ec.
                auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), limit);
                if (ec != std::errc() || end != value.data() + value.size() || limit < 0)
                    return usage(call, "--limit takes a byte count");
            }
        } else if (a[i].starts_with("--")) {
            return usage(call, "unknown fetch option '" + a[i] + "'");
        } else if (url.empty()) {
            url = a[i];
        } else {
            return usage(call, "one URL only");
        }
    }
    if (url.empty()) return usage(call, "no URL given");

    ConsoleFrontEnd& front = *call.front;
    front.show_client_texts = true;
    app::FetchResult outcome;
    {
        // The fetch lives only in this block. Its result is copied into outcome before the fetch
        // is destroyed.
        app::OneFetch fetch;
        // The flag is turned off on this path as well, so a failed start does not leave client
        // texts shown.
        if (!fetch.start(url, options)) {
            front.show_client_texts = false;
            return usage(call, "cannot fetch '" + url + "': not an http:// or https:// address");
        }
        // The front end gets a no-op start, the fetch's running check and its cancel action.
        front.run([] {}, [&fetch] { return fetch.running(); }, [&fetch] { fetch.cancel(); });
        outcome = fetch.result();
    }
    front.show_client_texts = false;

    // The answer is written with its explicit size, so bytes such as NUL inside it are written
    // too.
    call.out.write(outcome.answer.data(), static_cast<std::streamsize>(outcome.answer.size()));
    call.out.flush();
    if (call.json) {
        call.err << "{\"flags\":" << json_string(outcome.flag_names)
                 << ",\"status\":" << outcome.status << ",\"url\":" << json_string(outcome.url)
                 << "}\n";
    } else {
        call.err << "flags: " << outcome.flag_names << '\n'
                 << "status: " << outcome.status << '\n'
                 << "url: " << outcome.url << '\n';
    }
    // The exit code follows only outcome.ok(). A fetch that returned an answer can still exit as
    // failed.
    return outcome.ok() ? kExitOk : kExitFailed;
}

}  // namespace cli
