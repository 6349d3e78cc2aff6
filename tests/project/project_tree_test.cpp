/*
 * Checks that every edit to the project tree reports itself to a listening view and leaves the
 * tree in the expected shape, and that row lookups agree with the tree. Each case rebuilds the
 * same sample tree with build_sample, opens a TreeCheck view, runs one change and compares what
 * the view heard, its faults and its differs() result with the case. The outline of the top level
 * is then compared with the expected tree, written by names. Heard texts name the parent, or
 * "top", and the first and last rows of the range, as in "insert Live 2-2".
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/project_commands.h"
#include "project/project_file.h"
#include "project/project_node.h"
#include "project/spider_lists.h"
#include "tests/project/model_check.h"
#include "tests/support/data_dir_test.h"

namespace {

using project::ProjectNode;
using test_support::write_file;

// Builds a detached node of the given type and name; append_node takes ownership of it.
std::unique_ptr<ProjectNode> node(int16_t type, const std::string& name) {
    auto n = std::make_unique<ProjectNode>();
    n->type = type;
    n->name = name;
    return n;
}

// Looks a node up by its slash-separated names from the top level, as in "Search/Live/Inner".
ProjectNode* at(const char* path) {
    return project::find_by_path(path);
}

// The tree by names: "Search(a,Live(x)),Fav".
std::string outline(const std::vector<std::unique_ptr<ProjectNode>>& level) {
    std::string out;
    for (const auto& n : level) {
        if (!out.empty()) out += ",";
        out += n->name;
        // Recursion writes each level of children in parentheses after its folder's name.
        if (!n->children.empty()) out += "(" + outline(n->children) + ")";
    }
    return out;
}

class ProjectTreeTest : public test_support::DataDirTest {
  protected:
    // Each test starts with default project parameters and the project file name "test.mws", which
    // the loading cases write to.
    void SetUp() override {
        DataDirTest::SetUp();
        project::reset_project_parameters(std::nullopt);
        project::project_file_name() = "test.mws";
    }
    void TearDown() override {
        // Clearing the tree here keeps nodes from one test out of the next.
        project::clear_tree();
        project::project_file_name().clear();
        DataDirTest::TearDown();
    }

    // Search(a,Live(x,Inner(y)),b),Fav(f)
    static void build_sample() {
        // Clearing first lets every case start from the same tree, whatever the case before it
        // did.
        project::clear_tree();
        ProjectNode* root = project::insert_search_root();
        project::append_node(root, node(project::kFileLink, "a"));
        ProjectNode* live = project::append_node(root, node(project::kFolder, "Live"));
        project::append_node(live, node(project::kFileLink, "x"));
        ProjectNode* inner = project::append_node(live, node(project::kFolder, "Inner"));
        project::append_node(inner, node(project::kFileLink, "y"));
        project::append_node(root, node(project::kFileLink, "b"));
        // A null parent appends at the top level, so Fav lands at row 1 after the search root.
        ProjectNode* fav = project::append_node(nullptr, node(project::kFolder, "Fav"));
        project::append_node(fav, node(project::kFileLink, "f"));
    }
};

constexpr const char* kSample = "Search(a,Live(x,Inner(y)),b),Fav(f)";

TEST_F(ProjectTreeTest, ViewsHearEachChangeBeforeAndAfterWithItsRows) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<std::string> heard;
        std::string after;
    };
    // In a move's heard text the target row counts the parent's rows before the node leaves them:
    // moving a from row 0 to Search row 3 is heard as "to Search 3" and leaves a at row 2, the
    // end.
    const std::vector<Case> cases = {
        {"append to a folder",
         [] { project::append_node(at("Search/Live"), node(project::kFileLink, "z")); },
         {"insert Live 2-2"},
         "Search(a,Live(x,Inner(y),z),b),Fav(f)"},
        {"append a folder with children at the top level",
         [] {
             auto folder = node(project::kFolder, "New");
             project::append_node(folder.get(), node(project::kFileLink, "n"));  // not shown yet
             project::append_node(nullptr, std::move(folder));
         },
         {"insert top 2-2"},
         "Search(a,Live(x,Inner(y)),b),Fav(f),New(n)"},
        {"remove one",
         [] { project::remove_node(at("Search/b")); },
         {"remove Search 2-2"},
         "Search(a,Live(x,Inner(y))),Fav(f)"},
        {"remove a folder with its children",
         [] { project::remove_node(at("Search/Live")); },
         {"remove Search 1-1"},
         "Search(a,b),Fav(f)"},
        {"remove a top-level folder",
         [] { project::remove_node(at("Fav")); },
         {"remove top 1-1"},
         "Search(a,Live(x,Inner(y)),b)"},
        {"remove children as one range",
         [] { project::remove_children(project::search_root()); },
         {"remove Search 0-2"},
         "Search,Fav(f)"},
        {"remove the children of a leaf",
         [] { project::remove_children(at("Search/Live/Inner/y")); },
         {},
         kSample},
        {"move down within a parent",
         [] { project::move_node(at("Search/a"), at("Search"), 3); },
         {"move Search 0-0 to Search 3"},
         "Search(Live(x,Inner(y)),b,a),Fav(f)"},
        {"move down by one",
         [] { project::move_node(at("Search/a"), at("Search"), 2); },
         {"move Search 0-0 to Search 2"},
         "Search(Live(x,Inner(y)),a,b),Fav(f)"},
        {"move up within a parent",
         [] { project::move_node(at("Search/b"), at("Search"), 0); },
         {"move Search 2-2 to Search 0"},
         "Search(b,a,Live(x,Inner(y))),Fav(f)"},
        {"move to where it is",
         [] {
             // Live is at row 1, so inserting it before row 1 or row 2 both put it back in place,
             // and neither is heard.
             EXPECT_TRUE(project::move_node(at("Search/Live"), at("Search"), 1));
             EXPECT_TRUE(project::move_node(at("Search/Live"), at("Search"), 2));
         },
         {},
         kSample},
        {"move a folder to another parent",
         [] { project::move_node(at("Search/Live/Inner"), at("Fav"), 0); },
         {"move Live 1-1 to Fav 0"},
         "Search(a,Live(x),b),Fav(Inner(y),f)"},
        {"move to the end of another parent",
         [] { project::move_node(at("Search/Live/x"), at("Fav"), -1); },
         {"move Live 0-0 to Fav 1"},
         "Search(a,Live(Inner(y)),b),Fav(f,x)"},
        {"move to the top level, never before the search root",
         [] { project::move_node(at("Search/Live"), nullptr, 0); },
         {"move Search 1-1 to top 1"},
         "Search(a,b),Live(x,Inner(y)),Fav(f)"},
        {"moves that cannot be",
         [] {
             // The failed moves are, in order: into its own descendant, into itself, the search
             // root away from the top, into a detached folder, and a detached node into the tree;
             // none changes the tree.
             EXPECT_FALSE(project::move_node(at("Search/Live"), at("Search/Live/Inner"), 0));
             EXPECT_FALSE(project::move_node(at("Search/Live"), at("Search/Live"), 0));
             EXPECT_FALSE(project::move_node(project::search_root(), nullptr, 2));
             auto outside = node(project::kFolder, "outside");
             EXPECT_FALSE(project::move_node(at("Search/a"), outside.get(), 0));
             EXPECT_FALSE(project::move_node(outside.get(), at("Fav"), 0));
         },
         {},
         kSample},
        {"change a node",
         [] {
             project::change_node(at("Search/Live/Inner/y"), [](ProjectNode& n) { n.name = "y2"; });
         },
         {"change Inner 0-0"},
         "Search(a,Live(x,Inner(y2)),b),Fav(f)"},
        {"change a node outside the tree",
         [] {
             auto outside = node(project::kFileLink, "outside");
             // A node outside the tree is still changed but no view hears of it.
             project::change_node(outside.get(), [](ProjectNode& n) { n.status = 5; });
             EXPECT_EQ(outside->status, 5);
         },
         {},
         kSample},
        {"clear", [] { project::clear_tree(); }, {"reset"}, ""},
        {"a new search root",
         [] {
             // Removing the search root is heard at top row 0, and the new root goes back in at
             // row 0.
             project::remove_node(project::search_root());
             project::insert_search_root();
         },
         {"remove top 0-0", "insert top 0-0"},
         "Search,Fav(f)"},
        {"load the project files",
         [] {
             // The loaded files replace the sample, so Fav is gone after the reset and
             // favorite.dat adds Saved in its place.
             write_file("favorite.dat", "N1=Saved\nT=1\n#BRANCH\nN0=s\nT=0\n#EOB\n");
             // Child goes in with Parent; X= comes after Parent is shown.
             write_file("test.mws",
                        "N1=Parent\n#BRANCH\nN0=Child\nT=0\n#EOB\nT=1\nX=5\nN0=Next\nT=0\n");
             // Search and Saved go in at top rows 0 and 1, then their children; the X= line after
             // Parent is heard as a change of Search row 0.
             project::load_project_files();
         },
         {"reset", "insert top 0-0", "insert top 1-1", "insert Saved 0-0", "insert Search 0-0",
          "change Search 0-0", "insert Search 1-1"},
         "Search(Parent(Child),Next),Saved(s)"},
        {"open another project",
         [] {
             write_file("other.mws", "N0=o\nT=0\n");
             // Opening another project removes the search root's three children as one range and
             // inserts the new file's node, while Fav stays.
             EXPECT_TRUE(app::open_project("other", true));
         },
         {"remove Search 0-2", "insert Search 0-0"},
         "Search(o),Fav(f)"},
    };
    // The view is made after build_sample, so it hears only the case's change; the inner block
    // ends its life before the outline is checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build_sample();
        {
            test_support::TreeCheck view;
            c.change();
            EXPECT_EQ(view.heard, c.heard);
            EXPECT_EQ(view.faults, std::vector<std::string>{});
            EXPECT_EQ(view.differs(), "");
        }
        EXPECT_EQ(outline(project::project_tree().top), c.after);
    }
}

// row_of gives a node's index among its parent's children, or at the top level for top nodes, and
// -1 for null, a detached top node or the node of a spider entry.
TEST_F(ProjectTreeTest, RowsAndWhatLiesWithinThem) {
    build_sample();
    struct Row {
        const char* path;
        int row;
    };
    for (const Row& r : std::vector<Row>{{"Search", 0},
                                         {"Fav", 1},
                                         {"Search/a", 0},
                                         {"Search/Live", 1},
                                         {"Search/b", 2},
                                         {"Search/Live/Inner/y", 0},
                                         {"Fav/f", 0}}) {
        EXPECT_EQ(project::row_of(at(r.path)), r.row) << r.path;
    }
    auto outside = node(project::kFolder, "outside");
    project::SpiderEntry entry;
    EXPECT_EQ(project::row_of(nullptr), -1);
    EXPECT_EQ(project::row_of(outside.get()), -1);
    EXPECT_EQ(project::row_of(&entry.node), -1);
    // A child of a detached node still has row 0 under its parent, but in_tree shows it is not
    // part of the project tree.
    ProjectNode* below = project::append_node(outside.get(), node(project::kFileLink, "below"));
    EXPECT_EQ(project::row_of(below), 0);
    EXPECT_FALSE(project::in_tree(below));
    EXPECT_FALSE(project::in_tree(&entry.node));
    EXPECT_TRUE(project::in_tree(at("Search/Live/Inner/y")));

    struct Within {
        const char* path;
        const char* parent;  // "": the top level
        int first;
        int last;
        bool within;
    };
    // within_rows is true when the node, or one of its ancestors, is a child of the parent with a
    // row from first to last: y lies in Search rows 1-1 because its ancestor Live is Search row 1.
    // A node is not within rows of its own children, and Search is top row 0.
    const std::vector<Within> cases = {
        {"Search/Live/Inner/y", "Search", 1, 1, true},
        {"Search/Live/Inner/y", "Search", 0, 0, false},
        {"Search/Live/Inner/y", "Search", 2, 2, false},
        {"Search/Live/Inner/y", "Search/Live", 0, 1, true},
        {"Search/Live", "Search", 1, 2, true},
        {"Search/Live", "Search/Live", 0, 1, false},
        {"Fav/f", "", 0, 0, false},
        {"Fav/f", "", 1, 1, true},
        {"Search", "", 0, 0, true},
    };
    for (const Within& w : cases) {
        // An empty parent text stands for the top level, passed as a null parent.
        const ProjectNode* parent = w.parent[0] != '\0' ? at(w.parent) : nullptr;
        EXPECT_EQ(project::within_rows(*at(w.path), parent, w.first, w.last), w.within)
            << w.path << " in " << w.parent << " " << w.first << "-" << w.last;
    }
}

}  // namespace
