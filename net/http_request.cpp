#include "net/http_request.h"

#include <cstdio>

#include "html/form_encoding.h"

namespace net {

std::string header_block(const RequestSettings& s, const RequestAddress& address, long body_length,
                         bool gzip) {
    std::string h = s.keep_alive ? "HTTP/1.1\r\n" : "HTTP/1.0\r\n";
    // Without keep_alive, one request per connection, to a proxy as to a
    // server: a proxy asked to keep the connection alive holds it open
    // after a complete answer.
    h += s.keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    if (!s.user_agent.empty()) h += "User-Agent: " + s.user_agent + "\r\n";
    // The Host line names the host alone: no user name, and no port on the
    // HTTP/1.0 wire; HTTP/1.1 names a port other than 80, as it requires.
    if (address.has_authority) {
        h += "Host: " + std::string(address.host());
        if (s.keep_alive && address.port != 80) h += ':' + std::to_string(address.port);
        h += "\r\n";
    }
    h += "Accept: */*\r\n";
    h += "Accept-Charset: iso-8859-1,*,utf-8\r\n";
    if (gzip && s.keep_alive) h += "Accept-Encoding: gzip\r\n";
    // The proxy's password is the proxy's: never for a server, whether
    // reached directly or through a SOCKS tunnel.
    if (is_http_proxied(s) && !s.proxy_credential.empty())
        h += "Proxy-Authorization: Basic " + s.proxy_credential + "\r\n";
    if (body_length >= 0) h += "Content-Length: " + std::to_string(body_length) + "\r\n";
    h += "\r\n";
    return h;
}

std::string request_target_text(std::string_view target) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(target.size());
    for (std::size_t i = 0; i < target.size(); ++i) {
        const auto byte = static_cast<unsigned char>(target[i]);
        const bool escape_already = target[i] == '%' && i + 2 < target.size() &&
                                    html::hex_digit_value(target[i + 1]) >= 0 &&
                                    html::hex_digit_value(target[i + 2]) >= 0;
        const bool may_stand = byte > 0x20 && byte < 0x7F && target[i] != '"' && target[i] != '<' &&
                               target[i] != '>' && target[i] != '\\' && target[i] != '^' &&
                               target[i] != '`' && target[i] != '{' && target[i] != '|' &&
                               target[i] != '}' && (target[i] != '%' || escape_already);
        if (may_stand) {
            out += target[i];
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string compose_request(const RequestSettings& s, const RequestAddress& address, bool head,
                            std::string* header, bool first_byte, bool gzip) {
    std::string block = header_block(
        s, address, address.post ? static_cast<long>(address.body().size()) : -1, gzip);
    if (first_byte && !head && !address.post && block.ends_with("\r\n\r\n")) {
        block.insert(block.size() - 2, "Range: bytes=0-0\r\n");
    }
    if (header != nullptr) *header = block;
    const char* method = address.post ? "POST " : head ? "HEAD " : "GET ";
    std::string request = method;
    // Blanks, control characters and the bytes a request line may not carry
    // go percent-encoded; an escape already there stays as it is.
    if (is_http_proxied(s)) {
        request += request_target_text(absolute_target(address));
    } else {
        request += request_target_text(address.target());
    }
    request += ' ';
    request += block;
    request += address.body();
    return request;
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

}  // namespace net
