/*
 * Checks the two spider lists, link_list and file_list, through the same cases: each edit must be
 * heard by a ListCheck on that list with its rows, and must leave the other list's view without
 * faults. The entries are owned by the list through unique_ptr, and a second test shows an entry
 * keeps its address while rows around it are added and removed. SetUp gives the tree a search root
 * and the project file name used by the loading case.
 */
#include "project/spider_lists.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "project/project_file.h"
#include "project/result_line.h"
#include "tests/project/model_check.h"
#include "tests/support/data_dir_test.h"

namespace {

using project::SpiderEntry;
using project::SpiderList;

// Gives each entry a name and a URL built from it, so entries differ in both.
std::unique_ptr<SpiderEntry> entry(const std::string& name) {
    auto e = std::make_unique<SpiderEntry>();
    e->node.name = name;
    e->node.url = "http://h/" + name;
    return e;
}

std::string names(const SpiderList& list) {
    std::string out;
    for (const auto& e : list.entries) out += (out.empty() ? "" : ",") + e->node.name;
    return out;
}

class SpiderListsTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        project::clear_tree();
        project::insert_search_root();
        project::project_file_name() = "test.mws";
    }
    void TearDown() override {
        // Both lists are cleared, since the cases fill one list while they watch the other.
        project::clear_list(project::link_list());
        project::clear_list(project::file_list());
        project::clear_tree();
        project::project_file_name().clear();
        DataDirTest::TearDown();
    }

    // e0,e1,e2,e3,e4
    static void fill(SpiderList& list) {
        project::clear_list(list);
        for (int i = 0; i < 5; ++i) project::add_entry(list, entry("e" + std::to_string(i)), false);
    }
};

TEST_F(SpiderListsTest, ViewsHearEachChangeBeforeAndAfterWithItsRows) {
    struct Case {
        const char* name;
        std::function<void(SpiderList&)> change;
        std::vector<std::string> heard;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"add at the tail",
         [](SpiderList& l) { project::add_entry(l, entry("n"), false); },
         {"insert 5-5"},
         "e0,e1,e2,e3,e4,n"},
        {"add at the head",
         [](SpiderList& l) { project::add_entry(l, entry("n"), true); },
         {"insert 0-0"},
         "n,e0,e1,e2,e3,e4"},
        {"remove one",
         [](SpiderList& l) { project::remove_entries(l, 2, 2); },
         {"remove 2-2"},
         "e0,e1,e3,e4"},
        {"remove a range",
         [](SpiderList& l) { project::remove_entries(l, 1, 3); },
         {"remove 1-3"},
         "e0,e4"},
        {"remove rows that are not there",
         [](SpiderList& l) {
             // Rows 3-5 run past the last row 4, -1 is below the first, and 2-1 is reversed; each
             // call removes nothing at all, not even the rows that do exist.
             project::remove_entries(l, 3, 5);
             project::remove_entries(l, -1, 0);
             project::remove_entries(l, 2, 1);
         },
         {},
         "e0,e1,e2,e3,e4"},
        {"change an entry",
         [](SpiderList& l) {
             project::change_entry(l, 3, [](SpiderEntry& e) {
                 ++e.files_found;
                 e.node.name = "e3x";
             });
         },
         {"change 3-3"},
         "e0,e1,e2,e3x,e4"},
        {"change a row that is not there",
         [](SpiderList& l) {
             project::change_entry(l, 5, [](SpiderEntry& e) { e.node.name = "never"; });
         },
         {},
         "e0,e1,e2,e3,e4"},
        {"change an entry by its node",
         [](SpiderList& l) {
             // change_any_node finds the row of the entry that holds this node, so the change is
             // heard as row 1.
             project::change_any_node(l[1].node, [](project::ProjectNode& n) { n.marked = 1; });
             EXPECT_EQ(l[1].node.marked, 1);
         },
         {"change 1-1"},
         "e0,e1,e2,e3,e4"},
        {"clear", [](SpiderList& l) { project::clear_list(l); }, {"reset"}, ""},
        {"load a project",
         [](SpiderList&) {
             project::ResultLine r;
             r.name = "n";
             r.url = "http://h/n";
             const std::string line = project::format_result_line(r);
             // One line marked "@" and one marked "*" are written, so whichever list is being
             // checked gets its one entry back after the reset.
             test_support::write_file("test.mws", "@" + line + "\n*" + line + "\n");
             EXPECT_TRUE(project::load_project());
         },
         {"reset", "insert 0-0"},
         "n"},
    };
    // Runs every case on the link list and then on the file list, watching the other list each
    // time.
    for (SpiderList* list : {&project::link_list(), &project::file_list()}) {
        SpiderList& other =
            list == &project::link_list() ? project::file_list() : project::link_list();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(list == &project::link_list() ? "links: " : "files: ") +
                         c.name);
            fill(*list);
            {
                test_support::ListCheck view(*list);
                test_support::ListCheck other_view(other);
                c.change(*list);
                EXPECT_EQ(view.heard, c.heard);
                EXPECT_EQ(view.faults, std::vector<std::string>{});
                EXPECT_EQ(view.differs(), "");
                EXPECT_EQ(other_view.faults, std::vector<std::string>{});
            }
            EXPECT_EQ(names(*list), c.after);
        }
    }
}

TEST_F(SpiderListsTest, EntriesStayWhereTheyAreInMemory) {
    SpiderList& list = project::link_list();
    fill(list);
    const SpiderEntry* kept = &list[2];
    // After 100 inserts at the head, e2 is row 102; removing rows 0-50 drops 51, leaving 49 h then
    // e0, e1, e2 at rows 49-51, and removing 49-50 puts e2 at row 49.
    for (int i = 0; i < 100; ++i) project::add_entry(list, entry("h"), true);
    project::remove_entries(list, 0, 50);  // h * 49, e0, e1, e2 ...
    project::remove_entries(list, 49, 50);
    ASSERT_EQ(project::row_of(list, &kept->node), 49);
    EXPECT_EQ(&list[49], kept);
    EXPECT_EQ(kept->node.name, "e2");
    // A default entry belongs to no list, so row_of gives -1.
    const SpiderEntry stranger;
    EXPECT_EQ(project::row_of(list, &stranger.node), -1);
}

}  // namespace
