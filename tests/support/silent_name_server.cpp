#include "tests/support/silent_name_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_support {

SilentNameServer::SilentNameServer() {
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
}

SilentNameServer::~SilentNameServer() {
    stopping_ = true;
    thread_.join();
    ::close(socket_);
}

std::string SilentNameServer::address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void SilentNameServer::serve() {
    unsigned char packet[512];
    while (!stopping_) {
        pollfd p{socket_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n =
            ::recvfrom(socket_, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&from), &len);
        // Packets shorter than the 12-byte DNS header are dropped without being counted or
        // answered.
        if (n < 12) continue;
        ++queries_;
        // The query comes back as the answer: response bit, recursion
        // available, code 3 (no such name), no records.
        packet[2] = static_cast<unsigned char>(0x80 | (packet[2] & 0x79));
        packet[3] = 0x83;
        // Bytes 6 to 11 hold the answer, authority and additional counts. The question count and
        // the question stay, so the n-byte reply matches the query it answers.
        for (int i = 6; i < 12; ++i) packet[i] = 0;
        ::sendto(socket_, packet, static_cast<std::size_t>(n), 0,
                 reinterpret_cast<sockaddr*>(&from), len);
    }
}

}  // namespace test_support
