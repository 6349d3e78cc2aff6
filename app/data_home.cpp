/*
 * Chooses, creates, locks and enters the per-user data directory. enter_data_home creates the
 * directory, takes an exclusive flock on a lock file through DataHomeLock, copies shipped files in
 * without overwriting, and changes into it. The lock lasts as long as the DataHomeLock object
 * lives.
 */
#include "app/data_home.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace app {

namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

bool is_dir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Copies the files of share into dir, descending into folders, skipping
// hidden entries and anything that already exists.
bool seed(const fs::path& share, const fs::path& dir, std::string& error) {
    // A share directory that cannot be listed seeds nothing and still succeeds; the first copy
    // error stops all seeding.
    std::error_code ec;
    fs::directory_iterator it(share, ec);
    if (ec) return true;  // nothing to seed from is not an error
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        const fs::path target = dir / name;
        if (entry.is_directory(ec)) {
            fs::create_directories(target, ec);
            if (!seed(entry.path(), target, error)) return false;
            continue;
        }
        if (fs::exists(target, ec)) continue;
        // With skip_existing, copy_file may return false without any error; only a set error code
        // fails.
        if (!fs::copy_file(entry.path(), target, fs::copy_options::skip_existing, ec) && ec) {
            error = "cannot copy '" + entry.path().string() + "' to '" + target.string() +
                    "': " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace

// The first non-empty of these is used: option, $DRAVONEL_HOME, $XDG_DATA_HOME/dravonel,
// $HOME/.local/share/dravonel. Without HOME the path is relative: "./.local/share/dravonel".
std::string choose_data_home(const char* home_option) {
    if (home_option != nullptr && *home_option != 0) return home_option;
    if (std::string v = env("DRAVONEL_HOME"); !v.empty()) return v;
    if (std::string v = env("XDG_DATA_HOME"); !v.empty()) return v + "/dravonel";
    std::string home = env("HOME");
    if (home.empty()) home = ".";
    return home + "/.local/share/dravonel";
}

std::string find_share_dir() {
    if (std::string v = env("DRAVONEL_SHARE"); !v.empty() && is_dir(v)) return v;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // /usr/bin/dravonel gives /usr/share/dravonel.
        fs::path installed = exe.parent_path().parent_path() / "share" / "dravonel";
        if (is_dir(installed)) return installed.string();
    }
#ifdef DRAVONEL_SOURCE_SHARE
    if (is_dir(DRAVONEL_SOURCE_SHARE)) return DRAVONEL_SOURCE_SHARE;
#endif
    return {};
}

// The moved-from object is left at -1, so only one of them closes the descriptor.
DataHomeLock::DataHomeLock(DataHomeLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataHomeLock& DataHomeLock::operator=(DataHomeLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

DataHomeLock::~DataHomeLock() {
    release();
}

bool DataHomeLock::take(const std::string& dir, std::string& error, bool& in_use) {
    release();
    in_use = false;
    const std::string path = (fs::path(dir) / kLockFile).string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot lock data directory '" + dir + "': " + std::strerror(errno);
        return false;
    }
    // The call does not block: a lock held elsewhere fails at once with EWOULDBLOCK, which is
    // reported as in use.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        in_use = why == EWOULDBLOCK;
        error = why == EWOULDBLOCK
                    ? "data directory '" + dir + "' is in use by another Dravonel"
                    : "cannot lock data directory '" + dir + "': " + std::strerror(why);
        return false;
    }
    fd_ = fd;
    return true;
}

void DataHomeLock::release() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor drops the lock
    fd_ = -1;
}

HomeEntry enter_data_home(const std::string& dir, const std::string& share_dir, DataHomeLock& lock,
                          std::string& error) {
    std::error_code ec;
    if (dir.empty()) {
        error = "no data directory";
        return HomeEntry::kFailed;
    }
    const bool existed = is_dir(dir);
    fs::create_directories(dir, ec);
    if (ec || !is_dir(dir)) {
        error = "cannot create data directory '" + dir + "'" + (ec ? ": " + ec.message() : "");
        return HomeEntry::kFailed;
    }
    // A directory made here holds config.ini with its passwords; one the user
    // made keeps the mode the user gave it.
    if (!existed) ::chmod(dir.c_str(), 0700);
    bool in_use = false;
    // Locking comes before seeding and changing directory, so a second process stops with kInUse
    // before copying anything.
    if (!lock.take(dir, error, in_use)) return in_use ? HomeEntry::kInUse : HomeEntry::kFailed;
    // A share that is the data directory itself is not copied; a failed comparison counts as
    // different.
    const bool same = !share_dir.empty() && fs::equivalent(share_dir, dir, ec);
    if (!share_dir.empty() && !same && !seed(share_dir, dir, error)) return HomeEntry::kFailed;
    fs::current_path(dir, ec);
    if (ec) {
        error = "cannot enter data directory '" + dir + "': " + ec.message();
        return HomeEntry::kFailed;
    }
    return HomeEntry::kEntered;
}

}  // namespace app
