// The rules the main window follows that need no window: which commands
// are available, the images of a node, the order pages of Play It and Buy
// It, the sort keys and the type-ahead of the results list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/command_states.h"
#include "app/node_images.h"
#include "app/order_pages.h"
#include "app/results_order.h"
#include "project/settings_tables.h"
#include "tests/support/data_dir_test.h"

namespace {

using app::MenuItem;
using project::ProjectNode;

// Builds a detached node with only its type, URL and status set; an empty url leaves the node
// without an address. The SetUp tree and the image table both use it.
std::unique_ptr<ProjectNode> make(int16_t type, const std::string& url = {}, uint16_t status = 0) {
    auto n = std::make_unique<ProjectNode>();
    n->type = type;
    n->url = url;
    n->status = status;
    return n;
}

// Builds a menu context where only the item has to be given. By default nothing is selected, the
// tree has the focus rather than the results list, no job runs and there is something to paste.
// Each case changes just the fields its rule depends on.
app::MenuContext on(const ProjectNode* item, const ProjectNode* selected = nullptr,
                    bool in_results = false, bool job_running = false, bool paste_empty = false) {
    app::MenuContext c;
    c.item = item;
    c.selected = selected;
    c.in_results = in_results;
    c.job_running = job_running;
    c.paste_empty = paste_empty;
    return c;
}

class MainWindowRulesTest : public test_support::DataDirTest {
  protected:
    // The tree holds the search root with one found file, and a top-level folder with a file link,
    // a URL link and an inner folder that has a file link of its own. It also holds an empty
    // top-level folder and a top-level URL link with a folder under it, which holds a file link.
    // Passing nullptr to append_node gives the top-level nodes.
    void SetUp() override {
        DataDirTest::SetUp();
        app::reset_app_state();
        root = project::insert_search_root();
        found = project::append_node(root, make(project::kFileLink, "http://h/a.mp3"));
        folder = project::append_node(nullptr, make(project::kFolder));
        empty = project::append_node(nullptr, make(project::kFolder));
        file = project::append_node(folder, make(project::kFileLink, "http://h/b.mp3"));
        url = project::append_node(folder, make(project::kUrlLink, "http://h/"));
        inner = project::append_node(folder, make(project::kFolder));
        project::append_node(inner, make(project::kFileLink));
        url_top = project::append_node(nullptr, make(project::kUrlLink));
        under_url = project::append_node(url_top, make(project::kFolder));
        project::append_node(under_url, make(project::kFileLink));
    }
    void TearDown() override {
        app::reset_app_state();
        DataDirTest::TearDown();
    }

    ProjectNode* root = nullptr;
    ProjectNode* found = nullptr;
    ProjectNode* folder = nullptr;
    ProjectNode* empty = nullptr;
    ProjectNode* file = nullptr;
    ProjectNode* url = nullptr;
    ProjectNode* inner = nullptr;
    ProjectNode* url_top = nullptr;
    ProjectNode* under_url = nullptr;
};

TEST_F(MainWindowRulesTest, ButtonsFollowTheSelectedNode) {
    struct Case {
        const char* name;
        const ProjectNode* selected;
        bool new_nodes, refresh, play;
    };
    // The new-node and refresh buttons need a folder that has children and does not sit under a
    // URL link; the search root and the empty folder fail as well. Play follows only file links,
    // whether found or favourite.
    const Case cases[] = {
        {"nothing selected", nullptr, false, false, false},
        {"a favourite folder with children", folder, true, true, false},
        {"a folder inside it", inner, true, true, false},
        {"an empty folder", empty, false, false, false},
        {"the search root", root, false, false, false},
        {"a found file", found, false, false, true},
        {"a file link of a favourite", file, false, false, true},
        {"a URL link", url, false, false, false},
        {"a folder under a top-level URL link", under_url, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::new_nodes_enabled(c.selected), c.new_nodes);
        EXPECT_EQ(app::refresh_enabled(c.selected), c.refresh);
        EXPECT_EQ(app::file_link_selected(c.selected), c.play);
    }
    // As the case message reads it, the second argument says the list has the focus and the third
    // that it has rows. With the list focused, verify needs rows; otherwise a folder with children
    // is enough, and nothing or an empty folder is not.
    EXPECT_FALSE(app::verify_enabled(nullptr, false, false));
    EXPECT_FALSE(app::verify_enabled(empty, false, false));
    EXPECT_TRUE(app::verify_enabled(folder, false, false));
    EXPECT_FALSE(app::verify_enabled(file, true, false)) << "the list has the focus, no rows";
    EXPECT_TRUE(app::verify_enabled(file, true, true));
}

TEST_F(MainWindowRulesTest, ContextMenuItemsAreGreyedByTheirRules) {
    struct Case {
        const char* name;
        app::MenuContext context;
        MenuItem item;
        bool greyed;
    };
    // Without a target item every entry is greyed except Select All. The root cannot be copied,
    // deleted or opened, and of the shown types only file links can be opened. Verify, Download
    // and Refresh are greyed while a job runs. New is greyed in the results list of a URL link or
    // of the root, and Paste when there is nothing to paste.
    const Case cases[] = {
        {"Copy off any item", on(nullptr), MenuItem::kCopy, true},
        {"Delete off any item", on(nullptr), MenuItem::kDelete, true},
        {"Open off any item", on(nullptr), MenuItem::kOpen, true},
        {"Copy on a file", on(file), MenuItem::kCopy, false},
        {"Copy on the root", on(root), MenuItem::kCopy, true},
        {"Delete on the root", on(root), MenuItem::kDelete, true},
        {"Delete on a folder", on(folder), MenuItem::kDelete, false},
        {"Open on a file", on(file), MenuItem::kOpen, false},
        {"Open on a folder", on(folder), MenuItem::kOpen, true},
        {"Open on a URL link", on(url), MenuItem::kOpen, true},
        {"Open on the root", on(root), MenuItem::kOpen, true},
        {"Verify while a job runs", on(file, file, true, true), MenuItem::kVerify, true},
        {"Verify when idle", on(file, file, true, false), MenuItem::kVerify, false},
        {"Download while a job runs", on(file, file, true, true), MenuItem::kDownload, true},
        {"Refresh while a job runs", on(folder, folder, false, true), MenuItem::kRefresh, true},
        {"Refresh on an empty folder", on(empty), MenuItem::kRefresh, true},
        {"Refresh on a folder", on(folder), MenuItem::kRefresh, false},
        {"Paste with nothing to paste", on(file, file, false, false, true), MenuItem::kPaste, true},
        {"Paste with something", on(file, file, false, false, false), MenuItem::kPaste, false},
        {"New in the list of a URL link", on(file, url, true), MenuItem::kNew, true},
        {"New in the list of the root", on(nullptr, root, true), MenuItem::kNew, true},
        {"New in the list of a folder", on(nullptr, folder, true), MenuItem::kNew, false},
        {"New in the tree on the root", on(root, root, false), MenuItem::kNew, false},
        {"Select All always", on(nullptr), MenuItem::kSelectAll, false},
    };
    for (const Case& c : cases) {
        // The case name is streamed into the failure message, so a failing row names itself.
        EXPECT_EQ(app::greyed(c.item, c.context), c.greyed) << c.name;
    }
}

TEST_F(MainWindowRulesTest, ImagesFollowStatusTypeAndExtension) {
    struct Case {
        const char* url;
        int16_t type;
        uint16_t status;
        int row, tree;
    };
    // Tree images go by the extension of the URL's path with case ignored: .m3u and .mpa count
    // with mp3, while a host ending in .mp3 and an empty URL both give kTreeOther. Status 0x200
    // turns mp2, mp3 and ra into their sample forms. Row images follow the status on links, but
    // folders and the search root stay plain whatever their status.
    const Case cases[] = {
        {"http://h/a.MP3", project::kFileLink, 0, app::kRowPlain, app::kTreeMp3},
        {"http://h/a.m3u", project::kFileLink, 0x200, app::kRowPlain, app::kTreeMp3Sample},
        {"http://h/a.mpa", project::kFileLink, 0x4, app::kRowFound, app::kTreeMp3},
        {"http://h/a.mp2", project::kFileLink, 0x84, app::kRowFoundUnverified, app::kTreeMp2},
        {"http://h/a.mp2", project::kFileLink, 0x200, app::kRowPlain, app::kTreeMp2Sample},
        {"http://h/a.rm", project::kFileLink, 0x8, app::kRowFailed, app::kTreeRa},
        {"http://h/a.ra", project::kFileLink, 0x288, app::kRowFailedUnverified, app::kTreeRaSample},
        {"http://h/a.mid", project::kFileLink, 0x1008, app::kRowFlagged, app::kTreeMid},
        {"http://h/a.wav", project::kFileLink, 0, app::kRowPlain, app::kTreeWav},
        {"http://h.mp3/file", project::kFileLink, 0, app::kRowPlain, app::kTreeOther},
        {"", project::kFileLink, 0, app::kRowPlain, app::kTreeOther},
        {"http://h/", project::kUrlLink, 0x4, app::kRowFound, app::kTreeUrl},
        {"http://h/", project::kUrlLink, 0x8, app::kRowFailed, app::kTreeUrlFailed},
        {"", project::kFolder, 0x4, app::kRowPlain, app::kTreeFolder},
        {"", project::kSearchRoot, 0, app::kRowPlain, app::kTreeFolder},
    };
    for (const Case& c : cases) {
        // Each row gets its own node, so no status or URL carries over from the row before.
        const auto n = make(c.type, c.url, c.status);
        SCOPED_TRACE(std::string(c.url) + " status " + std::to_string(c.status));
        EXPECT_EQ(app::row_image(*n), c.row);
        EXPECT_EQ(app::tree_image(*n), c.tree);
    }
    // At status 0x200 a mid file still shows a state image, but sample_only is set only for the
    // families the message names. A URL link with status 0 shows none at all.
    const auto mid = make(project::kFileLink, "http://h/a.mid", 0x200);
    EXPECT_TRUE(app::state_image(*mid).shown);
    EXPECT_FALSE(app::state_image(*mid).sample_only) << "only mp2, mp3 and ra have samples";
    EXPECT_TRUE(app::state_image(*make(project::kFileLink, "x.ra", 0x200)).sample_only);
    EXPECT_FALSE(app::state_image(*make(project::kUrlLink, "x.mp3")).shown);
}

TEST_F(MainWindowRulesTest, PlayItAndBuyItFindTheOrderPage) {
    // The maker's home page gets order.html appended for numbered orders, and url_buy2 is the
    // prefix for other order texts.
    project::product_settings().url_home = "http://maker.example/";
    project::product_settings().url_buy2 = "http://shop.example/buy?";
    ProjectNode n;
    n.url = "http://h/a.mp3";
    n.source = "http://h/";

    // A nonzero number such as 42 gives Play It two openings: the file itself in the current
    // window, then the maker's order page for item 42 in a new one. Buy It returns that same page.
    n.order = "42";
    const std::vector<app::Opening> numbered = app::play_it(n);
    ASSERT_EQ(numbered.size(), 2U);
    EXPECT_EQ(numbered[0].address, "http://h/a.mp3");
    EXPECT_FALSE(numbered[0].new_window);
    EXPECT_EQ(numbered[1].address, "http://maker.example/order.html?item=42");
    EXPECT_TRUE(numbered[1].new_window);
    EXPECT_EQ(app::buy_it(n), "http://maker.example/order.html?item=42");

    // An order of 0 is not used as an item number: Play It's second opening becomes the source
    // page, and Buy It appends the text 0 to url_buy2.
    n.order = "0";
    EXPECT_EQ(app::play_it(n)[1].address, "http://h/") << "else the source";
    EXPECT_EQ(app::buy_it(n), "http://shop.example/buy?0");
    // Without a source, Play It opens the order text itself. Once the buy_base_address preference
    // is set, it replaces url_buy2 as the prefix, and an order that is already a full address is
    // returned unchanged.
    n.order = "cd/77";
    n.source.clear();
    EXPECT_EQ(app::play_it(n)[1].address, "cd/77") << "else the order text";
    EXPECT_EQ(app::buy_it(n), "http://shop.example/buy?cd/77");
    project::preferences().buy_base_address = "http://news.example/";
    EXPECT_EQ(app::buy_it(n), "http://news.example/cd/77");
    n.order = "http://elsewhere.example/x";
    EXPECT_EQ(app::buy_it(n), "http://elsewhere.example/x");
    // An empty order leaves Play It with the file alone and Buy It with an empty address.
    n.order.clear();
    EXPECT_EQ(app::play_it(n).size(), 1U);
    EXPECT_EQ(app::buy_it(n), "");
}

TEST_F(MainWindowRulesTest, RowsSortByTheirColumnsKeys) {
    ProjectNode a;
    ProjectNode b;
    a.name = "apple";
    b.name = "Banana";
    a.status = 10;
    b.status = 9;
    a.url = "http://B/";
    b.url = "http://a/";
    b.date = "2001";
    EXPECT_LT(app::compare_rows(a, b, app::kColumnTitle), 0) << "names ignore case";
    EXPECT_GT(app::compare_rows(a, b, app::kColumnState), 0) << "status as a number";
    EXPECT_GT(app::compare_rows(a, b, app::kColumnUrl), 0);
    EXPECT_LT(app::compare_rows(a, b, app::kColumnSize), 0) << "an absent date sorts as empty";
    EXPECT_EQ(app::compare_rows(a, b, app::kColumnSource), 0);
}

TEST_F(MainWindowRulesTest, TypeAheadFindsTheNextRowWrappingOnce) {
    // The search starts after the current row and wraps round once, matching row names that begin
    // with the typed text, whatever its case. For example, from row 2 (bravo), b wraps to row 1
    // (Beta). The current row itself is tried last, -1 as the current row starts at the top, and
    // -1 is returned when nothing matches.
    const std::vector<std::string> rows = {"alpha", "Beta", "bravo", "charlie"};
    auto name = [&](int r) -> const std::string& { return rows[static_cast<std::size_t>(r)]; };
    EXPECT_EQ(app::type_ahead_row(4, 0, "b", name), 1);
    EXPECT_EQ(app::type_ahead_row(4, 1, "B", name), 2);
    EXPECT_EQ(app::type_ahead_row(4, 2, "b", name), 1) << "wraps to the top";
    EXPECT_EQ(app::type_ahead_row(4, 0, "a", name), 0) << "the current row comes last";
    EXPECT_EQ(app::type_ahead_row(4, -1, "c", name), 3);
    EXPECT_EQ(app::type_ahead_row(4, 0, "z", name), -1);
}

}  // namespace
