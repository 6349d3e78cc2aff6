// The help window and the About box as a user meets them: the shipped
// help.rtf in a data directory, a window with controls named by their ids,
// the buttons, the links and the help that follows focus, menus and
// windows. Screenshots go to build/screenshots.
#include "gui/help_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/help_map.h"
#include "gui/about_box.h"
#include "gui/session.h"
#include "project/settings_tables.h"
#include "tests/support/data_dir_test.h"
#include "tests/support/test_front_end.h"

namespace {

// The help.rtf from the source share is copied into the working directory, which later tests
// remove or check for a help.idx. The main window (101) holds a page (191) with a title field
// (1509), a Search button (1678), a field without a name, and a File menu whose Open action is
// 1414.
class HelpWindowTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        std::filesystem::copy_file(std::string(DRAVONEL_SOURCE_SHARE) + "/help.rtf", "help.rtf");
        main_.setObjectName("101");
        auto* page = new QWidget;
        page->setObjectName("191");
        auto* layout = new QVBoxLayout(page);
        title_ = new QLineEdit;
        title_->setObjectName("1509");
        search_ = new QPushButton("Search");
        search_->setObjectName("1678");
        unnamed_ = new QLineEdit;
        layout->addWidget(title_);
        layout->addWidget(search_);
        layout->addWidget(unnamed_);
        main_.setCentralWidget(page);
        menu_ = main_.menuBar()->addMenu("&File");
        open_ = menu_->addAction("&Open");
        open_->setObjectName("1414");
        main_.show();
    }

    // The FocusIn event is sent straight to the widget, so the help sees a focus change without
    // the window having to be active.
    static void focus(QWidget* w) {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(w, &in);
    }

    // Sends a WindowActivate event directly, standing for the user switching to that window.
    static void activate(QWidget* w) {
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(w, &activation);
    }

    // Looks a button up by its id inside the help window; the window must already exist, that is,
    // help must have been opened.
    static QPushButton* button(gui::HelpViewer& viewer, int id) {
        return viewer.window()->findChild<QPushButton*>(QString::number(id));
    }

    // The plain text of the help window's text browser, so no RTF markup is compared.
    static QString shown(gui::HelpViewer& viewer) { return viewer.window()->text().toPlainText(); }

    static void save(QWidget& w, const char* name) {
        QCoreApplication::processEvents();
        const QString dir = DRAVONEL_SCREENSHOT_DIR;
        ASSERT_TRUE(QDir().mkpath(dir));
        EXPECT_TRUE(w.grab().save(dir + "/" + name + ".png", "PNG")) << name;
    }

    // The fixture owns the main window; the page, fields and menu become its children through the
    // layout and the menu bar.
    QMainWindow main_;
    QLineEdit* title_ = nullptr;
    QPushButton* search_ = nullptr;
    QLineEdit* unnamed_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* open_ = nullptr;
};

TEST_F(HelpWindowTest, TheButtonsPageThroughTheTopics) {
    gui::HelpViewer viewer(&main_);
    ASSERT_TRUE(viewer.available());
    EXPECT_EQ(gui::HelpViewer::instance(), &viewer);
    // Control 1678 (Search) is expected to map to topic 24.
    viewer.help_for(1678);
    ASSERT_TRUE(viewer.is_open());
    EXPECT_EQ(viewer.topic(), 24);
    EXPECT_EQ(viewer.window()->objectName(), "8000");
    EXPECT_EQ(viewer.window()->windowTitle(), "Help");
    EXPECT_TRUE(shown(viewer).startsWith("Search button\n"));
    EXPECT_FALSE(shown(viewer).contains('\\'));  // no RTF shows as code
    EXPECT_EQ(viewer.window()->findChild<QLabel*>("8003")->text(), "Dravonel");

    QTest::mouseClick(button(viewer, app::kHelpNext), Qt::LeftButton);
    EXPECT_EQ(viewer.topic(), 25);
    QTest::mouseClick(button(viewer, app::kHelpPrevious), Qt::LeftButton);
    QTest::mouseClick(button(viewer, app::kHelpPrevious), Qt::LeftButton);
    EXPECT_EQ(viewer.topic(), 23);

    // "<<" only above topic 1; ">>" only while a next topic exists.
    viewer.help_for(999999);
    EXPECT_EQ(viewer.topic(), 1);
    EXPECT_FALSE(button(viewer, app::kHelpPrevious)->isEnabled());
    EXPECT_TRUE(button(viewer, app::kHelpNext)->isEnabled());
    int last = 1;
    // Steps through every topic with the next button, each click expected to raise the topic by
    // exactly one; the 1000 cap stops a runaway loop.
    while (button(viewer, app::kHelpNext)->isEnabled() && last < 1000) {
        QTest::mouseClick(button(viewer, app::kHelpNext), Qt::LeftButton);
        ASSERT_EQ(viewer.topic(), ++last);
    }
    EXPECT_GE(last, 177);
    EXPECT_TRUE(button(viewer, app::kHelpPrevious)->isEnabled());

    QTest::mouseClick(button(viewer, app::kHelpClose), Qt::LeftButton);
    EXPECT_FALSE(viewer.is_open());
}

TEST_F(HelpWindowTest, LinksGoToTopicsOrToTheBrowser) {
    test_support::TestFrontEnd front;
    // A browser path that cannot exist, so following an external link has to fail.
    project::preferences().browser = dir() + "/no-such-browser";
    gui::HelpViewer viewer(&main_);
    viewer.help_for(0);
    // A "#n" link is expected to jump to topic n inside the viewer.
    emit viewer.window()->text().anchorClicked(QUrl("#24"));
    EXPECT_EQ(viewer.topic(), 24);
    emit viewer.window()->text().anchorClicked(QUrl("https://example.org/"));
    EXPECT_EQ(viewer.topic(), 24);
    // The failed browser start is reported once through the front end, and the topic is left at
    // 24.
    ASSERT_EQ(front.messages.size(), 1U);
    EXPECT_EQ(front.messages[0].first, "Browser Error");
    // Resets the preferences so the missing browser does not carry into later tests.
    project::preferences() = {};
}

TEST_F(HelpWindowTest, ContextHelpFollowsFocusMenusAndWindows) {
    gui::HelpViewer viewer(&main_);
    // Closed, the help follows nothing.
    focus(title_);
    EXPECT_FALSE(viewer.is_open());

    // Opened for a window, help shows that window's topic (101), not the topic of the control
    // given.
    viewer.help_for_window(search_);
    EXPECT_EQ(viewer.topic(), app::help_topic_for(101));
    focus(title_);
    EXPECT_EQ(viewer.topic(), 18);
    // A click gives the button focus, so the topic follows it to 24.
    QTest::mouseClick(search_, Qt::LeftButton);
    EXPECT_EQ(viewer.topic(), 24);
    // A control without a topic of its own shows its page's.
    focus(unnamed_);
    // The unnamed field has no topic of its own, so the page's (191) is shown, here 15.
    EXPECT_EQ(viewer.topic(), 15);

    // Highlighting a menu command.
    menu_->popup(main_.geometry().center());
    // The popup must be shown before an action can be highlighted in it.
    QCoreApplication::processEvents();
    menu_->setActiveAction(open_);
    EXPECT_EQ(viewer.topic(), app::help_topic_for(1414));
    menu_->hide();

    // Activating another window.
    QDialog filter(&main_);
    filter.setObjectName("295");
    filter.show();
    activate(&filter);
    // Activating the dialog named 295 brings up its topic, 45.
    EXPECT_EQ(viewer.topic(), 45);
    auto* box = new QCheckBox("*.mp3 (MPEG Layer 3)", &filter);
    box->setObjectName("1656");
    box->show();
    focus(box);
    EXPECT_EQ(viewer.topic(), app::help_topic_for(1656));
    // What happens inside the help window itself is no context.
    focus(&viewer.window()->text());
    EXPECT_EQ(viewer.topic(), app::help_topic_for(1656));
}

TEST_F(HelpWindowTest, WithoutAHelpFileHelpDoesNothingQuietly) {
    // Deletes the copy made in SetUp, so the viewer starts with no help file.
    std::filesystem::remove("help.rtf");
    test_support::TestFrontEnd front;
    gui::HelpViewer viewer(&main_);
    EXPECT_FALSE(viewer.available());
    viewer.help_for(1678);
    viewer.help_for_window(&main_);
    focus(title_);
    EXPECT_EQ(viewer.window(), nullptr);
    EXPECT_TRUE(front.messages.empty());
    // Nothing is shown, nothing is reported, and no help.idx index is written.
    EXPECT_FALSE(test_support::file_exists("help.idx"));
}

TEST_F(HelpWindowTest, ScreenshotsOfTheHelpWindow) {
    gui::HelpViewer viewer(&main_);
    // The main window's own activation first, so that its focus does not
    // turn the help to its field while the picture is taken.
    QCoreApplication::processEvents();
    viewer.help_for(0);
    QCoreApplication::processEvents();
    // The second call, after the main window's pending events, puts the topic back in front for
    // the picture.
    viewer.help_for(0);
    save(*viewer.window(), "help-window-contents");
    viewer.help_for(142);
    save(*viewer.window(), "help-window-profiles");
    viewer.help_for(1678);
    save(*viewer.window(), "help-window-search-button");
}

TEST_F(HelpWindowTest, TheAboutBoxFillsItsTextAndShowsItsPicture) {
    // Cleared first so that only the two URLs set here are in the product settings.
    project::product_settings() = {};
    project::product_settings().url_home = "https://dravonel.example/";
    project::product_settings().url_support = "support.html";
    {
        gui::AboutBox box(&main_);
        EXPECT_EQ(box.objectName(), "9100");
        const QString text = box.text().toPlainText();
        EXPECT_TRUE(text.contains("Dravonel")) << text.toStdString();
        EXPECT_TRUE(text.contains("https://dravonel.example/"));
        // The absence of any '$' means every placeholder in the text was replaced.
        EXPECT_TRUE(text.contains(" MB, "));
        EXPECT_FALSE(text.contains('$')) << text.toStdString();
        const QLabel* picture = box.findChild<QLabel*>("1758");
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->pixmap().isNull());
        box.show();
        save(box, "about-box");
    }
    // An about.rtf in the working directory replaces the built-in text; $PRODUCT becomes the
    // product name and the RTF markup does not show.
    test_support::write_file("about.rtf", "{\\rtf1 {\\b $PRODUCT} by us\\par}");
    gui::AboutBox own(&main_);
    EXPECT_EQ(own.text().toPlainText(), "Dravonel by us");
    // Modal: OK ends it.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "9100" && w->isVisible()) {
                QTest::mouseClick(w->findChild<QPushButton*>("1"), Qt::LeftButton);
            }
        }
    });
    gui::show_about(&main_);
    // Reset so the URLs set here do not reach later tests.
    project::product_settings() = {};
}

TEST_F(HelpWindowTest, TheHelpMenuOpensHelpTheAboutBoxAndTheWebPages) {
    // A stand-in browser that records the address it was given.
    const std::string browser = dir() + "/browser";
    // The script writes the address to a temporary file and only then renames it, so the polling
    // loop never reads a half-written file.
    test_support::write_file(browser, "#!/bin/sh\necho \"$1\" > \"" + dir() +
                                          "/opened.tmp\"\nmv \"" + dir() + "/opened.tmp\" \"" +
                                          dir() + "/opened\"\n");
    ::chmod(browser.c_str(), 0755);
    const std::string home = dir() + "/home";
    std::vector<std::pair<std::string, std::string>> messages;
    gui::Session s;
    ASSERT_EQ(s.open({home, false, false},
                     [&](const std::string& caption, const std::string& text) {
                         messages.emplace_back(caption, text);
                     }),
              gui::kExitOk);
    gui::MainWindow& window = *s.window();

    // The help command (1441) is expected to open the main window's topic and to carry the
    // platform's HelpContents shortcut.
    window.command(1441)->trigger();
    gui::HelpViewer* viewer = gui::HelpViewer::instance();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->is_open());
    EXPECT_EQ(viewer->topic(), app::help_topic_for(101));
    EXPECT_EQ(window.command(1441)->shortcut(), QKeySequence(QKeySequence::HelpContents));

    project::preferences().browser = browser;
    project::preferences().browser_window = 1;
    const std::pair<int, const char*> pages[] = {
        {255, "formats"}, {256, "engines"}, {1412, "faq"}, {257, "support"}, {258, "index"}};
    for (const auto& [id, page] : pages) {
        SCOPED_TRACE(id);
        window.command(id)->trigger();
        const std::string opened = dir() + "/opened";
        // The browser runs as a separate process, so the test polls for its output: up to 1000
        // tries of 10 ms, that is, about 10 seconds.
        for (int i = 0; i < 1000 && !test_support::file_exists(opened); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const std::string file = home + "/help/" + page + ".html";
        EXPECT_EQ(test_support::read_file(opened), "file://" + file + "\n");
        EXPECT_TRUE(test_support::file_exists(file));  // the page ships with the program
        // Removed so that the next command's wait sees a fresh file.
        std::remove(opened.c_str());
    }
    EXPECT_TRUE(messages.empty());

    // Closes the About box that command 1423 opens, once its loop has started.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "9100" && w->isVisible()) w->close();
        }
    });
    window.command(1423)->trigger();
    project::preferences().browser.reset();
}

TEST_F(HelpWindowTest, ThePreferencesRememberWhetherHelpWasOpenAtClose) {
    const std::string home = dir() + "/home";
    const auto noop = [](const std::string&, const std::string&) {};
    // The same home serves both runs, so the second one checks that help=0 replaces the help=1
    // written by the first.
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open);
        {
            gui::Session s;
            ASSERT_EQ(s.open({home, false, false}, noop), gui::kExitOk);
            // The help window is opened only in the first run; the session is closed at the end of
            // the block, when the config file is written.
            if (open) s.window()->command(1441)->trigger();
        }
        const std::string config = test_support::read_file(home + "/config.ini");
        // Searched with a newline on both sides, so only a whole help= line matches.
        EXPECT_NE(config.find(open ? "\nhelp=1\n" : "\nhelp=0\n"), std::string::npos) << config;
    }
}

}  // namespace
