/*
 * Tests that save the project tree and search parameters to test.mws and favorite.dat and load
 * them back. They also cover how the reader treats damaged or old files, result-list lines,
 * project commands and tree observers. Each test builds state with append_node and the parameter
 * struct, then saves with save_project_files. It reloads with reset_project_parameters and then
 * load_project_files, and compares the results through dump_tree or the files' bytes. SetUp leaves
 * a tree with only the search root, default parameters, the name test.mws and empty link and file
 * lists.
 */
#include "project/project_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/project_commands.h"
#include "project/result_line.h"
#include "project/spider_lists.h"
#include "rules/engine_profile.h"
#include "tests/support/data_dir_test.h"
#include "tests/support/test_front_end.h"

namespace {

using project::ProjectNode;
using test_support::read_file;
using test_support::write_file;

// Builds an unattached node with only type, name and url set; the caller passes ownership to
// append_node, which returns the placed node for further edits.
std::unique_ptr<ProjectNode> node(int16_t type, const std::string& name,
                                  const std::string& url = "") {
    auto n = std::make_unique<ProjectNode>();
    n->type = type;
    n->name = name;
    n->url = url;
    return n;
}

// Everything but the first line (TIME=).
std::string without_time(const std::string& text) {
    // With no newline, find gives npos and npos + 1 wraps to 0, so the whole text comes back;
    // "TIME=5\nN1=x\n" gives "N1=x\n".
    return text.substr(text.find('\n') + 1);
}

// One line per node in walk order, one space of indent per depth level, then type before the colon
// and name, url, source, date, order, status, size, genre, id, value_v and value_0 joined by '|';
// has_children is not shown.
std::string dump_tree() {
    std::string out;
    project::walk(project::project_tree().top, [&](const ProjectNode& n, int depth) {
        out += std::string(static_cast<std::size_t>(depth), ' ') + std::to_string(n.type) + ":" +
               n.name + "|" + n.url + "|" + n.source + "|" + n.date + "|" + n.order + "|" +
               std::to_string(n.status) + "|" + std::to_string(n.size) + "|" +
               std::to_string(n.genre) + "|" + std::to_string(n.id) + "|" +
               std::to_string(n.value_v) + "|" + std::to_string(n.value_0) + "\n";
    });
    return out;
}

class ProjectFileTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        project::clear_tree();
        project::insert_search_root();
        project::reset_project_parameters(std::nullopt);
        project::project_file_name() = "test.mws";
        // Both lists are emptied because ResultLines counts their entries after a load.
        project::clear_list(project::link_list());
        project::clear_list(project::file_list());
    }
    void TearDown() override {
        project::clear_tree();
        project::project_file_name().clear();
        rules::release_profiles();
        DataDirTest::TearDown();
    }

    // Covers a file link with every text and number set, a folder with an id and a negative
    // value_v, a URL link, a nested folder, a node of type 7 that matches no named kind, and a
    // favourite folder at the top level.
    static void build_sample_tree() {
        ProjectNode* root = project::search_root();
        auto file = node(project::kFileLink, "song.mp3", "http://h/song.mp3");
        file->source = "http://h/list.html";
        file->size = 1234;
        file->date = "01/02/03 04:05:06";
        file->status = 0x200;
        file->genre = 12;
        project::append_node(root, std::move(file));
        ProjectNode* folder = project::append_node(root, node(project::kFolder, "Live"));
        folder->id = 11;
        folder->value_v = -3;
        project::append_node(folder, node(project::kUrlLink, "A page", "http://h/page.html"));
        ProjectNode* inner = project::append_node(folder, node(project::kFolder, "Inner"));
        project::append_node(inner, node(7, "odd type"));
        // A null parent puts the node at the top level beside the search root;
        // RecordsAreWrittenByteForByte shows favorite.dat holding nothing but its TIME line when
        // no such node exists.
        ProjectNode* fav = project::append_node(nullptr, node(project::kFolder, "Favourites"));
        fav->value_0 = 1;
        project::append_node(fav, node(project::kUrlLink, "Home", "http://home/"));
        project::ProjectParameters& p = project::project_parameters();
        p.curl = "http://start/";
        p.crawl = "music";
        p.ignore = "first line\r\nsecond line";
        p.more = ".ogg.flac";
        p.depth = 3;
        p.mp2 = 0;
        p.limit = 4;
    }

    static void reload() {
        // Parameters are reset first, so a value the file does not hold cannot survive from before
        // the load; extract is unset after the reload for this reason.
        project::reset_project_parameters(std::nullopt);
        project::load_project_files();
    }
};

TEST_F(ProjectFileTest, SaveAndReloadGivesTheSameTree) {
    build_sample_tree();
    ASSERT_TRUE(project::save_project_files());
    // Taken before statuses are changed below, so it holds the statuses as built; the TIME line is
    // dropped because it differs between saves.
    const std::string first = without_time(read_file("test.mws"));
    // What the reload must give: the same tree, every status with the
    // not-verified bit.
    project::walk(project::project_tree().top, [](ProjectNode& n, int) {
        // The loader marks every loaded node as not verified; the search root is skipped, since
        // the reader tests show its status still 0 after a load.
        if (n.type != project::kSearchRoot) n.status |= project::kStatusNotVerified;
    });
    const std::string expected = dump_tree();
    reload();
    EXPECT_EQ(dump_tree(), expected);
    const project::ProjectParameters& p = project::project_parameters();
    EXPECT_EQ(p.ignore, "first line\r\nsecond line");
    EXPECT_EQ(p.curl, "http://start/");
    EXPECT_EQ(p.more, ".ogg.flac");
    EXPECT_EQ(p.depth, 3);
    EXPECT_EQ(p.mp2, 0);
    EXPECT_EQ(p.limit, 4);
    EXPECT_FALSE(p.extract.has_value());

    // The second save differs from the first in the status lines alone; from
    // then on every save is the same byte for byte.
    ASSERT_TRUE(project::save_project_files());
    const std::string second = without_time(read_file("test.mws"));
    std::istringstream a(first);
    std::istringstream b(second);
    std::string la;
    std::string lb;
    // In the file this bit shows as 0x80: a status of 0x200 is saved as 512 first and 640 the
    // second time.
    while (std::getline(a, la) && std::getline(b, lb)) {
        if (la.rfind("S=", 0) == 0) {
            EXPECT_EQ(std::stoi(lb.substr(2)), std::stoi(la.substr(2)) | 0x80);
        } else {
            EXPECT_EQ(lb, la);
        }
    }
    // After the loop, b must have no line left, so the second save cannot be longer than the
    // first.
    EXPECT_FALSE(std::getline(b, lb));
    // Statuses already carry the bit, so a third save matches the second byte for byte.
    reload();
    ASSERT_TRUE(project::save_project_files());
    EXPECT_EQ(without_time(read_file("test.mws")), second);
}

TEST_F(ProjectFileTest, RecordsAreWrittenByteForByte) {
    auto n = node(project::kFolder, "Live", "");
    ProjectNode* folder = project::append_node(project::search_root(), std::move(n));
    folder->id = 11;
    project::append_node(folder, node(project::kUrlLink, "Home", "http://home/"));
    project::project_parameters().ignore = "a\r\nb";
    ASSERT_TRUE(project::save_project_files());
    // Each node is N<type>= followed by S, U, R, Z, D, B, G, C, T and X lines; C=1 is followed by
    // its children between #BRANCH and #EOB. The search root itself is not written. Unset texts
    // are left out, the other parameters get their defaults, and the line break in IGNORE becomes
    // two blanks.
    EXPECT_EQ(without_time(read_file("test.mws")),
              "N1=Live\nS=0\nU=\nR=\nZ=0\nD=\nB=\nG=0\nC=1\nT=1\nX=11\n#BRANCH\n"
              "N3=Home\nS=0\nU=http://home/\nR=\nZ=0\nD=\nB=\nG=0\nC=0\nT=3\nX=0\n#EOB\n"
              "DEPTH=2\nIGNORE=a  "
              "b\nNEW=1\nLIMIT=0\nMP3=1\nMP2=1\nM3U=1\nWAV=1\nMID=1\nVOC=1\nRAM=1\nRA=1\n");
    EXPECT_EQ(read_file("favorite.dat").rfind("TIME=", 0), 0u);
    EXPECT_EQ(without_time(read_file("favorite.dat")), "");
}

TEST_F(ProjectFileTest, IgnoreEntriesKeepTheirOwnBlanks) {
    // The line writes each line break as two blanks; an entry that holds
    // two blanks itself follows exactly, and older files still read as they
    // were written.
    const struct {
        const char* ignore;
        // Whether a "+=" line follows: in these cases it does exactly when the entry holds two
        // blanks of its own, line break or not.
        bool exact_lines;
    } cases[] = {
        {"two  spaces\r\nnext", true},
        {"two  spaces", true},
        {"a\r\nb", false},
        {"one line", false},
    };
    for (const auto& c : cases) {
        project::project_parameters().ignore = c.ignore;
        ASSERT_TRUE(project::save_project_files());
        EXPECT_EQ(read_file("test.mws").find("\n+=") != std::string::npos, c.exact_lines)
            << c.ignore;
        reload();
        EXPECT_EQ(project::project_parameters().ignore, c.ignore);
    }
    // A file with no "+=" line reads its two blanks back as a line break.
    write_file("test.mws", "IGNORE=old  file\n");
    reload();
    EXPECT_EQ(project::project_parameters().ignore, "old\r\nfile");
}

TEST_F(ProjectFileTest, ReaderSkipsWhatItCannotUse) {
    // A non-numeric DEPTH reads as 0, and a top-level #EOB ends the read, so "after the end" never
    // appears.
    write_file("test.mws",
               "garbage line\n"
               "S=5\n"                                    // no node yet: ignored
               "N0=no type\nU=http://lost/\n"             // never gets T=: discarded
               "N1=Kept\nS=1\nT=1\nX=99999999999\nV=7\n"  // fields after T= update it
               "#BRANCH\nN9=not a node line\nNODE1=Old style\nT=1\n#EOB\n"
               "N2=Two\nT=42\n"
               "KEYWORDS=jazz\nDEPTH=x\nE_POS=0\n"
               "#EOB\nN0=after the end\nT=0\n");
    reload();
    // Kept has status 129, which is 1 plus 0x80; its X is clamped to 2147483647 and V goes to
    // value_v. NODE1= makes a type 1 node, N9= makes none, and T=42 overrides the 2 of N2.
    EXPECT_EQ(dump_tree(),
              "4:Search|||||0|0|0|4|0|0\n"
              " 1:Kept|||||129|0|0|2147483647|7|0\n"
              "  1:Old style|||||0|0|0|0|0|0\n"
              " 42:Two|||||0|0|0|0|0|0\n");
    EXPECT_EQ(project::project_parameters().keywords, "jazz");
    EXPECT_EQ(project::project_parameters().depth, 0);
}

TEST_F(ProjectFileTest, ChildrenOfANodeBeforeItsTypeLine) {
    write_file(
        "test.mws",
        "N1=Parent\n#BRANCH\nN0=Child\nT=0\n#EOB\nT=1\nN1=Orphan\n#BRANCH\nN0=gone\nT=0\n#EOB\n");
    reload();
    EXPECT_EQ(dump_tree(),
              "4:Search|||||0|0|0|4|0|0\n"
              " 1:Parent|||||0|0|0|0|0|0\n"
              "  0:Child|||||0|0|0|0|0|0\n");
}

TEST_F(ProjectFileTest, DeepNestingAndLongLinesAreHarmless) {
    std::string deep = "N1=Top\nT=1\n";
    // 1001 nested levels, then a one-megabyte line of '#' and 200000 #BRANCH lines with no nodes,
    // then a 30000-byte name.
    for (int i = 0; i < 1000; ++i) deep += "#BRANCH\nN1=L" + std::to_string(i) + "\nT=1\n";
    std::string file = deep + std::string(1000000, '#') + "\n";
    for (int i = 0; i < 200000; ++i) file += "#BRANCH\n";
    file += "N0=" + std::string(30000, 'x') + "\nT=0\n";
    write_file("test.mws", file);
    reload();
    int deepest = 0;
    int nodes = 0;
    project::walk(project::project_tree().top, [&](const ProjectNode&, int depth) {
        deepest = std::max(deepest, depth);
        ++nodes;
    });
    // Nesting is capped at kMaxNesting below the search root, hence the + 1; more than 100 levels
    // shows the chain was not flattened.
    EXPECT_LE(deepest, project::kMaxNesting + 1);
    EXPECT_GT(deepest, 100);
    ASSERT_TRUE(project::save_project_files());  // and the deep tree writes back without recursion
    project::clear_tree();
}

TEST_F(ProjectFileTest, ResultLines) {
    project::ResultLine r;
    r.url = "http://h/a.mp3";
    r.name = "  A song  ";
    r.kind = 7;
    r.status = 4;
    r.source = "http://h/";
    r.size = 1234;
    r.code = "200";
    r.date = "01/02/03";
    r.number = 3;
    std::string line = project::format_result_line(r);
    // Size is zero-padded to ten digits (1234 becomes 0000001234) and kind and status are
    // right-aligned in five places.
    EXPECT_NE(line.find("<5>0000001234<6>200<7>"), std::string::npos) << line;
    EXPECT_NE(line.find("<2>    7<3>    4<4>"), std::string::npos) << line;
    std::optional<project::ResultLine> back = project::parse_result_line(line);
    ASSERT_TRUE(back.has_value());
    // Parsing trims the blanks around the name.
    EXPECT_EQ(back->name, "A song");
    EXPECT_EQ(back->size, 1234);
    EXPECT_EQ(back->date, "01/02/03");
    EXPECT_EQ(back->number, 3);
    EXPECT_EQ(back->source, "http://h/");
    // A line that stops before <7> is rejected; one with text after <7> but no number reads with
    // number 0.
    EXPECT_FALSE(project::parse_result_line("u<1>n<2>1<3>2<4>s<5>5<6>c").has_value());
    EXPECT_EQ(project::parse_result_line("u<1>n<2>1<3>2<4>s<5>5<6>c<7>d")->number, 0);

    // The '*' line goes to the file list and the '@' line to the link list; "@broken" does not
    // parse and adds nothing.
    write_file("test.mws", "*" + line + "\n@" + line + "\n@broken\nN0=x\nT=0\n");
    reload();
    EXPECT_EQ(project::file_list().size(), 1u);
    EXPECT_EQ(project::link_list().size(), 1u);
    const project::ProjectNode& found = project::file_list().front().node;
    EXPECT_EQ(found.name, "A song");
    EXPECT_EQ(found.size, 1234);
    EXPECT_EQ(found.source, "http://h/");
    EXPECT_EQ(found.date, "01/02/03");
    // The line's number becomes the node's id.
    EXPECT_EQ(found.id, 3);
}

TEST_F(ProjectFileTest, WriteFailuresAreReportedAndStopTheSave) {
    test_support::CapturedMessages messages;
    // A directory with the file's name makes the write fail. test.mws is never created, so
    // favorite.dat is written first and its failure stops the save.
    std::filesystem::create_directory("favorite.dat");
    EXPECT_FALSE(project::save_project_files());
    EXPECT_FALSE(test_support::file_exists("test.mws"));
    std::filesystem::remove("favorite.dat");
    std::filesystem::create_directory("test.mws");
    EXPECT_FALSE(project::save_project_files());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].second, "S101: File Write Error: favorite.dat");
    EXPECT_EQ(messages.shown[1].second, "S1012: File Write Error");
    // Neither failed save reached custom.dat.
    EXPECT_FALSE(test_support::file_exists("custom.dat"));
}

TEST_F(ProjectFileTest, ProjectOperations) {
    test_support::TestFrontEnd front;
    test_support::CapturedMessages messages;
    project::append_node(nullptr, node(project::kFolder, "Fav"));
    project::append_node(project::search_root(), node(project::kFileLink, "one.mp3"));
    // Opening a file that does not exist fails and leaves the current name as it was.
    EXPECT_FALSE(app::open_project("missing", true));
    EXPECT_EQ(project::project_file_name(), "test.mws");

    // The current project is saved before switching, ".mws" is added to the bare name, the search
    // root is emptied and the favourites stay.
    EXPECT_TRUE(app::open_project("fresh", false));
    EXPECT_TRUE(test_support::file_exists("test.mws"));  // saved before switching
    EXPECT_EQ(project::project_file_name(), "fresh.mws");
    EXPECT_TRUE(project::search_root()->children.empty());
    EXPECT_EQ(project::project_tree().top.size(), 2u);  // the favourites stay

    EXPECT_TRUE(app::open_project("test", true));
    ASSERT_EQ(project::search_root()->children.size(), 1u);
    EXPECT_EQ(project::search_root()->children[0]->name, "one.mp3");

    // A name given with its own extension is kept as given.
    EXPECT_TRUE(app::save_project_as("copy.v2"));
    EXPECT_EQ(project::project_file_name(), "copy.v2");
    EXPECT_TRUE(test_support::file_exists("copy.v2"));

    front.answer = false;
    // The front end's answer decides; declining leaves everything as it was.
    EXPECT_FALSE(app::delete_project());
    EXPECT_EQ(project::project_file_name(), "copy.v2");
    front.answer = true;
    EXPECT_TRUE(app::delete_project());
    EXPECT_EQ(front.asked.back(), "Do you wish to delete the current Project?");
    EXPECT_TRUE(project::project_file_name().empty());
    // After deletion the name is empty, and the test expects copy.v2 still on disk.
    EXPECT_TRUE(test_support::file_exists("copy.v2"));
    EXPECT_FALSE(app::delete_project());
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().second, "No project to delete.");
}

class CountingObserver : public project::TreeObserver {
  public:
    void insert_done(ProjectNode* parent, int first, int last) override {
        // Runs after the rows exist, so their names can be read.
        for (int row = first; row <= last; ++row) inserted += name_at(parent, row) + ",";
    }
    // From the last row up, as a view takes rows out one by one without
    // renumbering the ones still to go.
    void about_to_remove(ProjectNode* parent, int first, int last) override {
        for (int row = last; row >= first; --row) removed += name_at(parent, row) + ",";
    }
    void reset_done() override { ++cleared; }
    std::string inserted;
    std::string removed;
    int cleared = 0;

  private:
    static const std::string& name_at(const ProjectNode* parent, int row) {
        // A null parent stands for the top level, which is where the search root's insertion is
        // reported.
        return project::children_of(parent)[static_cast<std::size_t>(row)]->name;
    }
};

TEST_F(ProjectFileTest, ViewsHearOfChanges) {
    CountingObserver view;
    project::add_observer(&view);
    write_file("test.mws", "N1=Parent\n#BRANCH\nN0=Child\nT=0\n#EOB\nT=1\nN0=Next\nT=0\n");
    reload();
    EXPECT_EQ(view.cleared, 1);
    // One reset, then the search root and the top-level Parent and Next; no separate report is
    // expected for Child.
    EXPECT_EQ(view.inserted, "Search,Parent,Next,");
    project::remove_children(project::search_root());
    // The rows under the search root are reported last first, as the observer records them.
    EXPECT_EQ(view.removed, "Next,Parent,");
    project::remove_observer(&view);
}

}  // namespace
