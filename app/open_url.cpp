/*
 * Sends an address either to an installed launcher or to the browser starter. The launcher lives
 * in a function-local static, so installing one replaces the previous one for every later call,
 * and installing an empty one brings the browser back.
 */
#include "app/open_url.h"

#include <utility>

#include "app/browser.h"
#include "app/front_end.h"
#include "app/interface_texts.h"

namespace app {

namespace {

UrlLauncher& launcher() {
    static UrlLauncher installed;
    return installed;
}

}  // namespace

void install_url_launcher(UrlLauncher l) {
    launcher() = std::move(l);
}

bool open_url(const std::string& text, bool new_window) {
    // An empty text opens nothing and reports failure without consulting any launcher.
    if (text.empty()) return false;
    if (launcher()) return launcher()(text, new_window);
    return launch_browser(text, new_window);
}

bool open_url_or_report(const std::string& text, bool new_window) {
    if (open_url(text, new_window)) return true;
    front_end().message_box(translated(kBrowserErrorCaption), translated(kBrowserErrorText));
    return false;
}

}  // namespace app
