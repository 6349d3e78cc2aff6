#include "net/proxy_url.h"

#include <strings.h>

#include <cctype>

#include "net/http_request.h"

namespace net {

namespace {

bool percent_decode(const std::string& in, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        if (i + 2 >= in.size() || std::isxdigit(static_cast<unsigned char>(in[i + 1])) == 0 ||
            std::isxdigit(static_cast<unsigned char>(in[i + 2])) == 0)
            return false;
        out += static_cast<char>(std::stoi(in.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return true;
}

}  // namespace

std::optional<ProxyAddress> parse_proxy_url(const std::string& text, std::string& error) {
    struct Scheme {
        const char* prefix;
        int32_t type;
        int32_t port;
    };
    static const Scheme kSchemes[] = {
        {"http://", PROXY_HTTP, kDefaultHttpProxyPort},
        {"socks4://", PROXY_SOCKS4, kDefaultSocksPort},
        {"socks5://", PROXY_SOCKS5, kDefaultSocksPort},
    };
    ProxyAddress p;
    std::string rest;
    for (const Scheme& s : kSchemes) {
        std::size_t n = std::char_traits<char>::length(s.prefix);
        if (text.size() >= n && strncasecmp(text.c_str(), s.prefix, n) == 0) {
            p.type = s.type;
            p.port = s.port;
            rest = text.substr(n);
        }
    }
    if (p.type == PROXY_NONE) {
        error = "a proxy address begins with http://, socks4:// or socks5://";
        return std::nullopt;
    }
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.find('/') != std::string::npos) {
        error = "a proxy address has no path";
        return std::nullopt;
    }
    std::size_t at = rest.rfind('@');
    if (at != std::string::npos) {
        std::string userinfo = rest.substr(0, at);
        rest.erase(0, at + 1);
        std::size_t colon = userinfo.find(':');
        std::string user = userinfo.substr(0, colon);
        std::string password = colon == std::string::npos ? "" : userinfo.substr(colon + 1);
        if (!percent_decode(user, p.user) || !percent_decode(password, p.password)) {
            error = "bad %-escape in the proxy's user name or password";
            return std::nullopt;
        }
    }
    std::size_t colon = rest.find(':');
    p.host = rest.substr(0, colon);
    if (p.host.empty()) {
        error = "the proxy address names no host";
        return std::nullopt;
    }
    if (colon != std::string::npos) {
        std::string digits = rest.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos || std::stoi(digits) < 1 ||
            std::stoi(digits) > 65535) {
            error = "the proxy port must be a number from 1 to 65535";
            return std::nullopt;
        }
        p.port = std::stoi(digits);
    }
    return p;
}

namespace {

int protocol_number(const std::string& name) {
    static const char* const kNames[] = {"ftp", "gopher", "http", "https"};
    for (int i = 0; i < 4; ++i) {
        if (strcasecmp(name.c_str(), kNames[i]) == 0) return i + 1;
    }
    return -1;
}

}  // namespace

std::optional<ListedProxy> proxy_from_list(const std::string& list, const std::string& protocol) {
    const int wanted = protocol_number(protocol);
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t end = list.find(';', at);
        if (end == std::string::npos) end = list.size();
        std::string entry = list.substr(at, end - at);
        at = end + 1;
        if (entry.empty()) continue;
        std::size_t colon = entry.find(':');
        std::size_t equals = entry.find('=');
        int number = 0;
        std::string host = entry.substr(0, colon);
        if (equals != std::string::npos && equals < colon) {
            number = protocol_number(entry.substr(0, equals));
            host = entry.substr(
                equals + 1, colon == std::string::npos ? std::string::npos : colon - equals - 1);
        }
        if (number == -1) return std::nullopt;
        if (number != 0 && number != wanted) continue;
        ListedProxy p;
        p.host = host;
        if (colon != std::string::npos) {
            for (std::size_t i = colon + 1;
                 i < entry.size() && entry[i] >= '0' && entry[i] <= '9' && p.port < 100000; ++i)
                p.port = p.port * 10 + (entry[i] - '0');
        }
        return p;
    }
    return std::nullopt;
}

bool bypasses_proxy(const std::string& bypass_list, const std::string& host) {
    if (host.empty()) return false;
    std::size_t at = 0;
    while (at < bypass_list.size()) {
        std::size_t end = bypass_list.find_first_of(", \t", at);
        if (end == std::string::npos) end = bypass_list.size();
        std::string name = bypass_list.substr(at, end - at);
        at = end + 1;
        if (name == "*") return true;
        std::size_t colon = name.find(':');
        if (colon != std::string::npos) name.resize(colon);
        while (!name.empty() && name[0] == '.') name.erase(0, 1);
        if (name.empty() || name.size() > host.size()) continue;
        const std::size_t start = host.size() - name.size();
        if (strcasecmp(host.c_str() + start, name.c_str()) != 0) continue;
        if (start == 0 || host[start - 1] == '.') return true;
    }
    return false;
}

}  // namespace net
