// Screenshots of the main window for people to look at (build/screenshots):
// empty, after a search of the demo site, with the results list's context
// menu open, and with favourite folders of every kind of link. Nothing is
// compared.
#include <gtest/gtest.h>

#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "gui/filter_dialog.h"
#include "gui/session.h"
#include "tests/support/data_dir_test.h"

namespace {

class ScreenshotTest : public test_support::DataDirTest {
  protected:
    static void save(const QPixmap& shot, const char* name) {
        const QString dir = DRAVONEL_SCREENSHOT_DIR;
        ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(dir + "/" + name + ".png", "PNG")) << name;
    }
    static void save(QWidget& window, const char* name) {
        QCoreApplication::processEvents();
        save(window.grab(), name);
    }
    // A common desktop size rather than the offscreen screen's.
    static void desktop_size(QWidget& window) {
        window.showNormal();
        window.resize(1280, 800);
    }
};

TEST_F(ScreenshotTest, MainWindowEmptyAfterADemoSearchAndWithAContextMenu) {
    gui::Session s;
    ASSERT_EQ(s.open({dir() + "/home", true, false}, [](const std::string&, const std::string&) {}),
              gui::kExitOk);
    gui::MainWindow& window = *s.window();
    desktop_size(window);
    save(window, "main-window-empty");

    QSignalSpy ended(&window, &gui::MainWindow::job_ended_signal);
    QTest::mouseClick(window.findChild<QPushButton*>(QString::number(gui::kSearchButton)),
                      Qt::LeftButton);
    auto* filter = window.findChild<gui::FilterDialog*>();
    ASSERT_NE(filter, nullptr);
    QTest::mouseClick(filter->findChild<QPushButton*>("1318"), Qt::LeftButton);
    ASSERT_TRUE(ended.wait(60000));
    auto* results = window.findChild<QTreeView*>(QString::number(gui::kResultsList));
    QCoreApplication::processEvents();
    ASSERT_GT(results->model()->rowCount(), 0);
    // A row chosen, so the detail fields show what they are for.
    results->setCurrentIndex(results->model()->index(0, 1));
    save(window, "main-window-demo-search");

    // The menu is a window of its own: drawn onto the main window where it
    // opened.
    const QPoint at = results->visualRect(results->model()->index(2, 1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, results->viewport()->mapToGlobal(at));
    QApplication::sendEvent(results->viewport(), &event);
    QMenu* menu = window.page().open_menu();
    ASSERT_NE(menu, nullptr);
    QCoreApplication::processEvents();
    QPixmap shot = window.grab();
    {
        QPainter p(&shot);
        p.drawPixmap(window.mapFromGlobal(menu->pos()), menu->grab());
    }
    save(shot, "main-window-context-menu");
    menu->hide();
}

TEST_F(ScreenshotTest, FavouriteFoldersWithEveryKindOfLink) {
    QDir().mkpath(QString::fromStdString(dir() + "/home"));
    test_support::write_file(
        dir() + "/home/favorite.dat",
        "N1=Harbour Sessions\nT=1\n#BRANCH\n"
        "N0=Tide Song\nU=http://127.0.0.1/tide.mp3\nR=http://127.0.0.1/\nD=2024-05-01\nS=4\nT=0\n"
        "N0=Tide Song (sample)\nU=http://127.0.0.1/tide-30s.mp3\nS=516\nT=0\n"
        "N0=Old Radio Show\nU=http://127.0.0.1/show.ra\nS=8\nT=0\n"
        "N0=Piano Study\nU=http://127.0.0.1/study.mid\nS=132\nT=0\n"
        "N0=Field Recording\nU=http://127.0.0.1/gulls.wav\nS=136\nT=0\n"
        "N0=Mixtape Layer\nU=http://127.0.0.1/layer.mp2\nT=0\n"
        "N0=Liner Notes\nU=http://127.0.0.1/notes.pdf\nS=4096\nT=0\n"
        "N3=Label Page\nU=http://127.0.0.1/label/\nS=4\nT=3\n"
        "N3=Gone Page\nU=http://127.0.0.1/gone/\nS=8\nT=3\n"
        "N1=Live\nT=1\n#BRANCH\nN0=Encore\nU=http://127.0.0.1/encore.mp3\nT=0\n#EOB\n"
        "#EOB\n");
    gui::Session s;
    ASSERT_EQ(
        s.open({dir() + "/home", false, false}, [](const std::string&, const std::string&) {}),
        gui::kExitOk);
    gui::MainWindow& window = *s.window();
    desktop_size(window);
    window.page().choose_folder(project::find_by_path("Harbour Sessions"));
    auto* results = window.findChild<QTreeView*>(QString::number(gui::kResultsList));
    results->setCurrentIndex(results->model()->index(0, 1));
    save(window, "main-window-favourites");

    // A new folder, its name open for typing in the tree.
    window.page().new_folder();
    save(window, "main-window-new-folder");
}

}  // namespace
