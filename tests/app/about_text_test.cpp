// The About text: its placeholders, /proc/meminfo, and about.rtf over the
// built-in text.
#include "app/about_text.h"

#include <gtest/gtest.h>

#include <string>

#include "app/rtf_text.h"
#include "project/settings_tables.h"
#include "tests/support/data_dir_test.h"

namespace {

class AboutTextTest : public test_support::DataDirTest {};

TEST_F(AboutTextTest, EveryPlaceholderIsFilled) {
    app::ProductTexts p;
    p.product = "Dravonel";
    p.version = "0.1.0";
    p.version2 = "0.1.0 (Media Search)";
    p.copyright = "Copyright {us}";
    p.home = "https://home/";
    p.faq = "faq.html";
    p.support = "https://support/";
    // This is 8 GiB at a load of 37. The expectation shows 8193 MB for the 8192 MiB, and $FREE as
    // 63%, which is 100 minus the load.
    const app::MemoryInfo memory{8ULL << 30, 37};
    const std::string filled = app::fill_about_placeholders(
        "$PRODUCT $VERSION2 $VERSION|$MEMORY|$FREE|$OS|$COPYRIGHT|[$MESSAGE]|$HOME $HOME|$FAQ|"
        "$SUPPORT $SUPPORT",
        p, memory, "Linux 6.1.0 x86_64");
    EXPECT_EQ(filled,
              "Dravonel 0.1.0 (Media Search) 0.1.0|8193 MB|63%|Linux 6.1.0 x86_64|"
              "Copyright \\{us\\}|[]|https://home/ https://home/|faq.html|"
              "https://support/ https://support/");
}

TEST_F(AboutTextTest, MemoryComesFromMeminfo) {
    struct Case {
        const char* text;
        std::optional<uint64_t> total;
        int load;
    };
    // The load is 100 minus available over total: 4000000 of 16000000 kB gives 75. Without
    // MemAvailable, MemFree is used (500 of 1000 gives 50). More available than total stops at 0,
    // and no free figure gives 100. A missing or zero MemTotal gives none.
    const Case cases[] = {
        {"MemTotal:  16000000 kB\nMemFree:  1000000 kB\nMemAvailable:  4000000 kB\n",
         16000000ULL * 1024, 75},
        {"MemTotal: 1000 kB\nMemFree: 500 kB\n", 1000ULL * 1024, 50},  // older kernels
        {"MemTotal: 1000 kB\nMemAvailable: 2000 kB\n", 1000ULL * 1024, 0},
        {"MemTotal: 1000 kB\n", 1000ULL * 1024, 100},
        {"MemFree: 10 kB\n", std::nullopt, 0},
        {"MemTotal: 0 kB\n", std::nullopt, 0},
        {"MemTotal:99999999999999999999999 kB\n", std::nullopt, -1},
        {"", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<app::MemoryInfo> m = app::parse_meminfo(c.text);
        // A load of -1 marks the overflowing total, which only has to be parsed without failing.
        if (c.load < 0) continue;  // only must not fail
        ASSERT_EQ(m.has_value(), c.total.has_value());
        if (!m) continue;
        EXPECT_EQ(m->total_bytes, *c.total);
        EXPECT_EQ(m->load_percent, c.load);
    }
    // These values come from the running system, so only plausibility is checked.
    EXPECT_GT(app::system_memory().total_bytes, 0U);
    EXPECT_EQ(app::system_name().rfind("Linux ", 0), 0U);
}

TEST_F(AboutTextTest, AboutRtfReplacesTheBuiltInText) {
    // Settings are reset before and after, so the home page is the one set here and later tests
    // start from defaults.
    project::product_settings() = {};
    project::product_settings().url_home = "https://dravonel.example/";
    std::string shown = app::rtf_to_plain_text(app::about_document());
    EXPECT_NE(shown.find("Dravonel"), std::string::npos);
    EXPECT_NE(shown.find("https://dravonel.example/"), std::string::npos);
    EXPECT_NE(shown.find(" MB, "), std::string::npos);
    EXPECT_EQ(shown.find('$'), std::string::npos) << shown;
    // A file of this name replaces the built-in text; its placeholders are filled too, and \par
    // ends as a line break.
    test_support::write_file("about.rtf", "{\\rtf1 Mine: $PRODUCT on $OS\\par}");
    shown = app::rtf_to_plain_text(app::about_document());
    EXPECT_EQ(shown, "Mine: Dravonel on " + app::system_name() + "\n");
    project::product_settings() = {};
}

}  // namespace
