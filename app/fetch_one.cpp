/*
 * Runs one HTTP fetch on the shared client. start installs any per-fetch proxy or HTTP/1.0
 * override. The static completion callback copies the connection's answer into result_. The
 * destructor cancels a running fetch and puts back the preference proxy and keep-alive. The object
 * must stay alive while the client can still call it back.
 */
#include "app/fetch_one.h"

#include <optional>

#include "app/network.h"
#include "app/preference_values.h"
#include "net/code_names.h"
#include "net/http_client.h"
#include "net/proxy_url.h"

namespace app {

bool FetchResult::ok() const {
    return answered && (flags & net::HF_OK) != 0 && (flags & net::HF_FAILED) == 0;
}

std::string_view FetchResult::body() const {
    // Guards the substr, which would throw when the offset passes the stored length; such a result
    // reads as an empty body.
    if (body_offset > answer.size()) return {};
    return std::string_view(answer).substr(body_offset);
}

std::string proxy_option_error(const std::string& proxy) {
    std::string error;
    if (net::parse_proxy_url(proxy, error)) return {};
    // The parser may reject an address without saying why; a fixed text then keeps the result
    // non-empty, since empty means accepted.
    return error.empty() ? std::string("not a proxy address") : error;
}

OneFetch::~OneFetch() {
    if (running()) cancel();
    if (proxy_overridden_) apply_proxy_preferences();
    if (wire_overridden_) net::http_set_keepalive(keep_alive());
}

int OneFetch::on_complete(net::HttpConnection* c, void* self) {
    FetchResult& r = static_cast<OneFetch*>(self)->result_;
    r.answered = true;
    r.flags = c->flags;
    r.flag_names = net::flag_names(c->flags);
    r.status = c->status;
    r.url = c->url;
    // Each completed attempt overwrites the result, so after redirects only the last answer
    // remains. While the headers are incomplete the body offset is the end, which gives an empty
    // body.
    r.answer.assign(c->response.data(), static_cast<std::size_t>(c->stored));
    r.body_offset =
        c->headers_complete ? static_cast<std::size_t>(c->body_offset) : r.answer.size();
    // The client follows a redirect while it may.
    return (c->flags & net::HF_MOVED) != 0 ? 2 : 0;
}

bool OneFetch::start(const std::string& url, const FetchOptions& options) {
    if (!options.proxy.empty()) {
        std::string error;
        std::optional<net::ProxyAddress> proxy = net::parse_proxy_url(options.proxy, error);
        if (!proxy) return false;
        net::http_set_proxy(proxy->type, proxy->host.c_str(), proxy->port, proxy->user.c_str(),
                            proxy->password.c_str());
        proxy_overridden_ = true;
    }
    if (options.http10) {
        net::http_set_keepalive(false);
        wire_overridden_ = true;
    }
    // Cleared before the request, so a second start never shows the previous answer.
    result_ = {};
    connection_ = options.head ? net::http_head(url.c_str(), "", options.limit, this, on_complete)
                               : net::http_fetch(url.c_str(), "", options.limit, this, on_complete);
    return connection_ != nullptr;
}

bool OneFetch::running() const {
    return connection_ != nullptr && net::http_is_live(connection_) != nullptr;
}

void OneFetch::cancel() {
    // Cancels every connection on the client, not only this fetch's.
    net::http_cancel_all();
}

}  // namespace app
