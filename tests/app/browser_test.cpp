// Opening addresses in the browser, with stand-in browsers: scripts named
// like real browsers that record their arguments, one per line.
#include "app/browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop_entry.h"
#include "app/open_url.h"
#include "project/settings_tables.h"
#include "tests/support/data_dir_test.h"
#include "tests/support/test_front_end.h"

namespace {

class BrowserTest : public test_support::DataDirTest {
  protected:
    // Preferences, the remembered detected browser and BROWSER are cleared, so the user's
    // environment cannot pick the browser under test.
    void SetUp() override {
        DataDirTest::SetUp();
        project::preferences() = {};
        app::forget_detected_browser();
        ::unsetenv("BROWSER");
    }
    void TearDown() override {
        project::preferences() = {};
        app::forget_detected_browser();
        DataDirTest::TearDown();
    }

    // A script of that name in bin/ that writes its arguments to args.
    std::string stand_in(const std::string& name) {
        std::filesystem::create_directories(dir() + "/bin");
        std::string path = dir() + "/bin/" + name;
        // The script writes args.tmp and renames it to args, so recorded() never reads a
        // half-written file.
        test_support::write_file(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + dir() +
                                           "/args.tmp\"\nmv \"" + dir() + "/args.tmp\" \"" + dir() +
                                           "/args\"\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // What the stand-in recorded; it runs detached, so the test waits for
    // its file (the watchdog only ends a hung test).
    std::vector<std::string> recorded() {
        const std::string file = dir() + "/args";
        // Polls up to 1000 times at 10 ms, about 10 seconds in all.
        for (int i = 0; i < 1000 && !test_support::file_exists(file); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<std::string> lines;
        std::string text = test_support::read_file(file);
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        // The file is removed so the next call waits for a fresh recording instead of reading this
        // one.
        std::remove(file.c_str());
        return lines;
    }
};

TEST_F(BrowserTest, NewwinChoosesTheWindowThroughTheBrowsersOwnOptions) {
    struct Case {
        const char* browser;
        int newwin;
        std::vector<std::string> arguments;
    };
    const std::string url = "http://example.org/a.mp3";
    // newwin 2 asks for a new window, 0 for a new tab and 1 for neither. A browser without a tab
    // option gets only the address for 0, as chromium shows.
    const Case cases[] = {
        {"firefox", 2, {"--new-window", url}},
        {"firefox", 0, {"--new-tab", url}},
        {"firefox", 1, {url}},
        {"chromium", 2, {"--new-window", url}},
        {"chromium", 0, {url}},
        {"chromium", 1, {url}},
        {"qutebrowser", 0, {"--target", "tab", url}},
        {"qutebrowser", 2, {"--target", "window", url}},
        {"epiphany", 0, {"--new-tab", url}},
        {"falkon", 2, {"--new-window", url}},
        // A browser whose options are unknown is started with the address.
        {"my-browser", 2, {url}},
        {"my-browser", 0, {url}},
    };
    test_support::TestFrontEnd front;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.browser) + " newwin " + std::to_string(c.newwin));
        project::preferences().browser = stand_in(c.browser);
        project::preferences().browser_window = c.newwin;
        ASSERT_TRUE(app::open_url(url));
        EXPECT_EQ(recorded(), c.arguments);
    }
    // No case may show an error message.
    EXPECT_TRUE(front.messages.empty());
}

TEST_F(BrowserTest, TheBrowserIsStartedDetachedAndLeavesNoChildBehind) {
    project::preferences().browser = stand_in("firefox");
    ASSERT_TRUE(app::open_url("http://example.org/"));
    // Waiting for the recording makes sure the launch has finished before the child check.
    recorded();
    // The program was started by a child that has already ended and been
    // reaped: this process has no child left, not even a zombie.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(BrowserTest, TheAddressIsNormalisedCutAndLocalFilesGetTheirPath) {
    const std::string here = std::filesystem::current_path().string();
    // Blank text gives "". Surrounding blanks are trimmed, backslashes become slashes, and a text
    // with a scheme such as mailto: is kept as it is.
    EXPECT_EQ(app::browser_target(""), "");
    EXPECT_EQ(app::browser_target("  \t\r\n"), "");
    EXPECT_EQ(app::browser_target("  http://example.org/a.mp3 \n"), "http://example.org/a.mp3");
    EXPECT_EQ(app::browser_target("http://example.org\\music\\a.mp3"),
              "http://example.org/music/a.mp3");
    EXPECT_EQ(app::browser_target("mailto:someone@example.org"), "mailto:someone@example.org");
    // Without ":" the text names a file of the current directory.
    EXPECT_EQ(app::browser_target("help/faq.html"), "file://" + here + "/help/faq.html");
    EXPECT_EQ(app::browser_target("my page.html"), "file://" + here + "/my%20page.html");
    // Long addresses are cut to 255 characters.
    EXPECT_EQ(app::browser_target("http://example.org/" + std::string(400, 'a')).size(), 255U);
}

TEST_F(BrowserTest, ATextWithoutAColonOpensThatFileOfTheCurrentDirectory) {
    project::preferences().browser = stand_in("chromium");
    project::preferences().browser_window = 1;
    ASSERT_TRUE(app::open_url("readme.html"));
    // The expected address shows that the fixture's directory is the current directory here.
    EXPECT_EQ(recorded(), std::vector<std::string>{"file://" + dir() + "/readme.html"});
}

TEST_F(BrowserTest, ACommandLineBrowserTakesItsArgumentsAndPercentS) {
    const std::string script = stand_in("viewer");
    // The "%s" word, with its quotes removed, takes the address; the other words are passed in
    // order.
    project::preferences().browser = script + " --flag '%s' --last";
    ASSERT_TRUE(app::open_url("http://example.org/"));
    EXPECT_EQ(recorded(), (std::vector<std::string>{"--flag", "http://example.org/", "--last"}));
}

TEST_F(BrowserTest, FailuresShowTheBrowserErrorAndNothingElse) {
    test_support::TestFrontEnd front;
    project::preferences().browser = dir() + "/no-such-browser";
    // A browser that does not exist fails and shows the message checked below.
    EXPECT_FALSE(app::open_url_or_report("http://example.org/"));
    // An empty text fails before any browser is asked.
    project::preferences().browser = stand_in("firefox");
    EXPECT_FALSE(app::open_url_or_report("   "));
    // Each failure gives exactly one message, with the same caption and text.
    ASSERT_EQ(front.messages.size(), 2U);
    for (const auto& [caption, text] : front.messages) {
        EXPECT_EQ(caption, "Browser Error");
        EXPECT_EQ(text,
                  "\"Unable to open the specified Browser. Please check the configuration.\"");
    }
    EXPECT_FALSE(test_support::file_exists(dir() + "/args"));
}

TEST_F(BrowserTest, WithoutAPreferenceTheDetectionIsAskedOnceAndKept) {
    struct CountingFrontEnd : test_support::TestFrontEnd {
        // Counting detections shows that the result is remembered across calls.
        std::optional<std::string> detect_browser() override {
            ++asked;
            return browser;
        }
        int asked = 0;
        std::string browser;
    } front;
    front.browser = stand_in("firefox");
    ASSERT_TRUE(app::open_url("http://example.org/1"));
    recorded();
    ASSERT_TRUE(app::open_url("http://example.org/2.html"));
    // The reset browser_window preference gives the new-window option, as browser_window 2 does
    // above.
    EXPECT_EQ(recorded(), (std::vector<std::string>{"--new-window", "http://example.org/2.html"}));
    EXPECT_EQ(front.asked, 1);
    EXPECT_EQ(app::chosen_browser(), front.browser);
    // Without a detected browser the desktop's opener is used.
    app::forget_detected_browser();
    front.browser.clear();
    // After forget_detected_browser, the front end is asked again, and an empty answer falls back.
    EXPECT_EQ(app::chosen_browser(), "xdg-open");
}

TEST_F(BrowserTest, TheDesktopsDefaultBrowserComesFromItsEntryAndBrowserComesFirst) {
    // A stand-in xdg-settings on PATH and the desktop entry it names.
    std::filesystem::create_directories(dir() + "/bin");
    test_support::write_file(dir() + "/bin/xdg-settings",
                             "#!/bin/sh\n[ \"$2\" = default-web-browser ] && echo "
                             "kde4-web-viewer.desktop\n");
    ::chmod((dir() + "/bin/xdg-settings").c_str(), 0755);
    std::filesystem::create_directories(dir() + "/data/applications/kde4");
    // The id kde4-web-viewer.desktop is found as kde4/web-viewer.desktop, with the dash standing
    // for a subdirectory. Only the [Desktop Entry] group's Exec counts, and %U is dropped.
    test_support::write_file(dir() + "/data/applications/kde4/web-viewer.desktop",
                             "[Desktop Action new]\nExec=wrong\n[Desktop Entry]\nName=Viewer\n"
                             "Exec=/opt/viewer/bin/viewer --private %U\n");
    const char* old_path = std::getenv("PATH");
    const std::string path = old_path != nullptr ? old_path : "";
    ::setenv("PATH", (dir() + "/bin:" + path).c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir() + "/data").c_str(), 1);
    EXPECT_EQ(app::find_desktop_browser(), "/opt/viewer/bin/viewer --private");
    EXPECT_EQ(app::browser_candidates().default_browser, "/opt/viewer/bin/viewer --private");
    ::setenv("BROWSER", "first-browser:second", 1);
    // BROWSER, a colon-separated list, wins over the desktop default, and its first item is taken.
    EXPECT_EQ(app::find_desktop_browser(), "first-browser");
    ::unsetenv("BROWSER");
    ::setenv("PATH", path.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
}

TEST(DesktopEntryTest, ExecCommandsLoseTheirFieldCodesAndKeepTheirWords) {
    struct Case {
        const char* entry;
        std::optional<std::string> exec;
    };
    // Field codes such as %u, %U and %F are removed, %% becomes %, and quoted words keep their
    // quotes. Blanks around "=" and CRLF line ends are accepted. No Exec, an Exec outside [Desktop
    // Entry], or one holding only a field code gives none.
    const Case cases[] = {
        {"[Desktop Entry]\nExec=firefox-esr %u\n", "firefox-esr"},
        {"[Desktop Entry]\r\nExec = chromium --incognito %U\r\n", "chromium --incognito"},
        {"[Desktop Entry]\nExec=\"/opt/My Browser/run\" --x=100%% %F\n",
         "\"/opt/My Browser/run\" --x=100%"},
        {"[Desktop Entry]\nName=No exec\n", std::nullopt},
        {"[Other]\nExec=elsewhere\n", std::nullopt},
        {"[Desktop Entry]\nExec=%u\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(app::desktop_entry_exec(c.entry), c.exec);
    }
    // Words are split as a shell would split them: single quotes, double quotes with an escaped
    // quote, and a backslash before a blank all keep the blank inside a word.
    EXPECT_EQ(app::command_words("a 'b c' \"d \\\" e\" f\\ g"),
              (std::vector<std::string>{"a", "b c", "d \" e", "f g"}));
}

}  // namespace
