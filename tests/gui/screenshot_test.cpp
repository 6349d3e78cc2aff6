// Screenshots of the main window for people to look at (build/screenshots):
// empty, and after a search of the demo site. Nothing is compared.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "gui/session.h"
#include "tests/support/data_dir_test.h"

namespace {

class ScreenshotTest : public test_support::DataDirTest {
  protected:
    static void save(QWidget& window, const char* name) {
        QCoreApplication::processEvents();
        const QString dir = DRAVONEL_SCREENSHOT_DIR;
        ASSERT_TRUE(QDir().mkpath(dir));
        const QPixmap shot = window.grab();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(dir + "/" + name + ".png", "PNG")) << name;
    }
};

TEST_F(ScreenshotTest, MainWindowEmptyAndAfterADemoSearch) {
    gui::Session s;
    ASSERT_EQ(s.open({dir() + "/home", true, false}, [](const std::string&, const std::string&) {}),
              gui::kExitOk);
    gui::MainWindow& window = *s.window();
    // A common desktop size rather than the offscreen screen's.
    window.showNormal();
    window.resize(1280, 800);
    save(window, "main-window-empty");

    QSignalSpy ended(&window, &gui::MainWindow::job_ended_signal);
    QTest::mouseClick(window.findChild<QPushButton*>(QString::number(gui::kSearchButton)),
                      Qt::LeftButton);
    ASSERT_TRUE(ended.wait(60000));
    auto* results = window.findChild<QTreeView*>(QString::number(gui::kResultsList));
    QCoreApplication::processEvents();
    ASSERT_GT(results->model()->rowCount(), 0);
    // A row chosen, so the detail fields show what they are for.
    results->setCurrentIndex(results->model()->index(0, 1));
    save(window, "main-window-demo-search");
}

}  // namespace
