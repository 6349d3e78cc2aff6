#include "net/http_request.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <cstdio>

namespace net {

namespace {

// The authority: the text after the first "//" up to the next "/".
std::string authority_of(const std::string& url) {
    std::size_t start = url.find("//");
    if (start == std::string::npos) return {};
    start += 2;
    std::size_t end = url.find('/', start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string without_userinfo(const std::string& authority) {
    std::size_t at = authority.find('@');
    return at == std::string::npos ? authority : authority.substr(at + 1);
}

void put_port(std::string& out, uint16_t port) {
    out += static_cast<char>(port >> 8);
    out += static_cast<char>(port & 0xFF);
}

bool put_address(std::string& out, const std::string& dotted) {
    in_addr a{};
    if (::inet_pton(AF_INET, dotted.c_str(), &a) != 1) return false;
    out.append(reinterpret_cast<const char*>(&a.s_addr), 4);  // network order: first number first
    return true;
}

std::string cut_before(const std::string& text, char c) {
    std::size_t at = text.find(c);
    return at == std::string::npos ? text : text.substr(0, at);
}

}  // namespace

std::string request_path(const std::string& url) {
    std::size_t scheme = url.find("//");
    std::size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 2);
    if (scheme == std::string::npos || slash == std::string::npos) return "/";
    std::string path = url.substr(slash);
    if (path.rfind("/POST", 0) != 0) path = cut_before(path, ':');
    return path;
}

std::string url_host(const std::string& url) {
    return cut_before(without_userinfo(authority_of(url)), ':');
}

uint16_t url_port(const std::string& url) {
    std::string authority = without_userinfo(authority_of(url));
    std::size_t colon = authority.find(':');
    if (colon == std::string::npos) return 80;
    long port = 0;
    std::size_t i = colon + 1;
    for (; i < authority.size() && authority[i] >= '0' && authority[i] <= '9' && port <= 65535;
         ++i) {
        port = port * 10 + (authority[i] - '0');
    }
    return port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 80;
}

bool is_post(const std::string& url) {
    return request_path(url).rfind("/POST", 0) == 0;
}

std::string header_block(const RequestSettings& s, const std::string& url, long body_length) {
    std::string h = "HTTP/1.0\r\n";
    h += std::string("Connection: ") + (is_http_proxied(s) ? "Keep-Alive" : "close") + "\r\n";
    if (!s.user_agent.empty()) h += "User-Agent: " + s.user_agent + "\r\n";
    // The Host line names the host alone: no port, and no user name either.
    if (url.find("//") != std::string::npos) h += "Host: " + url_host(url) + "\r\n";
    h += "Accept: */*\r\n";
    h += "Accept-Charset: iso-8859-1,*,utf-8\r\n";
    if (!s.proxy_credential.empty())
        h += "Proxy-Authorization: Basic " + s.proxy_credential + "\r\n";
    if (body_length >= 0) h += "Content-Length: " + std::to_string(body_length) + "\r\n";
    h += "\r\n";
    return h;
}

std::string compose_request(const RequestSettings& s, const std::string& url, bool head,
                            std::string* header) {
    std::string path = request_path(url);
    if (path.rfind("/POST", 0) != 0) {
        std::string target = cut_before(is_http_proxied(s) ? url : path, '#');
        std::string block = header_block(s, url, -1);
        if (header != nullptr) *header = block;
        return std::string(head ? "HEAD " : "GET ") + target + " " + block;
    }
    std::string request = path.substr(1);  // "POST target $HTTPbody"
    if (is_http_proxied(s)) {
        std::size_t pseudo = url.find("/POST");
        request.replace(0, 5, "POST " + url.substr(0, pseudo));
    }
    std::size_t marker = request.find("$HTTP");
    if (marker == std::string::npos) {
        // A pseudo-path without its marker carries no body.
        std::string block = header_block(s, url, 0);
        if (header != nullptr) *header = block;
        return request + " " + block;
    }
    std::string body = request.substr(marker + 5);
    std::string block = header_block(s, url, static_cast<long>(body.size()));
    if (header != nullptr) *header = block;
    return request.substr(0, marker) + block + body;
}

std::string base64(const std::string& bytes) {
    static const char* const kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = (static_cast<uint8_t>(bytes[i]) << 16) |
                     (static_cast<uint8_t>(bytes[i + 1]) << 8) | static_cast<uint8_t>(bytes[i + 2]);
        for (int k = 18; k >= 0; k -= 6) out += kAlphabet[(v >> k) & 0x3F];
    }
    if (i + 1 == bytes.size()) {
        uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
        out += kAlphabet[(v >> 18) & 0x3F];
        out += kAlphabet[(v >> 12) & 0x3F];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        uint32_t v =
            (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 0x3F];
        out += kAlphabet[(v >> 12) & 0x3F];
        out += kAlphabet[(v >> 6) & 0x3F];
        out += '=';
    }
    return out;
}

std::string proxy_credential_for(const std::string& user, const std::string& password) {
    char joined[100];
    std::snprintf(joined, sizeof joined, "%s:%s", user.c_str(), password.c_str());
    return base64(joined);
}

std::string local_user_id() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    std::string id(name);
    if (id.size() > 90) id.resize(90);
    return id;
}

std::string socks4_request(uint16_t port, const std::string& dotted_address,
                           const std::string& user_id) {
    std::string out = {'\x04', '\x01'};
    put_port(out, port);
    if (!put_address(out, dotted_address)) out.append(4, '\0');
    out += user_id.substr(0, 90);
    out += '\0';
    return out;
}

std::string socks5_greeting(bool with_user) {
    return {'\x05', '\x01', with_user ? '\x02' : '\x00'};
}

std::string socks5_authentication(const std::string& user, const std::string& password) {
    // Each field has a one-byte length: longer texts are cut at 255.
    std::string u = user.substr(0, 255);
    std::string p = password.substr(0, 255);
    std::string out = {'\x01'};
    out += static_cast<char>(u.size());
    out += u;
    out += static_cast<char>(p.size());
    out += p;
    return out;
}

std::string socks5_connect(uint16_t port, const std::string& dotted_address) {
    std::string out = {'\x05', '\x01', '\x00', '\x01'};
    if (!put_address(out, dotted_address)) out.append(4, '\0');
    put_port(out, port);
    return out;
}

}  // namespace net
