#include "app/data_home.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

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
        if (!fs::copy_file(entry.path(), target, fs::copy_options::skip_existing, ec) && ec) {
            error = "cannot copy '" + entry.path().string() + "' to '" + target.string() +
                    "': " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace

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
        fs::path installed = exe.parent_path().parent_path() / "share" / "dravonel";
        if (is_dir(installed)) return installed.string();
    }
#ifdef DRAVONEL_SOURCE_SHARE
    if (is_dir(DRAVONEL_SOURCE_SHARE)) return DRAVONEL_SOURCE_SHARE;
#endif
    return {};
}

bool enter_data_home(const std::string& dir, const std::string& share_dir, std::string& error) {
    std::error_code ec;
    if (dir.empty()) {
        error = "no data directory";
        return false;
    }
    fs::create_directories(dir, ec);
    if (ec || !is_dir(dir)) {
        error = "cannot create data directory '" + dir + "'" + (ec ? ": " + ec.message() : "");
        return false;
    }
    const bool same = !share_dir.empty() && fs::equivalent(share_dir, dir, ec);
    if (!share_dir.empty() && !same && !seed(share_dir, dir, error)) return false;
    fs::current_path(dir, ec);
    if (ec) {
        error = "cannot enter data directory '" + dir + "': " + ec.message();
        return false;
    }
    return true;
}

}  // namespace app
