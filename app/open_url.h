// Handing an address to the user's browser. The launcher that finds and
// starts the browser is installed by the platform's browser support; while
// none is installed nothing opens and the caller reports the Browser Error
// like any other failure to start a browser.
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
inline constexpr const char* kBrowserErrorText =
    "\"Unable to open the specified Browser. Please check the configuration.\"";

// open_url; on failure the Browser Error message box.
bool open_url_or_report(const std::string& text, bool new_window = false);

}  // namespace app
