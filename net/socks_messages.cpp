/*
 * Builds the bytes a client sends to a SOCKS4 or SOCKS5 proxy. Two helpers write a port as two
 * bytes, high byte first, and a dotted IPv4 address as its four bytes in network order. Each
 * public builder joins fixed version and command bytes with these. An address that does not parse
 * goes out as four zero bytes, and cuts keep each text within the length its field can carry.
 */
#include "net/socks_messages.h"

#include <arpa/inet.h>
#include <unistd.h>

namespace net {

namespace {

// Port 8080 (0x1F90) becomes the bytes 1F 90.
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

}  // namespace

std::string local_user_id() {
    char name[256] = {};
    // One byte is held back so the name stays terminated even when it fills the buffer; a failing
    // call gives an empty user id.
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
    // Version 5, connect command, reserved zero, address type 1 (IPv4). Unlike SOCKS4, the address
    // comes before the port here.
    std::string out = {'\x05', '\x01', '\x00', '\x01'};
    if (!put_address(out, dotted_address)) out.append(4, '\0');
    put_port(out, port);
    return out;
}

}  // namespace net
