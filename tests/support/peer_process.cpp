/*
 * Starts installed server programs as child processes for network tests and stops them again. Each
 * start_* helper writes a configuration for a candidate port into the test directory and hands
 * argv to launch(), which calls PeerProcess::start. on_a_free_port retries that with new ports
 * from free_port() when a start fails. start() forks and execs the program, then polls the port
 * until it accepts. stop(), also run by the destructor, terminates and reaps the child.
 */
#include "tests/support/peer_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <thread>

extern char** environ;

namespace test_support {

namespace {

bool accepts(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Truncates the file, and returns false when opening or writing failed.
bool write_text(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    return static_cast<bool>(f);
}

// Returns null with error set when start fails. Otherwise the returned pointer owns the child, and
// destroying it stops the child.
std::unique_ptr<PeerProcess> launch(const std::vector<std::string>& argv, uint16_t port,
                                    const std::string& log, std::string& error) {
    auto peer = std::make_unique<PeerProcess>();
    if (!peer->start(argv, port, log, error)) return nullptr;
    return peer;
}

// Another test may take a free port before the peer binds it: the peer then
// ends at once, and a new port is tried.
template <typename Start>
std::unique_ptr<PeerProcess> on_a_free_port(Start start) {
    // Three tries, each with a fresh port and its own freshly written configuration. The error of
    // the last try is the one left in error.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (std::unique_ptr<PeerProcess> peer = start(free_port())) return peer;
    }
    return nullptr;
}

}  // namespace

// The generator is seeded once per process from pid and time, so test processes running side by
// side draw different ports. A port counts as free when a bind to it succeeds; the socket is
// closed at once, so the port is only reserved in that moment. After 200 failed binds the result
// is 0.
uint16_t free_port() {
    // Below the range the kernel hands out for bind(0) and connect, so that
    // no fixture server or client socket of a test running beside this one
    // takes the port before the peer binds it.
    static std::minstd_rand random(static_cast<unsigned>(::getpid()) * 7919u +
                                   static_cast<unsigned>(std::time(nullptr)));
    for (int attempt = 0; attempt < 200; ++attempt) {
        // random() % 12000 lies in 0..11999, so ports span 20000..31999. For example, 4567 gives
        // 24567.
        auto port = static_cast<uint16_t>(20000 + random() % 12000);
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (free) return port;
    }
    return 0;
}

// PATH comes first, then the fixed system directories. Empty segments are skipped by the end > at
// test, so PATH "/a::/b" tries /a/name, skips the gap, then tries /b/name. Using <= lets the last
// segment be tried; after it, at becomes size + 1 and the loop ends.
std::string find_program(const std::string& name) {
    std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find(':', at);
        if (end == std::string::npos) end = path.size();
        std::string candidate = path.substr(at, end - at) + "/" + name;
        if (end > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return {};
}

PeerProcess::~PeerProcess() {
    stop();
}

bool PeerProcess::start(const std::vector<std::string>& argv, uint16_t port,
                        const std::string& log_file, std::string& error) {
    // argv.at(0) throws std::out_of_range on an empty argv.
    std::string program = find_program(argv.at(0));
    if (program.empty()) {
        error = argv[0] + " is not installed (scripts/install-deps.sh installs it)";
        return false;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers refer into argv's strings, which stay alive until execve copies them in the
    // child.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The parent's pid is taken before fork so the child can tell whether its parent died before
    // prctl took effect.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only calls that are safe after fork in a process with threads. The
        // peer ends with the test process, also when that one crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent is already gone, PR_SET_PDEATHSIG would never fire, so the child ends at
        // once. _exit also skips destructors and atexit handlers copied from the parent.
        if (::getppid() != parent) ::_exit(127);
        int in = ::open("/dev/null", O_RDONLY);
        int log = ::open(log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in < 0 || log < 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(log, 1);
        ::dup2(log, 2);
        ::execve(program.c_str(), args.data(), environ);
        ::_exit(127);
    }
    // A failed fork leaves pid_ negative, so a later stop() does nothing.
    if (pid_ < 0) {
        error = "cannot start " + program;
        return false;
    }
    port_ = port;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Checks every 10 ms for up to ten seconds. Reaping a child that already ended sets pid_ to
    // -1, so stop() will not signal a pid that may have been reused.
    while (!accepts(port)) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error = argv[0] + " ended before it listened (see " + log_file + ")";
            return false;
        }
        // On timeout the still-running child is terminated and reaped before start returns false.
        if (std::chrono::steady_clock::now() > end) {
            stop();
            error = argv[0] + " did not listen on port " + std::to_string(port);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // What answered must be ours: a peer that lost the port to another
    // program ends at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    int status = 0;
    // A child that exited during the 30 ms pause had found the port taken, so the listener that
    // answered belongs to another program.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        error = argv[0] + " ended after the port answered (see " + log_file + ")";
        return false;
    }
    return true;
}

// pid_ <= 0 makes a second call, or the destructor after a stop, a no-op.
void PeerProcess::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int status = 0;
    // waitpid returns 0 while the child runs. Reaping it, or an error, ends the loop. After three
    // seconds SIGKILL is sent and a blocking wait reaps the child.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
}

std::unique_ptr<PeerProcess> start_tinyproxy(const std::string& dir, const std::string& user,
                                             const std::string& password, std::string& error) {
    return on_a_free_port([&](uint16_t port) -> std::unique_ptr<PeerProcess> {
        std::string conf = dir + "/tinyproxy.conf";
        // The proxy forwards to this machine only, whatever a test asks of it.
        std::string filter = dir + "/tinyproxy.filter";
        std::string text = "Port " + std::to_string(port) +
                           "\nListen 127.0.0.1\nTimeout 30\nMaxClients 50\nLogLevel Connect\n"
                           "FilterDefaultDeny Yes\nFilter \"" +
                           filter + "\"\n";
        if (!user.empty()) text += "BasicAuth " + user + " " + password + "\n";
        if (!write_text(filter, "^127\\.0\\.0\\.1$\n^localhost$\n") || !write_text(conf, text)) {
            error = "cannot write " + conf;
            return nullptr;
        }
        // -d: in the foreground, so that the pid is the server's.
        return launch({"tinyproxy", "-d", "-c", conf}, port, dir + "/tinyproxy.log", error);
    });
}

std::unique_ptr<PeerProcess> start_microsocks(const std::string& dir, const std::string& user,
                                              const std::string& password, std::string& error) {
    return on_a_free_port([&](uint16_t port) -> std::unique_ptr<PeerProcess> {
        std::vector<std::string> argv = {"microsocks", "-i", "127.0.0.1", "-p",
                                         std::to_string(port)};
        // Credentials are passed only for a non-empty user; otherwise microsocks runs without
        // authentication.
        if (!user.empty()) argv.insert(argv.end(), {"-u", user, "-P", password});
        return launch(argv, port, dir + "/microsocks.log", error);
    });
}

std::unique_ptr<PeerProcess> start_danted(const std::string& dir, std::string& error) {
    return on_a_free_port([&](uint16_t port) -> std::unique_ptr<PeerProcess> {
        std::string conf = dir + "/danted.conf";
        // Runs in the foreground as the user who starts it; the unprivileged
        // user only matters when that is root.
        std::string text =
            "logoutput: stderr\n"
            "internal: 127.0.0.1 port = " +
            std::to_string(port) +
            "\nexternal: 127.0.0.1\n"
            "clientmethod: none\n"
            "socksmethod: none\n"
            "user.privileged: root\n"
            "user.unprivileged: nobody\n"
            "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
            "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 protocol: tcp }\n"
            "socks block { from: 0.0.0.0/0 to: 0.0.0.0/0 }\n";
        if (!write_text(conf, text)) {
            error = "cannot write " + conf;
            return nullptr;
        }
        return launch({"danted", "-f", conf, "-p", dir + "/danted.pid", "-N", "1"}, port,
                      dir + "/danted.log", error);
    });
}

std::unique_ptr<PeerProcess> start_nginx(const std::string& dir, std::string& error,
                                         const NginxOptions& o) {
    auto start = [&](uint16_t port) -> std::unique_ptr<PeerProcess> {
        const std::string base = dir + "/" + o.name;
        std::string conf = base + ".conf";
        // The mkdir results are not checked, so directories left by an earlier start are simply
        // reused.
        for (const char* sub : {"/tmp", "/www"}) ::mkdir((dir + sub).c_str(), 0755);
        std::string tls;
        if (!o.certificate.empty()) {
            tls = " ssl;\n    ssl_certificate " + o.certificate + ";\n    ssl_certificate_key " +
                  o.key;
        }
        // The master stays in the foreground (its pid is ours to stop); every
        // path it writes lies in the test's directory.
        std::string text =
            "daemon off;\nmaster_process on;\nworker_processes 1;\n"
            "pid " +
            base + ".pid;\nerror_log " + base +
            "-error.log;\n"
            "events { worker_connections 256; }\n"
            "http {\n"
            "  access_log off;\n"
            "  client_body_temp_path " +
            dir +
            "/tmp/body;\n"
            "  proxy_temp_path " +
            dir +
            "/tmp/proxy;\n"
            "  fastcgi_temp_path " +
            dir +
            "/tmp/fastcgi;\n"
            "  uwsgi_temp_path " +
            dir +
            "/tmp/uwsgi;\n"
            "  scgi_temp_path " +
            dir +
            "/tmp/scgi;\n"
            "  server {\n    listen 127.0.0.1:" +
            std::to_string(port) + tls +
            ";\n"
            "    root " +
            dir +
            "/www;\n"
            "    location = /moved { return 302 /page.html; }\n" +
            o.extra + "  }\n}\n";
        // The user directive has to come before the other top-level lines, so it is prepended
        // rather than appended.
        if (::geteuid() == 0) text = "user root;\n" + text;  // workers read the test's directory
        if (!write_text(conf, text)) {
            error = "cannot write " + conf;
            return nullptr;
        }
        return launch({"nginx", "-e", base + "-error.log", "-p", dir, "-c", conf}, port,
                      base + ".log", error);
    };
    // A fixed port gets one attempt with no retry; port 0 goes through on_a_free_port.
    return o.port != 0 ? start(o.port) : on_a_free_port(start);
}

// The commands run in order: a self-signed CA, a server key with its signing request, then the CA
// signing that request with the subjectAltName from server.ext. All output is appended to
// openssl.log. The first nonzero exit status stops the sequence, and both certificates are valid
// for two days.
bool make_test_certificates(const std::string& dir, std::string& error) {
    if (find_program("openssl").empty()) {
        error = "openssl is not installed";
        return false;
    }
    if (!write_text(dir + "/server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n")) {
        error = "cannot write " + dir + "/server.ext";
        return false;
    }
    const std::string d = dir + "/";
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const std::string commands[] = {
        "openssl req -x509" + key + " -keyout " + d + "ca.key -out " + d +
            "ca.pem -days 2 -subj /CN=Dravonel-Test-CA",
        "openssl req" + key + " -keyout " + d + "server.key -out " + d +
            "server.csr -subj /CN=127.0.0.1",
        "openssl x509 -req -in " + d + "server.csr -CA " + d + "ca.pem -CAkey " + d +
            "ca.key -CAcreateserial -out " + d + "server.pem -days 2 -extfile " + d + "server.ext",
    };
    for (const std::string& c : commands) {
        if (std::system((c + " >>" + d + "openssl.log 2>&1").c_str()) != 0) {
            error = "openssl failed (see " + d + "openssl.log)";
            return false;
        }
    }
    return true;
}

}  // namespace test_support
