#include "app/browser.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/desktop_entry.h"
#include "app/front_end.h"
#include "net/link_url.h"
#include "platform/process_launch.h"
#include "project/settings_tables.h"

namespace app {

namespace {

// Longer targets are cut to this many bytes.
constexpr std::size_t kMaxTarget = 255;
constexpr int kHelperTimeoutMs = 3000;

// Common browsers, looked for on PATH in this order for the second
// candidate of the Preferences dialog.
constexpr std::array<const char*, 16> kCommonBrowsers = {"firefox",       "firefox-esr",
                                                         "chromium",      "chromium-browser",
                                                         "google-chrome", "google-chrome-stable",
                                                         "brave-browser", "microsoft-edge",
                                                         "vivaldi",       "opera",
                                                         "epiphany",      "epiphany-browser",
                                                         "falkon",        "konqueror",
                                                         "qutebrowser",   "librewolf"};

struct FamilyName {
    const char* program;
    BrowserFamily family;
};

constexpr std::array<FamilyName, 24> kFamilies = {{
    {"firefox", BrowserFamily::kFirefox},
    {"firefox-esr", BrowserFamily::kFirefox},
    {"firefox-bin", BrowserFamily::kFirefox},
    {"iceweasel", BrowserFamily::kFirefox},
    {"librewolf", BrowserFamily::kFirefox},
    {"waterfox", BrowserFamily::kFirefox},
    {"icecat", BrowserFamily::kFirefox},
    {"chromium", BrowserFamily::kChromium},
    {"chromium-browser", BrowserFamily::kChromium},
    {"chrome", BrowserFamily::kChromium},
    {"google-chrome", BrowserFamily::kChromium},
    {"google-chrome-stable", BrowserFamily::kChromium},
    {"google-chrome-beta", BrowserFamily::kChromium},
    {"brave", BrowserFamily::kChromium},
    {"brave-browser", BrowserFamily::kChromium},
    {"microsoft-edge", BrowserFamily::kChromium},
    {"microsoft-edge-stable", BrowserFamily::kChromium},
    {"vivaldi", BrowserFamily::kChromium},
    {"vivaldi-stable", BrowserFamily::kChromium},
    {"opera", BrowserFamily::kChromium},
    {"epiphany", BrowserFamily::kEpiphany},
    {"epiphany-browser", BrowserFamily::kEpiphany},
    {"falkon", BrowserFamily::kFalkon},
    {"qutebrowser", BrowserFamily::kQutebrowser},
}};

BrowserFamily family_of_name(const std::string& name) {
    for (const FamilyName& f : kFamilies) {
        if (name == f.program) return f.family;
    }
    return BrowserFamily::kUnknown;
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The options that ask a running browser of the family for the existing
// window (newwin 0) or a new one (newwin 2).
std::vector<std::string> window_options(BrowserFamily family, int newwin) {
    const bool existing = newwin == 0;
    switch (family) {
        case BrowserFamily::kFirefox:
        case BrowserFamily::kEpiphany:
        case BrowserFamily::kFalkon:
            return {existing ? "--new-tab" : "--new-window"};
        case BrowserFamily::kChromium:
            // A running one opens a plain address in a tab of its last window.
            if (existing) return {};
            return {"--new-window"};
        case BrowserFamily::kQutebrowser:
            return {"--target", existing ? "tab" : "window"};
        case BrowserFamily::kUnknown:
            break;
    }
    return {};
}

// Only the first colon-separated entry counts: "a:b" gives "a". An unset variable gives empty.
std::string first_browser_variable() {
    const char* browser = std::getenv("BROWSER");
    if (browser == nullptr) return {};
    std::string first(browser);
    return first.substr(0, first.find(':'));
}

// Trailing newlines, carriage returns and blanks are stripped from the xdg-settings answer before
// its desktop entry's Exec command is read. A failed helper, an unknown id or a missing Exec gives
// empty.
std::string desktop_default_browser() {
    std::optional<std::string> id =
        platform::run_for_output({"xdg-settings", "get", "default-web-browser"}, kHelperTimeoutMs);
    if (!id) return {};
    while (!id->empty() && (id->back() == '\n' || id->back() == '\r' || id->back() == ' ')) {
        id->pop_back();
    }
    std::optional<std::string> entry = find_desktop_entry(*id);
    if (!entry) return {};
    std::ifstream in(*entry, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return desktop_entry_exec(text).value_or("");
}

// A text that names an executable file as a whole (a path with blanks in
// it) is one word; any other is read as a command line.
std::vector<std::string> browser_words(const std::string& browser) {
    // Only a text holding a blank and a slash that is itself executable stays whole, such as
    // "/opt/My Browser/run"; "prog --flag" is split into words.
    if (browser.find_first_of(" \t") != std::string::npos &&
        browser.find('/') != std::string::npos && ::access(browser.c_str(), X_OK) == 0) {
        return {browser};
    }
    return command_words(browser);
}

// "%" and characters an address may not hold, in a file path.
std::string file_address(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (unsigned char c : path) {
        if (c <= ' ' || c >= 0x7f || c == '%' || c == '#' || c == '?' || c == '"') {
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 15];
        } else {
            address += static_cast<char>(c);
        }
    }
    return address;
}

std::optional<std::string>& detected() {
    static std::optional<std::string> browser;
    return browser;
}

// Kept apart from the result, so a detection that found nothing is not repeated.
bool& detection_done() {
    static bool done = false;
    return done;
}

}  // namespace

std::optional<std::string> find_desktop_browser() {
    // $BROWSER comes before the desktop default here; browser_candidates checks them in the
    // opposite order.
    std::string browser = first_browser_variable();
    if (browser.empty()) browser = desktop_default_browser();
    if (browser.empty()) return std::nullopt;
    return browser;
}

BrowserCandidates browser_candidates() {
    BrowserCandidates c;
    c.default_browser = desktop_default_browser();
    if (c.default_browser.empty()) c.default_browser = first_browser_variable();
    const std::vector<std::string> words = command_words(c.default_browser);
    // The second candidate is the first browser found on PATH whose name differs from the
    // default's program; if none is found, it stays empty.
    const std::string chosen = words.empty() ? std::string() : base_name(words[0]);
    for (const char* name : kCommonBrowsers) {
        if (chosen == name) continue;
        if (std::optional<std::string> found = platform::find_program(name)) {
            c.other = *found;
            break;
        }
    }
    return c;
}

std::string browser_target(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    const std::string_view trimmed = text.substr(first, last - first + 1);
    std::string target;
    if (trimmed.find(':') != std::string_view::npos) {
        target = net::LinkUrl(trimmed).raw_text(true).View();
    } else {
        std::error_code ec;
        std::filesystem::path here = std::filesystem::current_path(ec);
        target = file_address((here / std::string(trimmed)).lexically_normal().string());
    }
    if (target.size() > kMaxTarget) target.resize(kMaxTarget);
    return target;
}

BrowserFamily browser_family(const std::string& program) {
    BrowserFamily family = family_of_name(base_name(program));
    if (family != BrowserFamily::kUnknown) return family;
    // A wrapper such as x-www-browser points at the real program.
    if (std::optional<std::string> found = platform::find_program(program)) {
        std::error_code ec;
        const std::filesystem::path real = std::filesystem::canonical(*found, ec);
        if (!ec) family = family_of_name(real.filename().string());
    }
    return family;
}

std::vector<std::string> browser_command(const std::string& browser, const std::string& target,
                                         int newwin) {
    std::vector<std::string> words = browser_words(browser);
    if (words.empty()) return {};
    bool placed = false;
    // Word 0 is the program, so only the first "%s" of each argument is replaced. Once placed, no
    // window option or extra target is added: "mybrowser --private %s" gives {"mybrowser",
    // "--private", target}.
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::size_t at = words[i].find("%s");
        if (at == std::string::npos) continue;
        words[i].replace(at, 2, target);
        placed = true;
    }
    if (placed) return words;
    // newwin 1 adds no option; the target always comes last.
    if (newwin != 1) {
        for (std::string& option : window_options(browser_family(words[0]), newwin)) {
            words.push_back(std::move(option));
        }
    }
    words.push_back(target);
    return words;
}

std::string chosen_browser() {
    const project::Preferences& prefs = project::preferences();
    if (project::has_text(prefs.browser)) return *prefs.browser;
    // The front end is asked once; its non-empty answer is reused until forget_detected_browser.
    if (!detection_done()) {
        detected() = front_end().detect_browser();
        detection_done() = true;
    }
    if (detected() && !detected()->empty()) return *detected();
    return "xdg-open";
}

void forget_detected_browser() {
    detected().reset();
    detection_done() = false;
}

bool launch_browser(std::string_view text, bool new_window) {
    const std::string target = browser_target(text);
    if (target.empty()) return false;
    // new_window forces 2; otherwise the browser_window preference decides.
    const int newwin = new_window ? 2 : project::preferences().browser_window;
    const std::vector<std::string> command = browser_command(chosen_browser(), target, newwin);
    return !command.empty() && platform::start_detached(command);
}

}  // namespace app
