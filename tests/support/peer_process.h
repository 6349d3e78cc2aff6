// Real server programs from the system as test peers: each is started on a
// free port of 127.0.0.1 with a configuration file the test writes into its
// own directory, waited for until it listens, and stopped by its pid.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

class PeerProcess {
  public:
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Runs the program (found in PATH, /usr/sbin or /sbin) with its output
    // in log_file, and waits until 127.0.0.1:port accepts connections. On
    // failure `error` says why and the process is gone.
    bool start(const std::vector<std::string>& argv, uint16_t port, const std::string& log_file,
               std::string& error);
    // SIGTERM, then SIGKILL when it does not end within three seconds.
    void stop();

    uint16_t port() const { return port_; }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

// A port of 127.0.0.1 that was free a moment ago.
uint16_t free_port();

// The full path of a program, or "" when it is not installed.
std::string find_program(const std::string& name);

// The peers of the network tests, configured in `dir` (an absolute path)
// and started; null with `error` set when one cannot start.
std::unique_ptr<PeerProcess> start_tinyproxy(const std::string& dir, const std::string& user,
                                             const std::string& password, std::string& error);
std::unique_ptr<PeerProcess> start_microsocks(const std::string& dir, const std::string& user,
                                              const std::string& password, std::string& error);
std::unique_ptr<PeerProcess> start_danted(const std::string& dir, std::string& error);
struct NginxOptions {
    std::string name = "nginx";  // of its files in dir: name.conf, name.pid, name-error.log
    uint16_t port = 0;           // 0: a free one
    std::string certificate;     // with a key: TLS on the port
    std::string key;
    std::string extra;  // more lines for the server block
};
// Serves the files of dir/www; "/moved" answers 302 to "/page.html".
std::unique_ptr<PeerProcess> start_nginx(const std::string& dir, std::string& error,
                                         const NginxOptions& options = {});

// A test certificate authority and a server certificate it signed for
// 127.0.0.1 and localhost, made with openssl in dir: ca.pem, server.pem,
// server.key. False with `error` set when openssl fails.
bool make_test_certificates(const std::string& dir, std::string& error);

}  // namespace test_support
