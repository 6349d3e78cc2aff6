// The user's web browser on a Linux desktop: finding it, and the command
// that opens an address in its existing or a new window. Callers open
// addresses through app/open_url.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// What the browser preference becomes when it is empty: the first entry of
// $BROWSER, else the desktop's default web browser (xdg-settings and its
// desktop entry's Exec command). Nothing when neither names one: addresses
// then go to xdg-open.
std::optional<std::string> find_desktop_browser();

// The two candidates of the Preferences dialog's browser list: the
// desktop's default browser, and the first other browser of the common ones
// installed on PATH. Either may be empty.
struct BrowserCandidates {
    std::string default_browser;
    std::string other;
};
BrowserCandidates browser_candidates();

// The address handed to the browser: the text without surrounding blanks,
// normalised as an address when it has a scheme; a text without ":" is a
// file of the current directory ("file://" and its absolute path). At most
// 255 characters. Empty for an empty text.
std::string browser_target(std::string_view text);

// The browsers whose command-line options for the existing window and for a
// new window are known; others are started with the address alone.
enum class BrowserFamily { kUnknown, kFirefox, kChromium, kEpiphany, kFalkon, kQutebrowser };
BrowserFamily browser_family(const std::string& program);

// The program and its arguments that open target: the browser text read as
// a command line ("%s" in it stands for the address; otherwise the address
// comes last), with the family's option for newwin 0 (the existing window)
// or 2 (a new window); newwin 1 starts the program with the address alone.
std::vector<std::string> browser_command(const std::string& browser, const std::string& target,
                                         int newwin);

// The browser preference, else the front end's detection (asked once per
// run), else "xdg-open".
std::string chosen_browser();
// Forgets the detection remembered for this run (tests, and a changed
// preference).
void forget_detected_browser();

// Opens the text in the browser, started detached (a new window whatever
// newwin says when new_window); false when the text is empty or the
// browser could not be started.
bool launch_browser(std::string_view text, bool new_window);

}  // namespace app
