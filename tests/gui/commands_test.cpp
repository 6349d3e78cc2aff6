// The main window's commands as a user gives them: the detail fields, the
// context menus with their greying, the keys, drag and drop, double
// clicks, Play It, the toolbar, the window's placement, the start-up check
// and the Search button's Cancel.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QToolBar>
#include <QTreeView>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/job_control.h"
#include "app/job_kind.h"
#include "app/open_url.h"
#include "app/tree_edit.h"
#include "project/project_node.h"
#include "project/settings_tables.h"
#include "tests/gui/session_fixture.h"

namespace {

using project::ProjectNode;

// Search (Harbour Lights, Station) | Rock (a.mp3, Live (b.mp3)) | Empty
constexpr const char* kProject =
    "N0=Harbour Lights\nU=http://127.0.0.1/harbour.mp3\nR=http://127.0.0.1/\nB=42\nT=0\n"
    "N3=Station\nU=http://127.0.0.1/station.html\nT=3\n";
constexpr const char* kFavourites =
    "N1=Rock\nT=1\n#BRANCH\nN0=a\nU=http://127.0.0.1/a.mp3\nS=4\nT=0\n"
    "N1=Live\nT=1\n#BRANCH\nN0=b\nU=http://127.0.0.1/b.mp3\nT=0\n#EOB\n#EOB\n"
    "N1=Empty\nT=1\n";

class CommandsTest : public gui_test::SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        write_home_file("default.mws", kProject);
        write_home_file("favorite.dat", kFavourites);
    }
    void TearDown() override {
        app::install_url_launcher(nullptr);
        SessionTest::TearDown();
    }

    // Opens the session with its window active, so keys reach the lists.
    void start(gui::Session& s) {
        ASSERT_EQ(open(s), gui::kExitOk);
        s.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(s.window()));
        tree = control<QTreeView>(s, gui::kProjectTree);
        results = control<QTreeView>(s, gui::kResultsList);
        page = &s.window()->page();
    }

    static ProjectNode* node(const char* path) { return project::find_by_path(path); }

    QModelIndex tree_index(const char* path) const {
        return page->tree_model().index_of(node(path));
    }

    // The context menu of a list opened over a point of its viewport.
    QMenu* context_menu(QAbstractItemView* view, const QPoint& at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        QMenu* menu = page->open_menu();
        EXPECT_NE(menu, nullptr);
        return menu;
    }
    QMenu* tree_menu_on(const char* path) {
        return context_menu(tree, tree->visualRect(tree_index(path)).center());
    }
    static QAction* entry(QMenu* menu, int id) {
        auto* a = menu->findChild<QAction*>(QString::number(id));
        EXPECT_NE(a, nullptr) << "no entry " << id;
        return a;
    }
    // Chooses the entry as a click does: the menu goes, the entry runs, and
    // the window the menu belonged to is active again.
    static void choose(QMenu* menu, int id) {
        QAction* a = entry(menu, id);
        ASSERT_TRUE(a->isEnabled()) << id;
        QWidget* window = menu->parentWidget()->window();
        menu->hide();
        a->trigger();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // A double click as the window system delivers it: press, release, then
    // the double click in place of the second press.
    static void double_click(QAbstractItemView* view, const QPoint& at) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, view->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &twice);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    }

    void choose_folder(const char* path) {
        tree->setFocus();
        tree->setCurrentIndex(tree_index(path));
    }
    void choose_row(int row) {
        results->setFocus();
        results->setCurrentIndex(results->model()->index(row, 1));
    }

    QTreeView* tree = nullptr;
    QTreeView* results = nullptr;
    gui::MainPage* page = nullptr;
};

TEST_F(CommandsTest, TheDetailFieldsWriteBackWithTheirGuards) {
    gui::Session s;
    start(s);
    choose_folder("Rock");
    choose_row(0);  // a.mp3, found (status 4)
    ProjectNode* a = node("Rock/a");
    ASSERT_NE(a, nullptr);
    const uint16_t status = a->status;
    ASSERT_NE(status, 0);
    auto* url = control<QLineEdit>(s, gui::kUrlField);
    // Retyping the same address keeps the status.
    url->selectAll();
    QTest::keyClicks(url, "http://127.0.0.1/a.mp3");
    EXPECT_EQ(a->status, status);
    QTest::keyClicks(url, "x");
    EXPECT_EQ(a->url, "http://127.0.0.1/a.mp3x");
    EXPECT_EQ(a->status, 0) << "a changed address is not known to answer";

    auto* name = control<QLineEdit>(s, gui::kNameField);
    name->selectAll();
    QTest::keyClicks(name, "Anthem");
    EXPECT_EQ(a->name, "Anthem");
    EXPECT_EQ(results->model()->index(0, 1).data().toString(), "Anthem");
    auto* size = control<QLineEdit>(s, gui::kSizeField);
    size->selectAll();
    QTest::keyClicks(size, "12z34");  // the field takes digits only
    EXPECT_EQ(a->size, 1234);

    // The hidden Artist field and genre box are there, unseen.
    EXPECT_FALSE(control<QLineEdit>(s, gui::kArtistField)->isVisible());
    auto* genres = control<QWidget>(s, gui::kGenreBox);
    EXPECT_FALSE(genres->isVisible());
    EXPECT_FALSE(genres->isEnabled());
}

TEST_F(CommandsTest, ContextMenusGreyTheirEntries) {
    gui::Session s;
    start(s);
    struct Case {
        const char* on;  // the tree item; null: the empty area below the items
        std::vector<std::pair<int, bool>> enabled;
    };
    const Case cases[] = {
        {"Search", {{351, false}, {321, false}, {315, false}, {322, false}, {212, true}}},
        {"Rock", {{351, false}, {321, true}, {315, true}, {212, true}}},
        {"Empty", {{212, false}, {315, true}}},
        {"Rock/a", {{351, true}, {321, true}, {315, true}}},
        {nullptr, {{351, false}, {321, false}, {315, false}, {250, true}, {181, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on != nullptr ? c.on : "no item");
        if (c.on != nullptr) tree->expand(tree_index("Rock"));
        QMenu* menu = c.on != nullptr
                          ? tree_menu_on(c.on)
                          : context_menu(tree, QPoint(5, tree->viewport()->height() - 5));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), "200");
        for (const auto& [id, on] : c.enabled) EXPECT_EQ(entry(menu, id)->isEnabled(), on) << id;
        menu->hide();
        QCoreApplication::processEvents();
    }

    // The results list: New is greyed while the selected node is a URL link
    // (or the root), Paste until something is copied.
    choose_folder("Search");
    choose_row(1);
    QMenu* menu =
        context_menu(results, results->visualRect(results->model()->index(1, 1)).center());
    EXPECT_EQ(menu->objectName(), "205");
    EXPECT_FALSE(menu->findChild<QMenu*>("213")->isEnabled());
    menu->hide();
    choose_row(0);
    menu = context_menu(results, results->visualRect(results->model()->index(0, 1)).center());
    EXPECT_TRUE(menu->findChild<QMenu*>("213")->isEnabled());
    EXPECT_FALSE(entry(menu, 223)->isEnabled());
    EXPECT_TRUE(entry(menu, 221)->isEnabled()) << "Open on a file link";
    choose(menu, 222);  // Copy
    menu = context_menu(results, results->visualRect(results->model()->index(1, 1)).center());
    EXPECT_TRUE(entry(menu, 223)->isEnabled());
    EXPECT_FALSE(entry(menu, 221)->isEnabled()) << "Open on a URL link";
    menu->hide();
}

TEST_F(CommandsTest, ANewUrlFromALinksMenuLandsInItsFolder) {
    gui::Session s;
    start(s);
    project::preferences().last_id = 10;
    tree->expand(tree_index("Rock"));
    choose(tree_menu_on("Rock/a"), 181);
    ProjectNode* rock = node("Rock");
    ASSERT_EQ(rock->children.size(), 3U);
    const ProjectNode* made = rock->children.back().get();
    EXPECT_EQ(made->name, "New URL");
    EXPECT_EQ(made->id, 11);
    EXPECT_EQ(page->selected(), made);
    // Its name is open for editing in the tree: typing renames it.
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    QTest::keyClicks(editor, "Radio");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits an edit on its next turn
    EXPECT_EQ(made->name, "Radio");
}

// Two New Folder commands give the next two ids; the close saves maxid.
TEST_F(CommandsTest, NewFoldersTakeTheNextIdsAndMaxidIsSaved) {
    {
        gui::Session s;
        start(s);
        project::preferences().last_id = 10;
        choose(tree_menu_on("Search"), 250);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        choose(tree_menu_on("Search"), 250);
        const auto& top = project::children_of(nullptr);
        EXPECT_EQ(top[top.size() - 2]->id, 11);
        EXPECT_EQ(top.back()->id, 12);
        s.window()->close();
    }
    EXPECT_NE(test_support::read_file(home() + "/config.ini").find("\nmaxid=12\n"),
              std::string::npos);
}

TEST_F(CommandsTest, DeleteAsksForAFolderAndNoKeepsIt) {
    gui::Session s;
    start(s);
    answer = false;
    choose(tree_menu_on("Rock"), 315);
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_EQ(questions[0], app::kDeleteFolderQuestion);
    EXPECT_NE(node("Rock"), nullptr);

    // The Delete key on a results row of a folder: a file link goes at once,
    // and its level is marked as changed.
    choose_folder("Rock");
    choose_row(0);
    QTest::keyClick(results, Qt::Key_Delete);
    EXPECT_EQ(questions.size(), 1U);
    EXPECT_EQ(node("Rock/a"), nullptr);
    EXPECT_EQ(node("Rock")->value_0, 1);
    EXPECT_EQ(node("Rock/Live")->value_0, 1);
    // The search root never goes, whatever has the focus.
    choose_folder("Search");
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_NE(project::search_root(), nullptr);
}

TEST_F(CommandsTest, KeysCopyAndPasteBetweenTheLists) {
    gui::Session s;
    start(s);
    choose_folder("Search");
    choose_row(0);
    QTest::keyClick(results, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(page->chosen_rows().size(), 2U);
    QTest::keyClick(results, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(app::copy_buffer().size(), 2U);

    choose_folder("Empty");
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    const ProjectNode* empty = node("Empty");
    ASSERT_EQ(empty->children.size(), 2U);
    EXPECT_EQ(empty->children[0]->name, "Harbour Lights");
    EXPECT_EQ(empty->children[1]->name, "Station");
    EXPECT_TRUE(tree->isExpanded(tree_index("Empty")));
    // A folder's copy pasted onto a file link goes to the top of its folder.
    tree->expand(tree_index("Rock"));
    choose_folder("Rock/Live");
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    choose_folder("Rock/a");
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(node("Rock")->children[0]->name, "Live");
    EXPECT_TRUE(node("Rock")->children[0]->children.empty());
}

TEST_F(CommandsTest, DragAndDropMovesNodesByTheDropRule) {
    gui::Session s;
    start(s);
    gui::ProjectTreeModel& model = page->tree_model();
    auto drop = [&](const char* dragged, const char* target) {
        std::unique_ptr<QMimeData> data(model.mimeData({tree_index(dragged)}));
        if (data == nullptr) return false;
        const QModelIndex on = target != nullptr ? tree_index(target) : QModelIndex();
        if (!model.canDropMimeData(data.get(), Qt::MoveAction, -1, 0, on)) return false;
        return model.dropMimeData(data.get(), Qt::MoveAction, -1, 0, on);
    };
    EXPECT_TRUE(drop("Rock/a", "Empty"));
    EXPECT_NE(node("Empty/a"), nullptr);
    EXPECT_TRUE(drop("Rock/Live", "Search/Harbour Lights"));
    EXPECT_EQ(project::row_of(node("Search/Live")), 1) << "right after the link";
    EXPECT_TRUE(drop("Empty", nullptr));
    EXPECT_EQ(project::children_of(nullptr).back()->name, "Empty");
    EXPECT_FALSE(drop("Search", "Rock")) << "the search root stays";
    EXPECT_FALSE(model.flags(tree_index("Search")) & Qt::ItemIsDragEnabled);
}

TEST_F(CommandsTest, DoubleClicksAndPlayItOpenWhatTheyShould) {
    std::vector<std::pair<std::string, bool>> opened;
    app::install_url_launcher([&](const std::string& text, bool new_window) {
        opened.emplace_back(text, new_window);
        return true;
    });
    gui::Session s;
    start(s);
    choose_folder("Search");
    // A URL link row opens its address.
    const QRect station = results->visualRect(results->model()->index(1, 1));
    double_click(results, station.center());
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0].first, "http://127.0.0.1/station.html");

    // Play It: the file, then its order page in a new window.
    opened.clear();
    choose_row(0);
    auto* play = control<QPushButton>(s, gui::kPlayButton);
    ASSERT_TRUE(play->isEnabled());
    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2U);
    EXPECT_EQ(opened[0], std::make_pair(std::string("http://127.0.0.1/harbour.mp3"), false));
    EXPECT_TRUE(opened[1].second);
    EXPECT_NE(opened[1].first.find("42"), std::string::npos) << opened[1].first;

    // A folder row chooses that folder in the tree.
    choose_folder("Rock");
    const QRect live = results->visualRect(results->model()->index(1, 1));
    double_click(results, live.center());
    EXPECT_EQ(page->tree_current(), node("Rock/Live"));
    EXPECT_FALSE(control<QPushButton>(s, gui::kBuyButton)->isEnabled());

    // Without a browser the user is told so.
    app::install_url_launcher(nullptr);
    choose_folder("Search");
    choose_row(0);
    QTest::mouseClick(control<QPushButton>(s, gui::kBuyButton), Qt::LeftButton);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().first, app::kBrowserErrorCaption);
    EXPECT_EQ(messages.back().second, app::kBrowserErrorText);
}

TEST_F(CommandsTest, TheResultsListSortsByColumnAndFindsByTyping) {
    gui::Session s;
    start(s);
    choose_folder("Search");
    QAbstractItemModel& rows = *results->model();
    results->header()->setSortIndicator(1, Qt::DescendingOrder);  // a click on "Title:"
    EXPECT_EQ(titles(rows, {}, 1), (std::vector<std::string>{"Station", "Harbour Lights"}));
    results->header()->setSortIndicator(3, Qt::AscendingOrder);
    EXPECT_EQ(titles(rows, {}, 1), (std::vector<std::string>{"Harbour Lights", "Station"}));
    choose_row(0);
    QTest::keyClick(results, Qt::Key_S);
    EXPECT_EQ(page->selected()->name, "Station");
    QTest::keyClick(results, Qt::Key_Z);
    EXPECT_EQ(page->selected()->name, "Station") << "no row starts with it: nothing moves";
}

TEST_F(CommandsTest, TheToolbarHasItsButtonsInOrderWithTips) {
    gui::Session s;
    start(s);
    std::vector<std::string> tips;
    for (QAction* a : s.window()->tool_bar()->actions()) {
        if (a->isSeparator() || a->objectName().isEmpty()) continue;
        tips.push_back(a->toolTip().toStdString());
        EXPECT_FALSE(a->statusTip().isEmpty()) << a->objectName().toStdString();
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    }
    EXPECT_EQ(tips, (std::vector<std::string>{"New", "Open", "Save", "New Folder", "New File",
                                              "New URL", "Upgrade", "Help", "Refresh", "Verify"}));
    // New nodes follow the selection: a favourite folder with children.
    choose_folder("Rock");
    EXPECT_TRUE(s.window()->command(186)->isEnabled());
    choose_folder("Empty");
    EXPECT_FALSE(s.window()->command(186)->isEnabled());
}

// The Edit menu acts on the list that has the focus; the engine list's own
// menu opens an engine's home page and ticks all or none.
TEST_F(CommandsTest, EditCommandsFollowTheFocusAndTheEngineMenuTicks) {
    std::vector<std::string> opened;
    app::install_url_launcher([&](const std::string& text, bool) {
        opened.push_back(text);
        return true;
    });
    gui::Session s;
    start(s);
    auto* engines = control<QListView>(s, gui::kEngineList);
    QAbstractItemModel& profiles = *engines->model();
    ASSERT_GT(profiles.rowCount(), 1);
    auto ticked = [&] {
        int n = 0;
        for (int r = 0; r < profiles.rowCount(); ++r) {
            n += profiles.index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? 1 : 0;
        }
        return n;
    };
    QMenu* menu = context_menu(engines, engines->visualRect(profiles.index(0, 0)).center());
    EXPECT_EQ(menu->objectName(), "204");
    choose(menu, 231);
    EXPECT_EQ(ticked(), 0);
    engines->setFocus();
    s.window()->command(259)->trigger();  // Edit > Select All, on the engine list
    EXPECT_EQ(ticked(), profiles.rowCount());
    choose(context_menu(engines, engines->visualRect(profiles.index(0, 0)).center()), 219);
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_FALSE(opened[0].empty());
    EXPECT_FALSE(entry(context_menu(engines, QPoint(5, engines->viewport()->height() - 5)), 219)
                     ->isEnabled())
        << "Open off any engine";
    page->open_menu()->hide();

    // Edit > Copy with the tree focused copies its current node; with the
    // Title field focused, nothing.
    choose_folder("Rock");
    s.window()->command(1402)->trigger();
    ASSERT_EQ(app::copy_buffer().size(), 1U);
    EXPECT_EQ(app::copy_buffer()[0]->name, "Rock");
    control<QLineEdit>(s, gui::kTitleField)->setFocus();
    choose_folder("Search");
    control<QLineEdit>(s, gui::kTitleField)->setFocus();
    app::clear_copy_buffer();
    s.window()->command(1402)->trigger();
    EXPECT_TRUE(app::copy_buffer().empty());
    // Edit > Delete with the results list focused deletes its chosen rows.
    choose_row(1);
    s.window()->command(156)->trigger();
    EXPECT_EQ(titles(*results->model(), {}, 1), (std::vector<std::string>{"Harbour Lights"}));
}

// The toolbar's Verify checks every row of the list: an address where
// nothing listens comes back failed.
TEST_F(CommandsTest, TheToolbarsVerifyChecksEveryRowOfTheList) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(probe, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);  // the port is free: connections to it are refused
    const std::string closed = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    write_home_file("favorite.dat", "N1=Closed\nT=1\n#BRANCH\nN0=one\nU=" + closed +
                                        "/one.mp3\nT=0\nN0=two\nU=" + closed +
                                        "/two.mp3\nT=0\n#EOB\n");
    gui::Session s;
    start(s);
    choose_folder("Closed");
    QAction* verify = s.window()->command(1709);
    ASSERT_NE(verify, nullptr);
    ASSERT_TRUE(verify->isEnabled());
    QSignalSpy ended(s.window(), &gui::MainWindow::job_ended_signal);
    verify->trigger();
    ASSERT_TRUE(ended.count() == 1 || ended.wait(gui_test::kJobWatchdogMs));
    for (const char* path : {"Closed/one", "Closed/two"}) {
        EXPECT_NE(node(path)->status & project::kStatusUrlFailed, 0) << path;
    }
    EXPECT_FALSE(app::job_running());
}

TEST_F(CommandsTest, TheMainWindowsPlacementComesBackAndIsKept) {
    write_home_file("config.ini", "d_main=100,120,900,720,0\nd_spider=5,6,300,400,0,120,80\n");
    {
        gui::Session s;
        ASSERT_EQ(open(s), gui::kExitOk);
        EXPECT_TRUE(s.window()->isMaximized()) << "maximised whatever the placement says";
        EXPECT_EQ(s.window()->normalGeometry(), QRect(100, 120, 800, 600));
        s.window()->close();
    }
    const std::string config = test_support::read_file(home() + "/config.ini");
    EXPECT_NE(config.find("\nd_main=100,120,900,720,1\n"), std::string::npos) << config;
    // Splitter offsets are read for the splitters a window has attached; the
    // spider window is not open, so its rectangle and state come back alone.
    EXPECT_NE(config.find("\nd_spider=5,6,300,400,0\n"), std::string::npos) << config;
}

// The files database of exactly the allowed size opens no maintenance;
// one byte more does, once the window shows.
TEST_F(CommandsTest, TheStartUpCheckFollowsTheFilesDatabaseSize) {
    {
        gui::Session first;
        ASSERT_EQ(open(first), gui::kExitOk);
    }
    const auto size = static_cast<long long>(std::filesystem::file_size(home() + "/files.dat"));
    for (const auto& [limit, wanted] : {std::pair{size, false}, std::pair{size - 1, true}}) {
        SCOPED_TRACE(limit);
        write_home_file("config.ini", "fmsize=" + std::to_string(limit) + "\n");
        gui::Session s;
        ASSERT_EQ(open(s), gui::kExitOk);
        QSignalSpy maintenance(s.window(), &gui::MainWindow::database_maintenance_wanted);
        QCoreApplication::processEvents();
        EXPECT_EQ(maintenance.count(), wanted ? 1 : 0);
    }
}

// Pressed again while the search runs, the button cancels it. The engine
// is a server of 127.0.0.1 that takes the connection and never answers,
// so the search is surely still running.
TEST_F(CommandsTest, TheSearchButtonCancelsARunningSearch) {
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    write_home_file("engines.dat",
                    "NAME=Silent\nREQ=http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) +
                        "/find?q=$QUERY\nRULES=eStart:0:eTrue[]\n");
    write_home_file("config.ini", "title=harbour\ns_sEngineE=X\n");

    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    QSignalSpy ended(s.window(), &gui::MainWindow::job_ended_signal);
    auto* button = control<QPushButton>(s, gui::kSearchButton);
    press_search(s);
    ASSERT_EQ(button->text(), "Cancel");
    QTest::qWait(100);  // the request goes out and waits
    ASSERT_EQ(ended.count(), 0);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended[0][0].toInt(), static_cast<int>(app::JobOutcome::kCancelled));
    EXPECT_EQ(button->text(), "Search");
    EXPECT_FALSE(app::job_running());
    ::close(silent);
}

}  // namespace
