/*
 * Builds and edits the client's settings: the defaults, the proxy, and a copy for direct requests
 * that skip it.
 */
#include "net/client_settings.h"

#include "net/proxy_url.h"

namespace net {

ClientSettings fresh_settings(const char* user_agent) {
    ClientSettings s;
    s.request.user_agent = user_agent != nullptr ? user_agent : "";
    s.request.keep_alive = true;
    return s;
}

void set_proxy(ClientSettings& settings, int32_t type, const char* host, int32_t port,
               const char* user, const char* password) {
    RequestSettings& s = settings.request;
    s.proxy_type = type;
    if (type == PROXY_NONE) {
        s.proxy_host.clear();
        s.proxy_user.clear();
        s.proxy_password.clear();
        s.proxy_port = 80;
        return;
    }
    s.proxy_host = host != nullptr ? host : "";
    // A port of 0 falls back to 80, and null texts become empty.
    s.proxy_port = port != 0 ? port : 80;
    s.proxy_user = user != nullptr ? user : "";
    s.proxy_password = password != nullptr ? password : "";
}

bool reaches_directly(const ClientSettings& s, std::string_view host) {
    // An empty bypass list sends every host through the proxy.
    return !s.proxy_bypass.empty() && bypasses_proxy(s.proxy_bypass, std::string(host));
}

RequestSettings without_proxy(const RequestSettings& s) {
    // Only the type and host are cleared; the port and credentials stay in the copy.
    RequestSettings direct = s;
    direct.proxy_type = PROXY_NONE;
    direct.proxy_host.clear();
    return direct;
}

}  // namespace net
