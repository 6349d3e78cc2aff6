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

// Creates dir (and its parents) when missing, copies into it every shipped
// file it does not have yet (existing files are never overwritten), and makes
// it the working directory. On failure: false, with a one-line reason.
bool enter_data_home(const std::string& dir, const std::string& share_dir, std::string& error);

}  // namespace app
