// The tree and results models over the project tree: every change of the
// tree reaches the views as a consistent signal (the model tester checks
// each), and appends arrive in the views once per loop turn.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <memory>
#include <string>

#include "gui/project_tree_model.h"
#include "gui/results_model.h"
#include "project/project_node.h"

namespace {

using project::ProjectNode;

std::unique_ptr<ProjectNode> make_node(const std::string& name, int16_t type) {
    auto n = std::make_unique<ProjectNode>();
    n->name = name;
    n->type = type;
    n->url = "http://127.0.0.1/" + name;
    return n;
}

// Each test gets a fresh global project tree: an empty Search root, and a top-level folder Rock
// holding three file links.
class ModelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        project::clear_tree();
        root_ = project::insert_search_root();
        // A null parent appends at top level, beside the Search root.
        folder_ = project::append_node(nullptr, make_node("Rock", project::kFolder));
        for (int i = 0; i < 3; ++i) {
            project::append_node(folder_,
                                 make_node("song" + std::to_string(i), project::kFileLink));
        }
        // Runs the turn so the setup's own appends are no longer pending when a test builds its
        // models.
        QCoreApplication::processEvents();
    }
    void TearDown() override { project::clear_tree(); }

    // Lets the models show what was appended this turn.
    static void end_turn() { QCoreApplication::processEvents(); }

    // Both point into the global tree, which owns the nodes; clear_tree() leaves them dangling
    // until SetUp() sets them again.
    ProjectNode* root_ = nullptr;
    ProjectNode* folder_ = nullptr;
};

TEST_F(ModelsTest, AppendsOfOneTurnReachTheViewsAsOneInsert) {
    gui::ProjectTreeModel tree;
    gui::ResultsModel results;
    results.show_children_of(root_);
    // Warning mode reports under the qt.modeltest category, which the test main turns into
    // failures, so each inconsistent signal fails the test.
    QAbstractItemModelTester tree_check(&tree,
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
    QAbstractItemModelTester results_check(&results,
                                           QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy tree_inserts(&tree, &QAbstractItemModel::rowsInserted);
    QSignalSpy results_inserts(&results, &QAbstractItemModel::rowsInserted);

    constexpr int kResults = 2000;
    for (int i = 0; i < kResults; ++i) {
        project::append_node(root_, make_node("r" + std::to_string(i), project::kFileLink));
    }
    // Appends are held until the loop turns, so the model still reports no rows.
    EXPECT_EQ(results.rowCount({}), 0) << "nothing is shown before the turn ends";
    end_turn();

    // The 2000 appends arrive as one rowsInserted; its arguments are parent, first and last row,
    // here 0 and 1999.
    ASSERT_EQ(results_inserts.count(), 1);
    EXPECT_EQ(results_inserts[0][1].toInt(), 0);
    EXPECT_EQ(results_inserts[0][2].toInt(), kResults - 1);
    EXPECT_EQ(results.rowCount({}), kResults);
    EXPECT_EQ(results.data(results.index(kResults - 1, gui::ResultsModel::kTitle), Qt::DisplayRole)
                  .toString(),
              QString("r%1").arg(kResults - 1));
    ASSERT_EQ(tree_inserts.count(), 1);
    // The tree model batches the same appends under the Search root, which index_of() locates.
    EXPECT_EQ(tree.rowCount(tree.index_of(root_)), kResults);
}

// Every other kind of change, with appends still pending in the same turn:
// the pending rows are shown first, so the counts the views know always
// agree with the tree.
TEST_F(ModelsTest, ChangesAmongPendingAppendsStayConsistent) {
    // Each case makes one change after five pending appends to the empty Search root;
    // results_after is what the list must show once the turn ends.
    struct Case {
        const char* name;
        void (*change)(ProjectNode* root, ProjectNode* folder);
        int results_after;  // rows of the Search root afterwards
    };
    const Case cases[] = {
        {"remove a pending row",
         [](ProjectNode* root, ProjectNode*) { project::remove_node(root->children.back().get()); },
         4},
        {"change a pending row",
         [](ProjectNode* root, ProjectNode*) {
             project::change_node(root->children.back().get(),
                                  [](ProjectNode& n) { n.name = "x"; });
         },
         5},
        {"move a folder's row into the root",
         [](ProjectNode* root, ProjectNode* folder) {
             // Position 0 puts the moved song first; the root then holds 5 + 1 = 6 rows.
             project::move_node(folder->children.front().get(), root, 0);
         },
         6},
        {"move a pending row out of the root",
         [](ProjectNode* root, ProjectNode* folder) {
             // The last pending row leaves the root for the folder: 5 - 1 = 4.
             project::move_node(root->children.back().get(), folder, -1);
         },
         4},
        {"move inside the root",
         [](ProjectNode* root, ProjectNode*) {
             project::move_node(root->children.back().get(), root, 0);
         },
         5},
        {"insert a child under a pending row",
         [](ProjectNode* root, ProjectNode*) {
             // The new child sits one level below the root, so the root keeps its 5 rows.
             project::append_node(root->children.back().get(), make_node("inner", 0));
         },
         5},
        {"empty the root", [](ProjectNode* root, ProjectNode*) { project::remove_children(root); },
         0},
        {"remove the listed folder",
         [](ProjectNode* root, ProjectNode*) { project::remove_node(root); }, 0},
        {"clear the tree", [](ProjectNode*, ProjectNode*) { project::clear_tree(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the tree for every case, since the last case changed it, and resets root_ and
        // folder_.
        TearDown();
        SetUp();
        // Fresh models each case, built after SetUp's turn and before the five appends.
        gui::ProjectTreeModel tree;
        gui::ResultsModel results;
        results.show_children_of(root_);
        QAbstractItemModelTester tree_check(
            &tree, QAbstractItemModelTester::FailureReportingMode::Warning);
        QAbstractItemModelTester results_check(
            &results, QAbstractItemModelTester::FailureReportingMode::Warning);
        for (int i = 0; i < 5; ++i) {
            project::append_node(root_, make_node("r" + std::to_string(i), project::kFileLink));
        }
        c.change(root_, folder_);
        end_turn();
        EXPECT_EQ(results.rowCount({}), c.results_after);
        // After the root is removed or the tree is cleared there is no Search root, and only the
        // top-level count is checked.
        const ProjectNode* root = project::search_root();
        if (root != nullptr) {
            EXPECT_EQ(tree.rowCount(tree.index_of(root)), static_cast<int>(root->children.size()));
        }
        EXPECT_EQ(tree.rowCount({}), static_cast<int>(project::project_tree().top.size()));
    }
}

}  // namespace
