#include "platform/process_launch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace platform {

namespace {

bool is_executable_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// What a child needs, made before the fork: after it only calls that are
// safe in a child of a threaded process remain.
struct ChildPlan {
    std::string path;
    std::vector<std::string> args;
    std::vector<char*> argv;
    long max_fd = 1024;

    bool prepare(const std::vector<std::string>& command) {
        if (command.empty()) return false;
        std::optional<std::string> found = find_program(command[0]);
        if (!found) return false;
        path = *found;
        args = command;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const long open_max = ::sysconf(_SC_OPEN_MAX);
        if (open_max > 0 && open_max < 65536) max_fd = open_max;
        return true;
    }
};

void close_from(int first, long max_fd) {
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, static_cast<unsigned>(first), ~0U, 0U) == 0) return;
#endif
    for (long fd = first; fd < max_fd; ++fd) ::close(static_cast<int>(fd));
}

// In the child: a session of its own, default signals, standard input from
// /dev/null, standard output to out (or /dev/null), error output to
// /dev/null, and no descriptor of ours except report. Never returns.
[[noreturn]] void exec_child(const ChildPlan& plan, int out, int report) {
    ::setsid();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) ::sigaction(sig, &dfl, nullptr);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(out >= 0 ? out : null, 1);
    ::dup2(null, 2);
    // The report pipe goes to descriptor 3 so that everything above it can
    // be closed at once (the data directory's lock among them).
    if (report != 3) {
        ::dup2(report, 3);
        ::fcntl(3, F_SETFD, FD_CLOEXEC);
    }
    close_from(4, plan.max_fd);
    ::execv(plan.path.c_str(), plan.argv.data());
    const int error = errno;
    [[maybe_unused]] ssize_t n = ::write(3, &error, sizeof error);
    ::_exit(127);
}

void wait_for(pid_t pid, int* status) {
    while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
}

// Zero bytes: the exec succeeded (the close-on-exec pipe closed).
bool exec_succeeded(int report_read) {
    int error = 0;
    ssize_t n = 0;
    do {
        n = ::read(report_read, &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    return n == 0;
}

}  // namespace

std::optional<std::string> find_program(const std::string& name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos) {
        if (is_executable_file(name)) return name;
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = end > start ? dirs.substr(start, end - start) : std::string(".");
        candidate.push_back('/');
        candidate.append(name);
        if (is_executable_file(candidate)) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

bool start_detached(const std::vector<std::string>& command) {
    ChildPlan plan;
    if (!plan.prepare(command)) return false;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (middle == 0) {
        // The middle child ends at once: the program becomes a child of
        // init, which reaps it, so it never lingers as our zombie.
        const pid_t program = ::fork();
        if (program == 0) exec_child(plan, -1, report[1]);
        if (program < 0) {
            const int error = errno;
            [[maybe_unused]] ssize_t n = ::write(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    wait_for(middle, &status);
    const bool started = exec_succeeded(report[0]);
    ::close(report[0]);
    return started;
}

std::optional<std::string> run_for_output(const std::vector<std::string>& command, int timeout_ms,
                                          std::size_t max_bytes) {
    ChildPlan plan;
    if (!plan.prepare(command)) return std::nullopt;
    int report[2];
    int output[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return std::nullopt;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(report[0]);
        ::close(report[1]);
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) exec_child(plan, output[1], report[1]);
    ::close(report[1]);
    ::close(output[1]);
    if (child < 0) {
        ::close(report[0]);
        ::close(output[0]);
        return std::nullopt;
    }
    const bool started = exec_succeeded(report[0]);
    ::close(report[0]);
    std::string text;
    bool timed_out = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (started) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{output[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buffer[1024];
        const ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (text.size() < max_bytes) {
            text.append(buffer, std::min(static_cast<std::size_t>(n), max_bytes - text.size()));
        }
    }
    ::close(output[0]);
    if (timed_out) ::kill(child, SIGKILL);
    int status = 0;
    wait_for(child, &status);
    if (!started || timed_out || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return text;
}

}  // namespace platform
