// dravonel fetch against a local nginx, directly and through each kind of
// proxy, with the saved proxy and the --proxy override.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli.h"
#include "core/log.h"
#include "tests/cli/run_cli.h"
#include "tests/support/data_dir_test.h"
#include "tests/support/fixture_server.h"
#include "tests/support/peer_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using test_support::PeerProcess;
using test_support::read_file;
using test_support::write_file;

using Result = test_support::CliResult;

class FetchCommandTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        fs::create_directories("nginx/www");
        for (int i = 0; i < 64; ++i) page_ += "line " + std::to_string(i) + " of the page\n";
        write_file("nginx/www/page.html", page_);
        std::string error;
        nginx_ = test_support::start_nginx(dir() + "/nginx", error);
        ASSERT_NE(nginx_, nullptr) << error;
    }

    Result run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", dir() + "/home"});
        return test_support::run_cli(std::move(args), dir());
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(nginx_->port()) + path;
    }

    std::string page_;
    std::unique_ptr<PeerProcess> nginx_;
};

TEST_F(FetchCommandTest, DirectGetHeadRedirectAndFailure) {
    // --http10: the HTTP/1.0 wire, whatever the preference.
    Result r = run({"fetch", "--http10", url("/page.html")});
    ASSERT_EQ(r.status, cli::kExitOk) << r.err;
    EXPECT_EQ(r.out.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_TRUE(r.out.ends_with("\r\n\r\n" + page_));
    EXPECT_NE(r.err.find("NE_REQUEST_SENT:\n  HTTP/1.0\n  Connection: close\n"), std::string::npos)
        << r.err;
    EXPECT_TRUE(r.err.ends_with("flags: HF_OK\nstatus: 200\nurl: " + url("/page.html") + "\n"))
        << r.err;
    Result kept = run({"fetch", url("/page.html")});
    ASSERT_EQ(kept.status, cli::kExitOk) << kept.err;
    EXPECT_TRUE(kept.out.ends_with("\r\n\r\n" + page_));
    EXPECT_NE(kept.err.find("NE_REQUEST_SENT:\n  HTTP/1.1\n  Connection: keep-alive\n"),
              std::string::npos)
        << kept.err;

    Result head = run({"fetch", "--head", url("/page.html")});
    EXPECT_EQ(head.status, cli::kExitOk);
    EXPECT_TRUE(head.out.ends_with("\r\n\r\n"));
    EXPECT_NE(head.err.find("flags: HF_HEAD|HF_OK\n"), std::string::npos);

    Result moved = run({"fetch", url("/moved")});
    EXPECT_EQ(moved.status, cli::kExitOk);
    EXPECT_NE(moved.err.find("url: " + url("/page.html")), std::string::npos);

    Result missing = run({"--json", "fetch", url("/nothing")});
    EXPECT_EQ(missing.status, cli::kExitFailed);
    EXPECT_NE(missing.err.find("{\"flags\":\"HF_FAILED\",\"status\":404,"), std::string::npos)
        << missing.err;

    Result limited = run({"fetch", "--limit", "100", url("/page.html")});
    EXPECT_EQ(limited.status, cli::kExitOk);
    EXPECT_LT(limited.out.size(), 100u + 252u);
}

TEST_F(FetchCommandTest, ThroughEachKindOfProxy) {
    std::string error;
    auto tinyproxy = test_support::start_tinyproxy(dir(), "alice", "s3cret", error);
    ASSERT_NE(tinyproxy, nullptr) << error;
    auto microsocks = test_support::start_microsocks(dir(), "bob", "p@ss", error);
    ASSERT_NE(microsocks, nullptr) << error;
    auto danted = test_support::start_danted(dir(), error);
    ASSERT_NE(danted, nullptr) << error;
    const std::string proxies[] = {
        "http://alice:s3cret@127.0.0.1:" + std::to_string(tinyproxy->port()),
        "socks5://bob:p%40ss@127.0.0.1:" + std::to_string(microsocks->port()),
        "socks4://127.0.0.1:" + std::to_string(danted->port()),
    };
    for (const std::string& proxy : proxies) {
        Result r = run({"fetch", "--proxy", proxy, url("/moved")});
        EXPECT_EQ(r.status, cli::kExitOk) << proxy << "\n" << r.err;
        EXPECT_TRUE(r.out.ends_with(page_)) << proxy;
        EXPECT_NE(r.err.find("url: " + url("/page.html")), std::string::npos) << proxy;
    }
}

TEST_F(FetchCommandTest, SavedProxyAndTheOverrideForOneRun) {
    std::string error;
    auto microsocks = test_support::start_microsocks(dir(), "", "", error);
    ASSERT_NE(microsocks, nullptr) << error;
    // A saved proxy where nothing listens.
    fs::create_directories("home");
    const uint16_t dead = test_support::free_port();
    write_file("home/config.ini",
               "ftype=1\nfhost=127.0.0.1\nfport=" + std::to_string(dead) + "\ntimeout=500\n");
    Result saved = run({"fetch", url("/page.html")});
    EXPECT_EQ(saved.status, cli::kExitFailed);
    EXPECT_NE(saved.err.find("NE_SOCKET_ERROR: 10061"), std::string::npos) << saved.err;
    Result overridden =
        run({"fetch", "--proxy", "socks5://127.0.0.1:" + std::to_string(microsocks->port()),
             url("/page.html")});
    EXPECT_EQ(overridden.status, cli::kExitOk) << overridden.err;
    // The override was for that run only.
    EXPECT_NE(read_file("home/config.ini").find("fport=" + std::to_string(dead) + "\n"),
              std::string::npos);
}

// The environment's proxy is adopted at start-up, and its no_proxy hosts are
// reached directly.
TEST_F(FetchCommandTest, SystemProxyAndItsBypassList) {
    const std::string dead = "http://127.0.0.1:" + std::to_string(test_support::free_port());
    ::setenv("http_proxy", dead.c_str(), 1);
    Result through = run({"fetch", url("/page.html")});
    EXPECT_EQ(through.status, cli::kExitFailed);
    EXPECT_NE(through.err.find("NE_SOCKET_ERROR: 10061"), std::string::npos) << through.err;
    ::setenv("no_proxy", "localhost,127.0.0.1", 1);
    Result bypassed = run({"fetch", url("/page.html")});
    ::unsetenv("http_proxy");
    ::unsetenv("no_proxy");
    EXPECT_EQ(bypassed.status, cli::kExitOk) << bypassed.err;
    // Adopted, not stored.
    EXPECT_EQ(read_file("home/config.ini").find("fhost"), std::string::npos);
}

TEST_F(FetchCommandTest, HttpsDirectAndThroughEachKindOfProxy) {
    std::string error;
    ASSERT_TRUE(test_support::make_test_certificates(dir(), error)) << error;
    test_support::NginxOptions options;
    options.name = "tls";
    options.certificate = dir() + "/server.pem";
    options.key = dir() + "/server.key";
    auto tls = test_support::start_nginx(dir() + "/nginx", error, options);
    ASSERT_NE(tls, nullptr) << error;
    const std::string secure = "https://127.0.0.1:" + std::to_string(tls->port()) + "/page.html";

    // Unknown authority first: a clear text and a failure.
    Result refused = run({"fetch", secure});
    EXPECT_EQ(refused.status, cli::kExitFailed);
    EXPECT_NE(refused.err.find("NE_ERROR_TEXT: SSL certificate problem"), std::string::npos)
        << refused.err;

    ::setenv("DRAVONEL_CA_FILE", (dir() + "/ca.pem").c_str(), 1);
    auto tinyproxy = test_support::start_tinyproxy(dir(), "alice", "s3cret", error);
    ASSERT_NE(tinyproxy, nullptr) << error;
    auto microsocks = test_support::start_microsocks(dir(), "bob", "pw", error);
    ASSERT_NE(microsocks, nullptr) << error;
    auto danted = test_support::start_danted(dir(), error);
    ASSERT_NE(danted, nullptr) << error;
    const std::vector<std::vector<std::string>> runs = {
        {"fetch", secure},
        {"fetch", "--proxy", "http://alice:s3cret@127.0.0.1:" + std::to_string(tinyproxy->port()),
         secure},
        {"fetch", "--proxy", "socks5://bob:pw@127.0.0.1:" + std::to_string(microsocks->port()),
         secure},
        {"fetch", "--proxy", "socks4://127.0.0.1:" + std::to_string(danted->port()), secure},
    };
    for (const auto& args : runs) {
        Result r = run(args);
        EXPECT_EQ(r.status, cli::kExitOk) << args[args.size() - 2] << "\n" << r.err;
        EXPECT_EQ(r.out.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
        EXPECT_TRUE(r.out.ends_with(page_));
    }
    ::unsetenv("DRAVONEL_CA_FILE");
}

TEST_F(FetchCommandTest, BadUsage) {
    const std::vector<std::vector<std::string>> bad = {
        {"fetch"},
        {"fetch", "--proxy"},
        {"fetch", "--proxy", "ftp://h", url("/")},
        {"fetch", "--limit", "-1", url("/")},
        {"fetch", "--limit", "lots", url("/")},
        {"fetch", "--fast", url("/")},
        {"fetch", url("/a"), url("/b")},
        {"fetch", "ftp://127.0.0.1/"},
    };
    for (const auto& args : bad) {
        Result r = run(args);
        EXPECT_EQ(r.status, cli::kExitUsage) << args.back();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

// Ctrl+C cancels the transfer; the close sequence still writes config.ini.
TEST_F(FetchCommandTest, InterruptCancelsAndStillCloses) {
    test_support::FixtureServer silent;
    silent.route("*", test_support::Route{{""}, test_support::Behaviour::NeverAnswer});
    std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "dravonel").string();
    std::vector<std::string> args = {program, "--home", dir() + "/home", "fetch", silent.url("/")};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Once the request is out, the program waits in its loop.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (silent.requests().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(silent.requests().empty());
    ::kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), cli::kExitFailed);
    EXPECT_NE(read_file("err.txt").find("flags: HF_CANCELLED|HF_FAILED\n"), std::string::npos);
    EXPECT_TRUE(fs::exists("home/config.ini"));
}

}  // namespace
