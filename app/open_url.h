// Handing an address to the user's browser (app/browser.h finds and starts
// it). A launcher installed in its place (tests, a front end with a browser
// of its own) receives the addresses instead.
#pragma once

#include <functional>
#include <string>

namespace app {

// text: an address, or a file of the current directory when it has no
// ":"; new_window: a new browser window whatever the preference says.
using UrlLauncher = std::function<bool(const std::string& text, bool new_window)>;
void install_url_launcher(UrlLauncher launcher);

bool open_url(const std::string& text, bool new_window = false);

inline constexpr const char* kBrowserErrorCaption = "Browser Error";
// The message in its own pair of double quotes, as the user has always seen it.
inline constexpr const char* kBrowserErrorText =
    "\"Unable to open the specified Browser. Please check the configuration.\"";

// open_url; on failure the Browser Error message box.
bool open_url_or_report(const std::string& text, bool new_window = false);

}  // namespace app
