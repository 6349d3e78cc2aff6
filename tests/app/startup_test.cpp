/*
 * Tests start-up and close-down of the application. start_up reads preferences, product settings,
 * the ignore list, genres, engine profiles, language files and the proxy and browser from the
 * working data directory and the environment, and close_down writes config.ini and custom.dat
 * back. StartupTest empties the process-wide preferences and product settings before each test and
 * releases every table start_up fills afterwards, so no test sees another's state. Reports are
 * observed through CapturedMessages, whose entries pair a title with the message text.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/log.h"
#include "project/genres.h"
#include "project/language.h"
#include "project/packed_text_file.h"
#include "project/settings_tables.h"
#include "rules/engine_profile.h"
#include "rules/search_rule.h"
#include "tests/support/data_dir_test.h"

namespace {

using test_support::read_file;
using test_support::write_file;

// A fixed proxy installed in place of the platform reader, so adoption can be checked against a
// known host and port.
std::optional<app::SystemProxy> test_proxy() {
    return app::SystemProxy{"Proxy.Local", 3128};
}

class StartupTest : public test_support::DataDirTest {
  protected:
    // Preferences and product settings are globals; without this reset start_up would see the
    // values a previous test left behind.
    void SetUp() override {
        DataDirTest::SetUp();
        project::preferences() = {};
        project::product_settings() = {};
    }
    void TearDown() override {
        // Some tests install their own proxy reader and help-viewer hook, so the reader is unset
        // here and every table start_up can fill is released, keeping later tests independent of
        // order.
        app::set_system_proxy_reader(nullptr);
        rules::release_profiles();
        rules::release_rule_table();
        project::genre_table().clear();
        project::release_language();
        project::preferences() = {};
        core::set_logging_off(false);
        DataDirTest::TearDown();
    }

    // Writes the three data files start_up otherwise reports as missing; ignore.dat carries
    // padding, a blank line and a CRLF ending so trimming and skipping of empty lines are
    // exercised.
    static void seed() {
        write_file("settings.dat", "_TITLE=Test\n");
        write_file("ignore.dat", "  ads.example \n\nclick.example\r\n");
        write_file("engines.dat", "NAME=A\nNAME=B\n");
    }
};

TEST_F(StartupTest, FirstRunWithoutPreferences) {
    seed();
    test_support::CapturedMessages messages;
    // Default options leave logging off, which is why no Default.log appears.
    app::start_up({});
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(core::logging_off());
    EXPECT_FALSE(test_support::file_exists("Default.log"));
    EXPECT_TRUE(std::filesystem::is_directory("Download"));
    EXPECT_EQ(project::preferences().file, "default.mws");
    EXPECT_EQ(project::preferences().timeout, 4000);
    EXPECT_EQ(project::product_settings().title, "Test");
    EXPECT_EQ(app::ignore_list(), (std::vector<std::string>{"ads.example", "click.example"}));
    EXPECT_EQ(project::genre_table().back().name, "All Genres");
    ASSERT_EQ(rules::profile_list().size(), 2u);
    // With two profiles, deselecting the second is saved by close_down as the selection string X0,
    // one character per profile.
    rules::profile_list()[1]->selected = false;
    app::close_down();
    std::string config = read_file("config.ini");
    EXPECT_NE(config.find("file=default.mws\ns_sEngineE=X0\n"), std::string::npos) << config;
    EXPECT_NE(config.find("help=0\n"), std::string::npos);
    EXPECT_EQ(read_file("custom.dat").rfind("TIME=", 0), 0u);
}

TEST_F(StartupTest, MissingFilesAreReportedAndStartUpGoesOn) {
    test_support::CapturedMessages messages;
    app::start_up({});
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[0].second, "ERROR W202: Unable to load 'settings.dat'");
    EXPECT_EQ(messages.shown[1].second, "ERROR W115: Unable to open file 'ignore.dat'");
    EXPECT_EQ(messages.shown[2].second, "Unable to Load File 'engines.dat'");
    for (const auto& m : messages.shown) EXPECT_EQ(m.first, "Error");
    // A settings.dat without one known key counts as unreadable.
    write_file("settings.dat", "nothing=here\n");
    messages.shown.clear();
    app::load_settings();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].second, "ERROR W202: Unable to load 'settings.dat'");
}

TEST_F(StartupTest, SavedSelectionSurvivesARunWithoutProfiles) {
    // No engines.dat is written, so no profiles load; the stored selection must still be written
    // back unchanged.
    write_file("config.ini", "s_sEngineE=0X\n");
    test_support::CapturedMessages messages;
    app::start_up({});
    app::close_down();
    EXPECT_NE(read_file("config.ini").find("s_sEngineE=0X\n"), std::string::npos);
}

TEST_F(StartupTest, DeletePreferenceRemovesOnlyAFileOfTheDataDirectory) {
    seed();
    write_file("old.exe", "x");
    std::filesystem::create_directory("sub");
    write_file("sub/keep", "x");
    // A delete= entry removes the named file on load and the preference is cleared afterwards; a
    // path into a subdirectory is left in place.
    write_file("config.ini", "delete=old.exe\n");
    app::load_settings();
    EXPECT_FALSE(test_support::file_exists("old.exe"));
    EXPECT_FALSE(project::preferences().delete_file.has_value());
    write_file("config.ini", "delete=sub/keep\n");
    app::load_settings();
    EXPECT_TRUE(test_support::file_exists("sub/keep"));
}

TEST_F(StartupTest, LanguageFromSettingsOrLangTxt) {
    seed();
    // Packed language files hold '\r'-separated fields: a lang= header, then key=translation
    // pairs.
    ASSERT_TRUE(project::write_packed_file("lang.dat", "lang=Default\rE=a\rT=b\r"));
    ASSERT_TRUE(project::write_packed_file("fr.dat", "lang=French\rE=a\rT=c\r"));
    app::load_settings();  // no lang.txt: nothing is loaded
    EXPECT_EQ(project::translate_string("a"), "a");
    // The presence of lang.txt is what makes lang.dat load, turning a into b.
    write_file("lang.txt", "source");
    app::load_settings();
    EXPECT_EQ(project::translate_string("a"), "b");
    // _LANGUAGE names fr.txt, yet the French strings come from fr.dat.
    write_file("settings.dat", "_LANGUAGE=fr.txt\n");
    app::load_settings();
    EXPECT_EQ(project::translate_string("a"), "c");
}

TEST_F(StartupTest, SystemProxyIsAdoptedButNotStored) {
    seed();
    app::set_system_proxy_reader(test_proxy);
    // ftype=-1 asks for the system proxy: its host and port are adopted with type 1, but
    // close_down stores no fhost and a port of 0.
    write_file("config.ini", "ftype=-1\n");
    test_support::CapturedMessages messages;
    app::start_up({});
    EXPECT_EQ(project::preferences().fhost, "Proxy.Local");
    EXPECT_EQ(project::preferences().fport, 3128);
    EXPECT_EQ(project::preferences().ftype, 1);
    app::close_down();
    std::string config = read_file("config.ini");
    EXPECT_EQ(config.find("fhost"), std::string::npos);
    EXPECT_NE(config.find("fport=0\n"), std::string::npos);

    // A host of the user's own is neither replaced nor dropped.
    write_file("config.ini", "fhost=mine.local\nfport=8080\nftype=2\n");
    app::start_up({});
    EXPECT_EQ(project::preferences().fhost, "mine.local");
    EXPECT_EQ(project::preferences().ftype, 2);
    app::close_down();
    EXPECT_NE(read_file("config.ini").find("fhost=mine.local\n"), std::string::npos);
}

// The platform's proxy comes from the environment, read as the system's
// list for http.
TEST_F(StartupTest, SystemProxyFromTheEnvironment) {
    seed();
    // The platform reader takes host and port from http_proxy, here Env.Proxy and 8118.
    app::set_system_proxy_reader(app::platform_system_proxy);
    ::setenv("http_proxy", "http://Env.Proxy:8118/", 1);
    test_support::CapturedMessages messages;
    app::start_up({});
    EXPECT_EQ(project::preferences().fhost, "Env.Proxy");
    EXPECT_EQ(project::preferences().fport, 8118);
    EXPECT_EQ(project::preferences().ftype, 1);
    app::close_down();
    EXPECT_EQ(read_file("config.ini").find("fhost"), std::string::npos);

    // Enabled, but no entry applies to http: the type still becomes 1.
    ::setenv("http_proxy", "socks5://s:1080", 1);
    write_file("config.ini", "ftype=0\n");
    app::start_up({});
    EXPECT_FALSE(project::preferences().fhost.has_value());
    EXPECT_EQ(project::preferences().ftype, 1);
    app::close_down();
    ::unsetenv("http_proxy");
}

// Kept outside the fixture so the captureless hook lambda can count calls.
int help_viewers = 0;

TEST_F(StartupTest, BrowserIsDetectedOnlyWhenNoneIsSet) {
    seed();
    test_support::CapturedMessages messages;
    help_viewers = 0;  // counted afresh when the tests are repeated
    app::front_end_hooks().create_help_viewer = [] { ++help_viewers; };
    ::setenv("BROWSER", "firefox:chromium", 1);
    app::start_up({});
    EXPECT_EQ(project::preferences().browser, "firefox");
    EXPECT_EQ(help_viewers, 1);
    app::close_down();
    // Each run is ended with both close_down and shut_down before start_up is called again.
    app::shut_down();
    write_file("config.ini", "browser=my-browser\n");
    app::start_up({});
    EXPECT_EQ(project::preferences().browser, "my-browser");
    app::close_down();
    app::shut_down();
    ::unsetenv("BROWSER");
    // With no saved browser and BROWSER unset, start_up leaves the preference empty.
    std::remove("config.ini");
    app::start_up({});
    EXPECT_FALSE(project::preferences().browser.has_value());
    app::front_end_hooks() = {};
}

TEST_F(StartupTest, KeepLogWritesTheBannerAndTheCreationReport) {
    seed();
    // The old log must be replaced, not appended to: afterwards it starts with the banner for
    // profile A.
    write_file("SearchRules.log", "old");
    app::start_up({true});
    EXPECT_FALSE(core::logging_off());
    EXPECT_NE(read_file("Default.log").find("Log begun"), std::string::npos);
    EXPECT_EQ(
        read_file("SearchRules.log").rfind("=======================\nProcessing rules for: A\n", 0),
        0u);
}

TEST_F(StartupTest, UnwritablePreferencesAreReported) {
    seed();
    // A directory in place of config.ini makes saving fail, reported as W114 after close_down.
    std::filesystem::create_directory("config.ini");
    test_support::CapturedMessages messages;
    app::start_up({});
    app::close_down();
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().second, "ERROR W114: Unable to open file 'config.ini'");
}

}  // namespace
