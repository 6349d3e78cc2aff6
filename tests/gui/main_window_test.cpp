// The desktop program as a user meets it: started on a seeded data
// directory, searched through its buttons, closed and started again.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "gui/session.h"
#include "project/project_node.h"
#include "tests/gui/session_fixture.h"

namespace {

// Adds nothing to the session fixture; it gives these tests their own suite name while they share
// home(), open(), control(), titles() and the collected messages.
class MainWindowTest : public gui_test::SessionTest {};

using gui_test::kJobWatchdogMs;

TEST_F(MainWindowTest, StartUpShowsTheTreeOfTheProjectFile) {
    // The project file is written before the session opens, so the window reads it at start; the
    // assertions below expect its two records as the Search root's two children, in file order.
    write_home_file("default.mws",
                    "N0=Harbour Lights\nU=http://127.0.0.1/harbour.mp3\nR=http://127.0.0.1/\nT=0\n"
                    "N3=Station\nU=http://127.0.0.1/station.html\nT=3\n");
    gui::Session s;
    // open() starts the session on the test's home directory, with message boxes collected into
    // messages instead of shown.
    ASSERT_EQ(open(s), gui::kExitOk);
    EXPECT_TRUE(s.window()->isMaximized());
    EXPECT_EQ(s.window()->windowTitle().toStdString(), "Dravonel Media Search - [default.mws]");

    auto* tree = control<QTreeView>(s, gui::kProjectTree);
    // Row 0 under the invalid index, the model's top level, is the Search root node.
    const QModelIndex root = tree->model()->index(0, 0, {});
    EXPECT_EQ(root.data().toString(), "Search");
    EXPECT_EQ(titles(*tree->model(), root, 0),
              (std::vector<std::string>{"Harbour Lights", "Station"}));
    // The Search root is chosen at start: the results list shows its children.
    auto* results = control<QTreeView>(s, gui::kResultsList);
    // An invalid parent reads the results list's top level; column 1 holds the titles there, while
    // the tree keeps them in column 0.
    EXPECT_EQ(titles(*results->model(), {}, 1),
              (std::vector<std::string>{"Harbour Lights", "Station"}));
    // Column 3 of the first row carries the URL from that record's U= line.
    EXPECT_EQ(results->model()->index(0, 3).data().toString(), "http://127.0.0.1/harbour.mp3");

    // A results row chosen fills the detail fields.
    results->setCurrentIndex(results->model()->index(1, 1));
    // Row 1 is the second record; setting the current index is enough to fill the fields, with no
    // click.
    EXPECT_EQ(control<QLineEdit>(s, gui::kNameField)->text(), "Station");
    EXPECT_EQ(control<QLineEdit>(s, gui::kUrlField)->text(), "http://127.0.0.1/station.html");
    // Neither the start nor the choice raised a message box.
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, EveryControlAndCommandCarriesItsId) {
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    // Each id is looked up as a child's object name, written as the number in decimal text,
    // anywhere below the window.
    for (int id : {1594, 1628, 1508, 1509, 1041, 1428, 1429, 1112, 1678, 1433, 1537, 1588, 1739}) {
        EXPECT_NE(s.window()->findChild<QWidget*>(QString::number(id)), nullptr) << id;
    }
    // Commands with an operation behind them are live (the new nodes and
    // Refresh follow the Search root chosen at start); the windows and
    // dialogs still to come are visibly unavailable rather than silent.
    const std::vector<std::pair<int, bool>> commands = {
        {1414, true}, {1415, true}, {1419, true}, {1417, true}, {1416, true}, {263, true},
        {154, true},  {186, false}, {187, false}, {185, false}, {1402, true}, {1403, true},
        {156, true},  {244, false}, {252, true},  {253, true},  {259, true},  {260, true},
        {189, true},  {261, true},  {1423, true}, {1441, true}, {255, true},  {256, true},
        {1412, true}, {257, true},  {258, true},  {1709, true}};
    // Each command must exist and have a text and a status tip, and its enabled state must equal
    // the flag in the table, so a command that becomes live or unavailable needs its entry
    // changed.
    for (const auto& [id, live] : commands) {
        QAction* a = s.window()->command(id);
        ASSERT_NE(a, nullptr) << id;
        EXPECT_FALSE(a->text().isEmpty()) << id;
        EXPECT_FALSE(a->statusTip().isEmpty()) << id;
        EXPECT_EQ(a->isEnabled(), live) << id;
    }
}

TEST_F(MainWindowTest, TheSearchButtonFollowsTheTitleField) {
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    auto* title = control<QLineEdit>(s, gui::kTitleField);
    auto* button = control<QPushButton>(s, gui::kSearchButton);
    // Select-all and Delete empty the field through key events, so the button must follow what the
    // user types, not only text set by code.
    title->selectAll();
    QTest::keyClick(title, Qt::Key_Delete);
    EXPECT_FALSE(button->isEnabled());
    QTest::keyClicks(title, "harbour");
    EXPECT_TRUE(button->isEnabled());
}

// The demo search through the button; the close saves what was found, and
// the next start shows it again, with the user's engine selection, not the
// demo's.
TEST_F(MainWindowTest, DemoSearchFillsTheResultsAndCloseKeepsThem) {
    // found comes from the demo session and selection from the plain one before it; the third
    // session is checked against both.
    std::vector<std::string> found;
    std::vector<bool> selection;
    {
        gui::Session plain;
        ASSERT_EQ(open(plain), gui::kExitOk);
        const QAbstractItemModel& engines = *control<QListView>(plain, gui::kEngineList)->model();
        for (int r = 0; r < engines.rowCount(); ++r) {
            // Only Qt::Checked counts as selected; any other check state is recorded as false.
            selection.push_back(engines.index(r, 0).data(Qt::CheckStateRole).toInt() ==
                                Qt::Checked);
        }
    }
    {
        gui::Session s;
        // The demo session; search() presses Search and waits up to kJobWatchdogMs for the job to
        // end.
        ASSERT_EQ(open(s, true), gui::kExitOk);
        search(s);
        auto* results = control<QTreeView>(s, gui::kResultsList);
        found = titles(*results->model(), {}, 1);
        ASSERT_FALSE(found.empty());
        const project::ProjectNode* root = project::search_root();
        ASSERT_NE(root, nullptr);
        // The results list holds one row for each child of the Search root.
        EXPECT_EQ(found.size(), root->children.size());
        auto* counters = s.window()->findChild<QLabel*>("counters");
        ASSERT_NE(counters, nullptr);
        // The counters label starts with the result count, e.g. 12 results give "Files 12 ".
        EXPECT_TRUE(counters->text().startsWith(QString("Files %1 ").arg(found.size())))
            << counters->text().toStdString();
        // The close is what saves the results; leaving the scope then destroys this session before
        // the next one opens.
        s.window()->close();
    }
    gui::Session again;
    ASSERT_EQ(open(again), gui::kExitOk);
    auto* tree = control<QTreeView>(again, gui::kProjectTree);
    EXPECT_EQ(titles(*tree->model(), tree->model()->index(0, 0, {}), 0), found);
    const QAbstractItemModel& engines = *control<QListView>(again, gui::kEngineList)->model();
    // rowCount() is an int and size() a size_t, hence the cast; the engine list must keep its
    // length across sessions.
    ASSERT_EQ(static_cast<std::size_t>(engines.rowCount()), selection.size());
    for (int r = 0; r < engines.rowCount(); ++r) {
        EXPECT_EQ(engines.index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked,
                  selection[static_cast<std::size_t>(r)])
            << engines.index(r, 0).data().toString().toStdString();
    }
}

// A modal message box runs Qt's nested loop: the search goes on under it
// and ends there.
TEST_F(MainWindowTest, NetworkWorkGoesOnUnderAModalDialog) {
    gui::Session s;
    ASSERT_EQ(open(s, true), gui::kExitOk);
    // With no sink, message_box() shows a real modal box and blocks in its nested loop.
    s.window()->message_sink = nullptr;  // a real, modal box
    QSignalSpy ended(s.window(), &gui::MainWindow::job_ended_signal);
    auto close_box = [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    };
    // Queued, so the box is closed on a later loop turn rather than inside the signal's emission.
    QObject::connect(s.window(), &gui::MainWindow::job_ended_signal, s.window(), close_box,
                     Qt::QueuedConnection);
    // If the job never ends, the watchdog still closes the box so the test cannot hang; ended then
    // stays 0 and the check below fails.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, s.window(), close_box);
    watchdog.start(kJobWatchdogMs);
    press_search(s);
    // press_search() processes the loop once after OK; if the job had already ended by then, the
    // box would prove nothing.
    ASSERT_EQ(ended.count(), 0) << "the demo search ended before the box could open";
    // Returns only when close_box shuts the box, which happens after the job has ended inside the
    // box's loop.
    s.window()->message_box("Note", "searching");
    EXPECT_EQ(ended.count(), 1);
    EXPECT_GT(project::search_root()->children.size(), 0U);
}

TEST_F(MainWindowTest, ADamagedProjectFileStillOpensTheWindow) {
    // Empty values, bytes that are not valid UTF-8, a 30000-character line without '=', and
    // control bytes with no final newline.
    std::string damaged = "N0=\nT=\nX=\xff\xfe\n";
    damaged += std::string(30000, 'Z') + "\nU=\n\x01\x02\x03";
    write_home_file("default.mws", damaged);
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    EXPECT_TRUE(s.window()->isVisible());
    auto* tree = control<QTreeView>(s, gui::kProjectTree);
    EXPECT_EQ(tree->model()->index(0, 0, {}).data().toString(), "Search");
}

TEST_F(MainWindowTest, ASecondProgramOnTheSameDirectoryRefuses) {
    gui::Session first;
    ASSERT_EQ(open(first), gui::kExitOk);
    // The first session still holds the same home directory, so this open must be refused.
    gui::Session second;
    EXPECT_EQ(open(second), gui::kExitInUse);
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].first, "Error");
    // The single Error message names the home directory path.
    EXPECT_NE(messages[0].second.find(home()), std::string::npos) << messages[0].second;
}

// A plain test with no fixture: it runs the built program as a child process with every display
// variable removed.
TEST(DesktopProgram, WithoutADisplayItSaysSoAndEnds) {
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") +
        DRAVONEL_GUI_PROGRAM + " --home /nonexistent/never 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    const int status = ::pclose(p);
    // WEXITSTATUS takes the exit code out of the wait status that pclose returns.
    EXPECT_EQ(WEXITSTATUS(status), gui::kExitUsage);
    EXPECT_EQ(out, "dravonel-gui: no display (set DISPLAY or WAYLAND_DISPLAY)\n");
}

}  // namespace
