/*
 * Checks the settings tables: the defaults of Preferences, how config files are read and written
 * through config_table, and how window placements turn to and from text. Also checks the clamps
 * applied to entered values and the packed form of the product settings file, which
 * read_settings_file opens when its last argument is true. Damaged packed files must read as
 * nothing. Each test runs in its own data directory from DataDirTest.
 */
#include <gtest/gtest.h>

#include <string>

#include "project/packed_text_file.h"
#include "project/setting_entry.h"
#include "project/settings_tables.h"
#include "project/window_placement.h"
#include "tests/support/data_dir_test.h"

namespace {

using test_support::read_file;
using test_support::write_file;

class SettingsTest : public test_support::DataDirTest {};

TEST_F(SettingsTest, DefaultsBeforeAnyFile) {
    project::Preferences p;
    EXPECT_EQ(p.connections, 4);
    EXPECT_EQ(p.timeout_ms, 4000);
    EXPECT_EQ(p.browser_window, 2);
    EXPECT_EQ(p.link_list_limit, 200);
    EXPECT_EQ(p.last_id, 10);
    EXPECT_EQ(p.files_store_limit, 1000000);
    EXPECT_EQ(p.firewall_port, 80);
    EXPECT_EQ(p.proxy_port, 80);
    EXPECT_EQ(p.modrep, 1);
    EXPECT_FALSE(p.engine_selection.has_value());
    // 46 keys, keepalive, and the three event sounds.
    EXPECT_EQ(project::config_table(p).size(), 50u);
    EXPECT_FALSE(p.sound_start || p.sound_exit || p.sound_submit);
    EXPECT_EQ(p.download_limit_mb, 4096);
    EXPECT_EQ(p.page_limit_kb, 8192);
    EXPECT_EQ(p.robots, 1);
    EXPECT_EQ(p.host_delay_ms, 0);
    EXPECT_EQ(p.per_host, 3);
    EXPECT_EQ(p.keepalive, 1);
    EXPECT_EQ(p.fetch_deadline_s, 120);
    EXPECT_EQ(project::settings_table(project::product_settings()).size(), 11u);
}

// Of the nine lines, seven match a key: "agent =" fails because a space comes before "=", and
// "unknown" is no key. Values keep everything after the first "=", lose trailing spaces and CR,
// read leading digits only, read empty as 0 and stop at the int limit.
TEST_F(SettingsTest, ReadingMatchesKeysWithoutCaseAndDirectlyBeforeEquals) {
    write_file("config.ini",
               "FHOST=proxy.local\nfport=3128  \r\nagent =ignored\ntimeout=12abc\npackcount=\n"
               "browser=firefox=esr\nunknown=1\nmaxid=-7\nversion=99999999999\n");
    project::Preferences p;
    p.user_agent = "from before";
    EXPECT_EQ(project::read_settings_file("config.ini", project::config_table(p)), 7);
    EXPECT_EQ(p.firewall_host, "proxy.local");
    EXPECT_EQ(p.firewall_port, 3128);
    // The text set before reading was cleared, and config.ini has no line that sets it again.
    EXPECT_FALSE(p.user_agent.has_value());  // texts are released before reading
    EXPECT_EQ(p.timeout_ms, 12);
    EXPECT_EQ(p.connections, 0);
    EXPECT_EQ(p.browser, "firefox=esr");
    EXPECT_EQ(p.last_id, -7);
    EXPECT_EQ(p.version, 2147483647);
    EXPECT_EQ(project::read_settings_file("absent.ini", project::config_table(p)), 0);
}

TEST_F(SettingsTest, WritingFollowsTheTableAndSkipsEmptyTexts) {
    project::Preferences p;
    p.browser = "";
    p.project_file = "music.mws";
    p.engine_selection = "X0";
    p.main_placement = {10, 20, 800, 600, 1, {{5, 6}}};
    // The count returned is the number of lines written; the empty browser text writes no line at
    // all.
    EXPECT_EQ(project::write_settings_file("config.ini", project::config_table(p)), 30);
    std::string text = read_file("config.ini");
    EXPECT_EQ(text.rfind("file=music.mws\ns_sEngineE=X0\npackcount=4\n", 0), 0u) << text;
    EXPECT_NE(
        text.find("\nd_main=10,20,800,600,1,5,6\nd_spider=0,0,0,0,0\nftype=0\nfport=80\nhport=80\n"
                  "maxdownload=4096\nmaxpage=8192\nmaxtime=120\nrobots=1\nhostdelay=0\nperhost=3\n"
                  "keepalive=1\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("browser"), std::string::npos);

    project::Preferences back;
    // Giving back one splitter slot matches the shape of p's placement, so the text written from
    // back can equal the text written from p.
    back.main_placement.splitters.resize(1);
    project::read_settings_file("config.ini", project::config_table(back));
    EXPECT_EQ(project::settings_text(project::config_table(back)), text);
}

TEST_F(SettingsTest, Placements) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"1,2,3,4,2", "1,2,3,4,2,7,8"},  // five numbers leave the splitter alone
        {"1,2", "1,2,30,40,0,7,8"},      // missing numbers leave their fields
        {"1,2,3,4,0,100,-200,", "1,2,3,4,0,100,-200"},
        {"1,2,3,4,0,99999,5", "1,2,3,4,0,32767,5"},  // a splitter offset is 16 bits
        {"junk", "0,0,30,40,0,7,8"},
    };
    for (const Case& c : cases) {
        // Every case starts from this placement, so fields the text leaves out show as 30, 40, 0
        // or 7,8.
        project::WindowPlacement p{0, 0, 30, 40, 0, {{7, 8}}};
        project::placement_from_text(p, c.text);
        EXPECT_EQ(project::placement_to_text(p), c.expected) << c.text;
    }
}

TEST_F(SettingsTest, EnteredValuesAreBroughtIntoRange) {
    // Timeouts below 50 become 2000, those above 64000 become 64000, and 50 itself stays;
    // connections are held between 1 and 20.
    EXPECT_EQ(project::clamp_timeout(49), 2000);
    EXPECT_EQ(project::clamp_timeout(70000), 64000);
    EXPECT_EQ(project::clamp_timeout(50), 50);
    EXPECT_EQ(project::clamp_connections(-1), 1);
    EXPECT_EQ(project::clamp_connections(0), 1);
    EXPECT_EQ(project::clamp_connections(21), 20);
    EXPECT_EQ(project::clamp_connections(8), 8);
}

TEST_F(SettingsTest, PackedSettingsFile) {
    // The text has CRLF, a blank line, a lone CR and trailing spaces; reading it yields exactly
    // three values, with the spaces after the URL trimmed.
    std::string text = "_TITLE=Packed title\r\n\r\nURL_HOME=http://h/  \r_LANGUAGE=de.txt";
    ASSERT_TRUE(project::write_packed_file("settings.dat", text));
    std::string bytes = read_file("settings.dat");
    // A packed file begins with these four fixed bytes.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x1a\x6a\xe7\x01", 4));
    project::ProductSettings s;
    EXPECT_EQ(project::read_settings_file("settings.dat", project::settings_table(s), true), 3);
    EXPECT_EQ(s.title, "Packed title");
    EXPECT_EQ(s.url_home, "http://h/");
    EXPECT_EQ(s.language, "de.txt");
    // Plain text is read as lines.
    write_file("settings.dat", "_TITLE=Plain\n");
    EXPECT_EQ(project::read_settings_file("settings.dat", project::settings_table(s), true), 1);
    EXPECT_EQ(s.title, "Plain");
    // Reading releases the earlier texts first, so the URL read from the packed file is gone.
    EXPECT_FALSE(s.url_home.has_value());
}

TEST_F(SettingsTest, DamagedPackedFilesAreUnreadable) {
    const std::string good = project::pack_text("_TITLE=x");
    // Writes n, low byte first, into bytes 4 to 7 of a good packed text.
    auto with_length = [&](uint32_t n) {
        std::string b = good;
        for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        return b;
    };
    std::string truncated = good.substr(0, good.size() - 3);
    std::string flipped = good;
    flipped[10] = static_cast<char>(flipped[10] ^ 0x55);
    // Each of these must fail to unpack: impossible lengths, a length of 4 or 100, a cut tail, one
    // changed byte, or a header alone; read_settings_file then sets nothing and returns 0.
    const std::string damaged[] = {with_length(0xFFFFFFFF),
                                   with_length(0x7FFFFFFF),
                                   with_length(4),
                                   with_length(100),
                                   truncated,
                                   flipped,
                                   good.substr(0, 6)};
    for (const std::string& bytes : damaged) {
        EXPECT_FALSE(project::unpack_text(bytes).has_value());
        write_file("settings.dat", bytes);
        project::ProductSettings s;
        EXPECT_EQ(project::read_settings_file("settings.dat", project::settings_table(s), true), 0);
    }
    EXPECT_EQ(project::unpack_text(good), "_TITLE=x");
    EXPECT_EQ(project::unpack_text(project::pack_text("")), "");
}

}  // namespace
