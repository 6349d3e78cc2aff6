// Editing the project tree from the main window: ids and places of new
// nodes, delete with its question and changed marks, copy and paste,
// moving by drag and drop, and the detail fields written back.
#include "app/tree_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "project/project_file.h"
#include "project/settings_tables.h"
#include "tests/support/data_dir_test.h"
#include "tests/support/test_front_end.h"

namespace {

using project::ProjectNode;

ProjectNode* add(ProjectNode* parent, const std::string& name, int16_t type,
                 const std::string& url = {}) {
    auto n = std::make_unique<ProjectNode>();
    n->name = name;
    n->type = type;
    n->url = url;
    return project::append_node(parent, std::move(n));
}

std::vector<std::string> names(const ProjectNode* parent) {
    std::vector<std::string> out;
    for (const auto& c : project::children_of(parent)) out.push_back(c->name);
    return out;
}

// Search (r1.mp3) | Rock (a.mp3, page.html, Live (b.mp3)) | Empty
class TreeEditTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        app::reset_app_state();
        root = project::insert_search_root();
        add(root, "r1", project::kFileLink, "http://h/r1.mp3");
        rock = add(nullptr, "Rock", project::kFolder);
        file = add(rock, "a", project::kFileLink, "http://h/a.mp3");
        page = add(rock, "page", project::kUrlLink, "http://h/page.html");
        live = add(rock, "Live", project::kFolder);
        inner = add(live, "b", project::kFileLink, "http://h/b.mp3");
        empty = add(nullptr, "Empty", project::kFolder);
    }
    void TearDown() override {
        app::reset_app_state();
        DataDirTest::TearDown();
    }

    test_support::TestFrontEnd front;
    ProjectNode* root = nullptr;
    ProjectNode* rock = nullptr;
    ProjectNode* file = nullptr;
    ProjectNode* page = nullptr;
    ProjectNode* live = nullptr;
    ProjectNode* empty = nullptr;
    ProjectNode* inner = nullptr;  // Live's file link
};

// With last_id at 10, the two folders and the URL link take 11, 12 and 13 and last_id ends at 13,
// while the file link gets id 0 and does not move the counter. With no current item, each new node
// is appended at the end of the top level.
TEST_F(TreeEditTest, NewFoldersAndUrlLinksTakeTheNextIds) {
    project::preferences().last_id = 10;
    const ProjectNode* a = app::new_folder();
    const ProjectNode* b = app::new_folder();
    const ProjectNode* url = app::new_url_link(nullptr, false);
    const ProjectNode* f = app::new_file_link();
    EXPECT_EQ(a->id, 11);
    EXPECT_EQ(b->id, 12);
    EXPECT_EQ(url->id, 13);
    EXPECT_EQ(f->id, 0);
    EXPECT_EQ(project::preferences().last_id, 13);
    EXPECT_EQ(a->name, "New Folder");
    EXPECT_EQ(f->name, "New File");
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(f->parent, nullptr);
    EXPECT_EQ(project::children_of(nullptr).back().get(), f);
}

// A command from an item's own menu puts the new link in that folder, or in the folder holding a
// link. The same command from the menu bar always puts it at the top level.
TEST_F(TreeEditTest, ANewUrlLinkGoesWhereItsCurrentItemSays) {
    struct Case {
        const char* name;
        ProjectNode* current;
        bool on_item;
        ProjectNode* parent;  // where it lands, at the end
    };
    // The cases run in order on one tree, so the links made by earlier cases are still there. The
    // check on back() still holds because each new link is appended last in its level.
    const Case cases[] = {
        {"no current item", nullptr, false, nullptr},
        {"a folder from its menu", rock, true, rock},
        {"a folder from the menu bar", rock, false, nullptr},
        {"a file link from its menu", file, true, rock},
        {"a file link from the menu bar", file, false, nullptr},
        {"a URL link from its menu", page, true, rock},
        {"a link at the top of a folder inside a folder", live->children[0].get(), true, live},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProjectNode* n = app::new_url_link(c.current, c.on_item);
        EXPECT_EQ(n->type, project::kUrlLink);
        EXPECT_EQ(n->name, "New URL");
        EXPECT_EQ(n->parent, c.parent);
        EXPECT_EQ(project::children_of(c.parent).back().get(), n);
    }
}

// When the answer is no, the call returns false after asking exactly once, and the tree and the
// changed marks stay as they were. When the answer is yes, Live goes.
TEST_F(TreeEditTest, DeletingAFolderAsksFirst) {
    front.answer = false;
    EXPECT_FALSE(app::delete_tree_node(live));
    ASSERT_EQ(front.asked.size(), 1U);
    EXPECT_EQ(front.asked[0], app::kDeleteFolderQuestion);
    EXPECT_EQ(names(rock), (std::vector<std::string>{"a", "page", "Live"}));
    EXPECT_EQ(rock->value_0, 0) << "nothing is marked when the answer is no";

    front.answer = true;
    EXPECT_TRUE(app::delete_tree_node(live));
    EXPECT_EQ(names(rock), (std::vector<std::string>{"a", "page"}));
    // A file link goes without a question; the search root never goes.
    EXPECT_TRUE(app::delete_tree_node(file));
    // The count stays at 2, one question per attempt on the folder, because deleting the file link
    // asked nothing.
    EXPECT_EQ(front.asked.size(), 2U);
    EXPECT_FALSE(app::delete_tree_node(root));
    EXPECT_EQ(project::search_root(), root);
}

// The only child of a folder goes: the folder stays, empty, and it and its
// level carry the changed mark into the saved file.
TEST_F(TreeEditTest, DeletingTheOnlyChildMarksItsLevelAndTheMarksAreSaved) {
    // Deleting Live's only child empties Live and marks Live, but not Rock. Deleting a from Rock
    // then marks Rock and each child left in it (page and Live), so the marks follow the level
    // that lost a row.
    ProjectNode* only = live->children[0].get();
    EXPECT_TRUE(app::delete_rows(only, {only}));
    EXPECT_TRUE(live->children.empty());
    EXPECT_EQ(live->value_0, 1);
    EXPECT_EQ(rock->value_0, 0) << "the grandparent's level is not the deleted node's";

    ProjectNode* a = rock->children[0].get();
    EXPECT_TRUE(app::delete_rows(a, {a}));
    EXPECT_EQ(rock->value_0, 1);
    for (const auto& c : rock->children) EXPECT_EQ(c->value_0, 1) << c->name;

    // A project file name is set before save_project_files is called. The saved favorite.dat is
    // then searched as raw text for Live's record and for the mark, so this check depends on the
    // file's exact line layout.
    project::project_file_name() = "default.mws";
    ASSERT_TRUE(project::save_project_files());
    const std::string saved = test_support::read_file("favorite.dat");
    EXPECT_NE(saved.find("N1=Live\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("X=0\n0=1\n"), std::string::npos) << saved;
}

// Live is the selected node, so the folder question is asked even though the rows also hold a file
// link. With no, neither row goes and Rock keeps its 3 children. With yes, a and Live go and only
// page is left.
TEST_F(TreeEditTest, DeletingRowsOfAFolderAsksWhenTheSelectedNodeIsAFolder) {
    front.answer = false;
    EXPECT_FALSE(app::delete_rows(live, {file, live}));
    EXPECT_EQ(names(rock).size(), 3U);
    front.answer = true;
    EXPECT_TRUE(app::delete_rows(live, {file, live}));
    EXPECT_EQ(names(rock), (std::vector<std::string>{"page"}));
    // Without rows the selected node itself goes.
    EXPECT_TRUE(app::delete_rows(page, {}));
    EXPECT_TRUE(rock->children.empty());
}

// A folder copy pasted onto a file link goes to the head of that link's folder, so Empty's copy
// lands before a in Rock.
TEST_F(TreeEditTest, PasteGoesBesideALinkOrIntoAFolder) {
    // A folder's copy on a file link: at the top of the link's folder.
    app::copy_nodes({empty});
    ASSERT_TRUE(app::paste_at(file).any);
    EXPECT_EQ(names(rock), (std::vector<std::string>{"Empty", "a", "page", "Live"}));
    EXPECT_TRUE(rock->children[0]->children.empty()) << "a copy has no children";

    struct Case {
        const char* name;
        ProjectNode* copied;
        ProjectNode* target;
        ProjectNode* into;
    };
    // Here `into` is the level where the copy should land, at its head. Pasting onto a URL link
    // puts a file link inside the URL link, but puts a URL link beside it in Rock.
    const Case cases[] = {
        {"a file into a folder", file, live, live},
        {"a URL link onto a URL link", page, page, rock},
        {"a file link onto a URL link", file, page, page},
        {"onto the search root", file, root, root},
        {"onto a top-level file link", file, nullptr, nullptr},
    };
    ProjectNode* top_file = add(nullptr, "top", project::kFileLink, "http://h/t.mp3");
    // Each case copies only its own node first, so the clipboard never carries rows over from an
    // earlier case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectNode* target = c.target != nullptr ? c.target : top_file;
        app::copy_nodes({c.copied});
        const app::Pasted p = app::paste_at(target);
        ASSERT_TRUE(p.any);
        EXPECT_EQ(p.into, c.into);
        const auto& level = project::children_of(c.into);
        const std::size_t head = c.into == nullptr ? 1 : 0;  // after the search root
        EXPECT_EQ(level[head]->name, c.copied->name);
    }
    // Several rows keep their order at the head of the folder.
    app::copy_nodes({file, page});
    app::paste_at(empty);
    // Pasted together, a and page stay in their copied order at the head of Empty.
    EXPECT_EQ(names(empty), (std::vector<std::string>{"a", "page"}));
}

// With nothing copied, paste has no source and does nothing. Once set_found_file_selection is
// given a callback that returns found-file rows, paste takes those rows instead.
TEST_F(TreeEditTest, WithNothingCopiedPasteTakesTheSpidersFoundFiles) {
    EXPECT_TRUE(app::paste_source_empty());
    EXPECT_FALSE(app::paste_at(empty).any);
    ProjectNode found_file;
    found_file.name = "song";
    found_file.url = "http://h/song.mp3";
    found_file.source = "http://h/";
    found_file.size = 1234;
    found_file.status = 0x84;
    found_file.id = 7;
    ProjectNode found_page;
    found_page.name = "more";
    found_page.url = "http://h/more/";
    app::set_found_file_selection([&] {
        return std::vector<const ProjectNode*>{&found_file, &found_page};
    });
    EXPECT_FALSE(app::paste_source_empty());
    ASSERT_TRUE(app::paste_at(empty).any);
    ASSERT_EQ(empty->children.size(), 2U);
    // The pasted file keeps the found row's source, size, status and id. The second found row
    // becomes a URL link.
    const ProjectNode& f = *empty->children[0];
    EXPECT_EQ(f.type, project::kFileLink);
    EXPECT_EQ(f.source, "http://h/");
    EXPECT_EQ(f.size, 1234);
    EXPECT_EQ(f.status, 0x84);
    EXPECT_EQ(f.id, 7);
    EXPECT_EQ(empty->children[1]->type, project::kUrlLink);
}

TEST_F(TreeEditTest, ADroppedNodeMovesByItsTarget) {
    struct Case {
        const char* name;
        ProjectNode* dragged;
        ProjectNode* target;
        ProjectNode* parent;
        int row;
        bool moved;
    };
    // The drops are applied in order to one tree. Page goes after r1 at root row 1. Live dropped
    // on r1 then goes right after r1, at row 1, which pushes page down. Rock moves to the end of
    // the top level, after Search and Empty, at row 2. A refused drop leaves the node where the
    // earlier case put it.
    const Case cases[] = {
        {"onto a folder: its end", file, empty, empty, 0, true},
        {"onto the root: its end", page, root, root, 1, true},
        {"onto a file link: after it", live, root->children[0].get(), root, 1, true},
        {"outside any item: the end of the top level", rock, nullptr, nullptr, 2, true},
        {"the search root never moves", root, empty, nullptr, 0, false},
        {"not beside a node of its own subtree", live, inner, root, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::drop_node(c.dragged, c.target), c.moved);
        EXPECT_EQ(c.dragged->parent, c.parent);
        EXPECT_EQ(project::row_of(c.dragged), c.row);
    }
}

// Writing the same URL keeps status 0x84, and a different URL sets the status to 0. A size that is
// not a number is stored as 0.
TEST_F(TreeEditTest, AChangedUrlResetsTheStatusTheSameUrlDoesNot) {
    project::change_node(file, [](ProjectNode& n) { n.status = 0x84; });
    app::write_detail(file, app::DetailField::kUrl, "http://h/a.mp3");
    EXPECT_EQ(file->status, 0x84);
    app::write_detail(file, app::DetailField::kUrl, "http://h/other.mp3");
    EXPECT_EQ(file->status, 0);
    EXPECT_EQ(file->url, "http://h/other.mp3");
    app::write_detail(file, app::DetailField::kSize, "2048");
    EXPECT_EQ(file->size, 2048);
    app::write_detail(file, app::DetailField::kSize, "lots");
    EXPECT_EQ(file->size, 0);
    // Typed a character at a time: away from the chosen address and back.
    project::change_node(file, [](ProjectNode& n) { n.status = 0x84; });
    // write_url compares the text against the baseline. A partial address sets the status to 0,
    // and typing the baseline URL again brings back the baseline's status.
    const app::UrlBaseline chosen{file->url, file->status};
    app::write_url(file, "http://h/other.mp", chosen);
    EXPECT_EQ(file->status, 0);
    app::write_url(file, "http://h/other.mp3", chosen);
    EXPECT_EQ(file->status, 0x84);
    app::write_detail(file, app::DetailField::kName, "renamed");
    app::write_detail(file, app::DetailField::kSource, "http://h/src");
    EXPECT_EQ(file->name, "renamed");
    EXPECT_EQ(file->source, "http://h/src");
}

}  // namespace
