/*
 * Keeps the installed front end in a function-local pointer, falls back to a static quiet FrontEnd
 * when none is installed, and routes the platform layer's notifier into message_box while one is
 * installed.
 */
#include "app/front_end.h"

#include <cstdio>
#include <cstdlib>

#include "platform/notifier.h"

namespace app {

namespace {

// Message boxes of the layers below reach the installed front end.
class FrontEndNotifier : public platform::Notifier {
  public:
    void show(const char* caption, const char* text) override {
        front_end().message_box(caption != nullptr ? caption : "", text != nullptr ? text : "");
    }
};

FrontEnd& quiet_front_end() {
    static FrontEnd quiet;
    return quiet;
}

FrontEnd*& installed() {
    static FrontEnd* front_end = nullptr;
    return front_end;
}

}  // namespace

void FrontEnd::message_box(const std::string& caption, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

std::optional<std::string> FrontEnd::detect_browser() {
    const char* browser = std::getenv("BROWSER");
    if (browser == nullptr || *browser == 0) return std::nullopt;
    std::string first(browser);
    // Only the part before the first ':' counts: "firefox:chromium" gives "firefox", and a value
    // starting with ':' gives none.
    first = first.substr(0, first.find(':'));
    if (first.empty()) return std::nullopt;
    return first;
}

void install_front_end(FrontEnd* front_end) {
    static FrontEndNotifier notifier;
    installed() = front_end;
    // Clearing the front end also clears the platform notifier, so lower layers stop reaching it.
    platform::set_notifier(front_end != nullptr ? &notifier : nullptr);
}

FrontEnd& front_end() {
    return installed() != nullptr ? *installed() : quiet_front_end();
}

}  // namespace app
