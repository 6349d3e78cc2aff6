#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include "app/network.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/json.h"
#include "net/code_names.h"
#include "net/http_client.h"
#include "net/proxy_url.h"
#include "platform/message_loop.h"

namespace cli {

namespace {

// What the last completed attempt left: redirects are followed, so only the
// final answer is printed.
struct FetchOutcome {
    bool done = false;
    uint16_t flags = 0;
    uint16_t status = 0;
    std::string url;
    std::string answer;
};

int on_fetched(net::HttpConnection* c, void* user_data) {
    auto* outcome = static_cast<FetchOutcome*>(user_data);
    outcome->done = true;
    outcome->flags = c->flags;
    outcome->status = c->status;
    outcome->url = c->url;
    outcome->answer.assign(c->response.data(), static_cast<std::size_t>(c->stored));
    return (c->flags & net::HF_MOVED) != 0 ? 2 : 0;
}

// The hook's texts as lines on stderr (progress and ticks are left out).
void report_event(Invocation& call, int code, long value, const char* text) {
    std::string shown;
    if (code == net::NE_SOCKET_ERROR) {
        shown = std::to_string(value);
    } else if (text != nullptr && (code == net::NE_ERROR_TEXT || code == net::NE_FATAL_TEXT ||
                                   code == net::NE_REQUEST_SENT)) {
        shown = text;
    } else {
        return;
    }
    if (call.json) {
        call.err << "{\"event\":" << json_string(net::event_name(code))
                 << ",\"text\":" << json_string(shown) << "}\n";
        return;
    }
    if (code != net::NE_REQUEST_SENT) {
        call.err << net::event_name(code) << ':' << (shown.starts_with(' ') ? "" : " ") << shown
                 << '\n';
        return;
    }
    call.err << net::event_name(code) << ":\n";
    std::size_t at = 0;
    while (at < shown.size()) {
        std::size_t end = shown.find('\n', at);
        if (end == std::string::npos) end = shown.size();
        std::string line = shown.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) call.err << "  " << line << '\n';
        at = end + 1;
    }
}

int usage(Invocation& call, const std::string& why) {
    call.err << "dravonel: " << why << " (usage: fetch [--head] [--proxy URL] [--limit N] URL)\n";
    return kExitUsage;
}

}  // namespace

int run_fetch(Invocation& call) {
    bool head = false;
    int32_t limit = 0;
    std::optional<net::ProxyAddress> proxy;
    std::string url;
    const std::vector<std::string>& a = call.args;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--head") {
            head = true;
        } else if (a[i] == "--proxy" || a[i] == "--limit") {
            if (i + 1 >= a.size()) return usage(call, a[i] + " needs a value");
            const std::string& value = a[++i];
            if (a[i - 1] == "--proxy") {
                std::string error;
                proxy = net::parse_proxy_url(value, error);
                if (!proxy) {
                    std::string why = "bad proxy '";
                    why.append(value).append("': ").append(error);
                    return usage(call, why);
                }
            } else {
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

    app::start_network([&call](int code, net::HttpConnection*, long value, const char* text) {
        report_event(call, code, value, text);
    });
    if (proxy) {
        net::http_set_proxy(proxy->type, proxy->host.c_str(), proxy->port, proxy->user.c_str(),
                            proxy->password.c_str());
    }
    FetchOutcome outcome;
    InterruptGuard interrupt;
    net::HttpConnection* c = head ? net::http_head(url.c_str(), "", limit, &outcome, on_fetched)
                                  : net::http_fetch(url.c_str(), "", limit, &outcome, on_fetched);
    if (c == nullptr) {
        app::stop_network();
        return usage(call, "cannot fetch '" + url + "': not an http:// or https:// address");
    }
    platform::MessageLoop& loop = platform::MessageLoop::instance();
    bool cancelled = false;
    while (net::http_is_live(c) != nullptr) {
        loop.pump(-1);
        if (InterruptGuard::raised() && !cancelled) {
            cancelled = true;
            net::http_cancel_all();
        }
    }
    app::stop_network();

    call.out.write(outcome.answer.data(), static_cast<std::streamsize>(outcome.answer.size()));
    call.out.flush();
    if (call.json) {
        call.err << "{\"flags\":" << json_string(net::flag_names(outcome.flags))
                 << ",\"status\":" << outcome.status << ",\"url\":" << json_string(outcome.url)
                 << "}\n";
    } else {
        call.err << "flags: " << net::flag_names(outcome.flags) << '\n'
                 << "status: " << outcome.status << '\n'
                 << "url: " << outcome.url << '\n';
    }
    const bool ok =
        outcome.done && (outcome.flags & net::HF_OK) != 0 && (outcome.flags & net::HF_FAILED) == 0;
    return ok ? kExitOk : kExitFailed;
}

}  // namespace cli
