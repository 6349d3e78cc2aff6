// Drives the HTTP client as a crawl does: a fixed number of transfers in
// flight, each completion starting the next, until COUNT pages arrived.
//
//   http_fetch_bench [--http10] URL COUNT [IN_FLIGHT]
//       fetches URL?1 .. URL?COUNT, IN_FLIGHT (default 20) at once, and
//       prints pages/s and the heap per open connection at the peak;
//       --http10: on the HTTP/1.0 wire, one connection per page.
//   http_fetch_bench --hold N
//       opens N connections to a listener that never answers and prints
//       the heap each of them takes while it waits for its answer.
#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/http_client.h"
#include "platform/message_loop.h"

namespace {

struct Run {
    std::string url;
    long count = 0;
    long started = 0;
    long finished = 0;
    long ok = 0;
    int64_t bytes = 0;
    int in_flight = 20;
    std::size_t peak_heap = 0;
    std::size_t largest_block = 0;
};

std::size_t heap_in_use() {
    return mallinfo2().uordblks;
}

void start_next(Run& run);

int on_page(net::HttpConnection* c, void* user_data) {
    auto* run = static_cast<Run*>(user_data);
    // Sampled while every transfer is still counted as open.
    if (run->finished == run->count / 2) run->peak_heap = heap_in_use();
    ++run->finished;
    if ((c->flags & net::HF_OK) != 0 && (c->flags & net::HF_FAILED) == 0) ++run->ok;
    run->bytes += c->received;
    run->largest_block = std::max(run->largest_block, c->response.size());
    start_next(*run);
    return 0;
}

void start_next(Run& run) {
    if (run.started >= run.count) return;
    ++run.started;
    std::string url = run.url + "?" + std::to_string(run.started);
    if (net::http_fetch(url.c_str(), "", 0, &run, on_page) == nullptr) {
        std::fprintf(stderr, "http_fetch_bench: cannot fetch %s\n", url.c_str());
        std::exit(2);
    }
}

int fetch_pages(const std::string& url, long count, int in_flight, bool http10) {
    platform::MessageLoop& loop = platform::MessageLoop::instance();
    net::http_init(&loop, "Netscape", nullptr);
    net::http_set_keepalive(!http10);
    Run run;
    run.url = url;
    run.count = count;
    run.in_flight = in_flight;
    const std::size_t idle_heap = heap_in_use();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < in_flight; ++i) start_next(run);
    while (run.finished < run.count) loop.pump(-1);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    net::http_shutdown();
    std::printf("pages %ld ok %ld bytes %lld seconds %.3f pages/s %.0f\n", run.finished, run.ok,
                static_cast<long long>(run.bytes), seconds, run.finished / seconds);
    std::printf(
        "heap per open connection midway: %zu bytes (record %zu, response block of a "
        "whole page %zu)\n",
        (run.peak_heap - idle_heap) / static_cast<std::size_t>(in_flight),
        sizeof(net::HttpConnection), run.largest_block);
    return run.ok == run.count ? 0 : 1;
}

int hold_connections(int n) {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener, n) != 0) {
        std::fprintf(stderr, "http_fetch_bench: no listener\n");
        return 2;
    }
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/page.html";

    platform::MessageLoop& loop = platform::MessageLoop::instance();
    net::http_init(&loop, "Netscape", nullptr);
    const std::size_t idle_heap = heap_in_use();
    for (int i = 0; i < n; ++i) {
        if (net::http_fetch(url.c_str(), "", 0, nullptr, nullptr) == nullptr) {
            std::fprintf(stderr, "http_fetch_bench: connection %d could not start\n", i);
            return 2;
        }
    }
    // Until every request is out and each connection waits for its answer.
    for (int i = 0; i < 50; ++i) loop.pump(10);
    std::size_t per = (heap_in_use() - idle_heap) / static_cast<std::size_t>(n);
    std::printf("connections %d heap per waiting connection %zu bytes (record %zu)\n", n, per,
                sizeof(net::HttpConnection));
    net::http_shutdown();
    ::close(listener);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--hold") return hold_connections(std::atoi(argv[2]));
    const bool http10 = argc > 1 && std::string(argv[1]) == "--http10";
    if (http10) {
        --argc;
        ++argv;
    }
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr,
                     "usage: http_fetch_bench [--http10] URL COUNT [IN_FLIGHT] | --hold N\n");
        return 2;
    }
    long count = std::atol(argv[2]);
    int in_flight = argc == 4 ? std::atoi(argv[3]) : 20;
    if (count < 1 || in_flight < 1) {
        std::fprintf(stderr, "http_fetch_bench: COUNT and IN_FLIGHT must be positive\n");
        return 2;
    }
    return fetch_pages(argv[1], count, in_flight, http10);
}
