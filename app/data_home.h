// The data directory: every data file of the system lives in the working
// directory, so the program picks its data directory, creates and seeds it
// on first use, and makes it the working directory before anything is read.
#pragma once

#include <string>

namespace app {

// --home DIR when given, else $DRAVONEL_HOME, else $XDG_DATA_HOME/dravonel,
// else ~/.local/share/dravonel.
std::string choose_data_home(const char* home_option);

// The shipped data files: $DRAVONEL_SHARE, else the installed copy beside
// the program (../share/dravonel), else the source tree's share/. Empty when
// none exists.
std::string find_share_dir();

// One program at a time per data directory: two would each write back their
// own stale project and stores at close. The lock is held while the object
// lives (and goes with the process, however it ends).
class DataHomeLock {
  public:
    DataHomeLock() = default;
    DataHomeLock(const DataHomeLock&) = delete;
    DataHomeLock& operator=(const DataHomeLock&) = delete;
    DataHomeLock(DataHomeLock&& other) noexcept;
    DataHomeLock& operator=(DataHomeLock&& other) noexcept;
    ~DataHomeLock();

    // Takes the lock of the directory; false with a one-line reason (naming
    // the directory), and in_use set when another program holds it.
    bool take(const std::string& dir, std::string& error, bool& in_use);
    bool held() const { return fd_ >= 0; }
    void release();

  private:
    int fd_ = -1;
};

inline constexpr const char* kLockFile = ".lock";

// Creates dir (and its parents) when missing, the directory itself readable
// by its owner alone; takes its lock; copies into it every shipped file it
// does not have yet (existing files are never overwritten); and makes it the
// working directory. On failure: false, with a one-line reason, and nothing
// in the directory changed when another program holds it.
enum class HomeEntry { kEntered, kInUse, kFailed };
HomeEntry enter_data_home(const std::string& dir, const std::string& share_dir, DataHomeLock& lock,
                          std::string& error);

}  // namespace app
