// The dialogs as a user drives them: Preferences, Filter and the Keyword
// Manager over a real session, their values read back from the
// preferences, the project and the network client. Each dialog's
// screenshot is saved under build/screenshots.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "app/job_control.h"
#include "app/preferences_form.h"
#include "app/sounds.h"
#include "crawl/media_types.h"
#include "gui/filter_dialog.h"
#include "gui/help_window.h"
#include "gui/keyword_manager.h"
#include "gui/preferences_dialog.h"
#include "net/http_client.h"
#include "project/packed_text_file.h"
#include "project/project_file.h"
#include "project/settings_tables.h"
#include "tests/gui/session_fixture.h"

namespace {

using gui_test::SessionTest;

// Controls are looked up by object name, which is the decimal form of their id, so id 1439 is
// found as the child named "1439". A missing control is recorded as a non-fatal failure and null
// is handed back to the caller.
template <typename T>
T* find(QWidget& dialog, int id) {
    T* found = dialog.findChild<T*>(QString::number(id));
    EXPECT_NE(found, nullptr) << "no control " << id;
    return found;
}

// The text is set at once, not typed, so no key events reach the field.
void set_text(QWidget& dialog, int id, const char* text) {
    find<QLineEdit>(dialog, id)->setText(text);
}

// A real mouse click through QTest, so the button's clicked signal fires as it would for a user.
void press(QWidget& dialog, int id) {
    QTest::mouseClick(find<QPushButton>(dialog, id), Qt::LeftButton);
}

// Pending events are processed before the grab so that section or tab changes just made are laid
// out and painted in the picture. The ASSERT only leaves this helper, not the calling test.
void save_screenshot(QWidget& dialog, const char* name) {
    const QString dir = DRAVONEL_SCREENSHOT_DIR;
    ASSERT_TRUE(QDir().mkpath(dir));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(dir + "/" + name + ".png", "PNG")) << name;
}

// Returns the object names of the page widgets in tab order, which is how the tests tell which
// pages a section put in front.
std::vector<QString> tab_names(QWidget& dialog) {
    auto* pages = find<QTabWidget>(dialog, gui::kPageArea);
    std::vector<QString> names;
    names.reserve(pages->count());
    for (int i = 0; i < pages->count(); ++i) names.push_back(pages->widget(i)->objectName());
    return names;
}

// Adds nothing to SessionTest; each test below opens its own session through it.
class DialogsTest : public SessionTest {};

// Closes the modal window that opens next, once the loop turns inside it,
// and remembers its name.
class ModalCloser {
  public:
    // A zero single-shot timer fires on the first turn of whatever event loop runs next, and for a
    // modal exec that is the dialog's own nested loop. The closer must therefore be made just
    // before the call that opens the modal. If no modal widget is active when the timer fires,
    // nothing is closed and seen stays empty.
    ModalCloser() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen = modal->objectName();
                modal->close();
            }
        });
        timer_.start(0);
    }
    // Object name of the modal window that was closed; empty if none was active.
    QString seen;

  private:
    // The lambda captures this, so the timer must live inside the closer and die with it.
    QTimer timer_;
};

// Command 261 is expected to open a modal window named "4336", the same id the language test uses
// for the Preferences title.
TEST_F(DialogsTest, OptionsPreferencesOpensTheDialogModally) {
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    QAction* command = s.window()->command(261);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    // Made before the trigger so that its timer is already pending when the modal loop starts.
    ModalCloser closer;
    command->trigger();
    EXPECT_EQ(closer.seen, "4336");
}

// Numbers in, limits applied on the way, text read as 0 first.
TEST_F(DialogsTest, PreferencesApplyTheLimitsToWhatWasTyped) {
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    struct Case {
        const char* connections;
        const char* timeout;
        const char* maximum;
        int32_t want_connections;
        int32_t want_timeout;
        int32_t want_maximum;
    };
    // Expected results for each row, as read from the cases: connections "-3" becomes 1, yet "0"
    // stays 0, and any text that is not a whole number ("many", "3x") becomes 0. A timeout of 49
    // or of unreadable text becomes 2000, 50 is kept and anything above 64000 drops to 64000. The
    // maximum counts in millions with its fraction dropped: "1.9" gives 1000000, "2" gives
    // 2000000, and 99999 is capped at 2147000000.
    const Case cases[] = {
        {"-3", "49", "1.9", 1, 2000, 1000000},
        {"21", "64001", "2", 20, 64000, 2000000},
        {"0", "50", "0", 0, 50, 0},
        {"20", "64000", "-4", 20, 64000, 0},
        {"many", "soon", "big", 0, 2000, 0},
        {" 7 ", "70000", "99999", 7, 64000, 2147000000},
        {"3x", "4000.5", "1,5", 0, 4000, 0},
    };
    // A fresh dialog for each case; all three fields are overwritten, so what the previous case
    // stored does not matter.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.connections) + " " + c.timeout + " " + c.maximum);
        gui::PreferencesDialog dialog(s.window());
        dialog.show();
        set_text(dialog, 1439, c.connections);
        set_text(dialog, 1138, c.timeout);
        set_text(dialog, 1708, c.maximum);
        // Id 1 is the OK button; the tests expect Accepted after pressing it, and Rejected after
        // pressing id 2.
        press(dialog, 1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Read straight after the click with no events processed, so the limits are expected to be
        // applied and stored synchronously by OK.
        const project::Preferences& p = project::preferences();
        EXPECT_EQ(p.connections, c.want_connections);
        EXPECT_EQ(p.timeout_ms, c.want_timeout);
        EXPECT_EQ(p.files_store_limit, c.want_maximum);
    }
}

TEST_F(DialogsTest, PreferencesOkHandsTheFirewallAndAgentToTheNetworkAtOnce) {
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    gui::PreferencesDialog dialog(s.window());
    dialog.show();
    // Shown with the values of the preferences.
    EXPECT_EQ(find<QLineEdit>(dialog, 1439)->text(), "4");
    EXPECT_EQ(find<QLineEdit>(dialog, 1138)->text(), "4000");
    EXPECT_TRUE(find<QRadioButton>(dialog, 1974)->isChecked());
    EXPECT_TRUE(find<QRadioButton>(dialog, 1776)->isChecked());
    // The user agent travels hidden.
    EXPECT_FALSE(find<QLineEdit>(dialog, 1131)->isVisible());

    // Only the section in front changes; set_text also works on fields that are not visible.
    dialog.show_section(gui::PreferencesSection::kProxyFirewall);
    // Radio 1977 is expected to give firewall type 3, both in the preferences and as the client's
    // proxy type.
    find<QRadioButton>(dialog, 1977)->click();
    set_text(dialog, 1973, "127.0.0.1");
    set_text(dialog, 1972, "1081");
    set_text(dialog, 1970, "walker");
    set_text(dialog, 1971, "secret");
    // The hidden user agent field still takes text, and OK still sends it on to the client.
    set_text(dialog, 1131, "Harbour/2.0");
    dialog.show_section(gui::PreferencesSection::kOptions);
    // Radio 1189 is stored as browser_window 0; radio 1776, which starts checked, is stored as 2
    // further down.
    find<QRadioButton>(dialog, 1189)->click();
    find<QCheckBox>(dialog, 1436)->setChecked(true);
    press(dialog, 1);

    // A reference to the client's live settings, checked without processing events, so OK is
    // expected to hand them over at once.
    const net::RequestSettings& net = net::http_settings();
    EXPECT_EQ(net.proxy_type, 3);
    EXPECT_EQ(net.proxy_host, "127.0.0.1");
    EXPECT_EQ(net.proxy_port, 1081);
    EXPECT_EQ(net.proxy_user, "walker");
    EXPECT_EQ(net.proxy_password, "secret");
    EXPECT_EQ(net.user_agent, "Harbour/2.0");
    const project::Preferences& p = project::preferences();
    EXPECT_EQ(p.firewall_type, 3);
    EXPECT_EQ(p.firewall_host, "127.0.0.1");
    EXPECT_EQ(p.browser_window, 0);

    // Back to a new window: the browser's own new window, not the bare start.
    gui::PreferencesDialog again(s.window());
    again.show();
    EXPECT_TRUE(find<QRadioButton>(again, 1189)->isChecked());
    // The switch of the files database is kept for the run.
    EXPECT_TRUE(app::auto_delete_invalid_links());
    EXPECT_TRUE(find<QCheckBox>(again, 1436)->isChecked());
    find<QRadioButton>(again, 1776)->click();
    press(again, 1);
    // p refers to the live preferences, so it shows what the second dialog's OK stored.
    EXPECT_EQ(p.browser_window, 2);
}

TEST_F(DialogsTest, PreferencesCancelAndEscapeChangeNothingAndEnterIsOk) {
    // The asserts below tie packcount to connections, agent to user_agent, proxy to proxy_server
    // and newwin to browser_window.
    write_home_file("config.ini", "packcount=6\nagent=Before/1\nproxy=cache.example\nnewwin=1\n");
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    // Copies: the client's settings change in place.
    const std::string agent_before = net::http_settings().user_agent;
    const std::string proxy_before = net::http_settings().proxy_host;
    {
        gui::PreferencesDialog dialog(s.window());
        dialog.show();
        set_text(dialog, 1439, "12");
        set_text(dialog, 1131, "After/2");
        // Clearing the proxy server, choosing firewall type 1975 and giving a host would all
        // change the settings if OK were pressed; Cancel (id 2) must drop every one of them.
        set_text(dialog, 1862, "");
        find<QRadioButton>(dialog, 1975)->click();
        set_text(dialog, 1973, "10.0.0.1");
        press(dialog, 2);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        gui::PreferencesDialog dialog(s.window());
        dialog.show();
        set_text(dialog, 1439, "13");
        // Escape in a line edit rejects the whole dialog, just as Cancel does.
        QTest::keyClick(find<QLineEdit>(dialog, 1439), Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    const project::Preferences& p = project::preferences();
    EXPECT_EQ(p.connections, 6);
    EXPECT_EQ(p.user_agent, "Before/1");
    EXPECT_EQ(p.proxy_server, "cache.example");
    EXPECT_EQ(p.firewall_type, 0);
    EXPECT_EQ(net::http_settings().user_agent, agent_before);
    EXPECT_EQ(net::http_settings().proxy_host, proxy_before);

    // Enter in a field is OK; an unchanged "new window" keeps its kind.
    gui::PreferencesDialog dialog(s.window());
    dialog.show();
    QLineEdit* connections = find<QLineEdit>(dialog, 1439);
    connections->setText("9");
    // Return in a line edit triggers the default button, OK.
    QTest::keyClick(connections, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(p.connections, 9);
    EXPECT_EQ(p.browser_window, 1);
    // The proxy field was loaded from the preferences and sent back unchanged, so OK keeps it.
    EXPECT_EQ(p.proxy_server, "cache.example");
}

TEST_F(DialogsTest, PreferencesEnableTheProxyAndFirewallDetailsByTheirRules) {
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    gui::PreferencesDialog dialog(s.window());
    dialog.show();
    dialog.show_section(gui::PreferencesSection::kProxyFirewall);
    // Returns the enabled state of each field in the order of the ids given, so whole rows can be
    // compared at once.
    auto enabled = [&dialog](std::initializer_list<int> ids) {
        std::vector<bool> states;
        for (int id : ids) states.push_back(find<QLineEdit>(dialog, id)->isEnabled());
        return states;
    };
    using States = std::vector<bool>;
    // Proxy: port, user name and password need a server.
    EXPECT_EQ(enabled({1863, 1864, 1865}), (States{false, false, false}));
    // Typed key by key so the change signals fire; the clear() below fires them too, so the
    // dependent fields follow the text both ways.
    QTest::keyClicks(find<QLineEdit>(dialog, 1862), "cache");
    EXPECT_EQ(enabled({1863, 1864, 1865}), (States{true, true, true}));
    find<QLineEdit>(dialog, 1862)->clear();
    EXPECT_EQ(enabled({1863, 1864, 1865}), (States{false, false, false}));

    // Firewall: host, user and password need a type; the port a host too.
    EXPECT_EQ(enabled({1973, 1972, 1970, 1971}), (States{false, false, false, false}));
    // A firewall type enables host, user and password, while the port still waits for a host, as
    // the next check shows.
    find<QRadioButton>(dialog, 1976)->click();
    EXPECT_EQ(enabled({1973, 1972, 1970, 1971}), (States{true, false, true, true}));
    QTest::keyClicks(find<QLineEdit>(dialog, 1973), "gate");
    EXPECT_EQ(enabled({1973, 1972, 1970, 1971}), (States{true, true, true, true}));
    // Radio 1974, the one checked by default, disables all four fields again.
    find<QRadioButton>(dialog, 1974)->click();
    EXPECT_EQ(enabled({1973, 1972, 1970, 1971}), (States{false, false, false, false}));
}

TEST_F(DialogsTest, PreferencesSectionsShowTheirPagesAndHelpExplainsThePageInFront) {
    write_home_file("config.ini", "browser=my-browser --private\n");
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    gui::PreferencesDialog dialog(s.window());
    dialog.show();
    auto* tree = find<QTreeWidget>(dialog, gui::kSectionTree);
    // Four top-level sections; each row below pairs a tree row with the object names of the pages
    // it must put in front.
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    const std::vector<std::pair<int, std::vector<QString>>> sections = {
        {0, {"4310"}}, {1, {"4311", "4337"}}, {2, {"4335", "4318"}}, {3, {"4325"}}};
    for (const auto& [row, pages] : sections) {
        tree->setCurrentItem(tree->topLevelItem(row));
        EXPECT_EQ(tab_names(dialog), pages) << row;
    }

    // The browser list: the current browser first, none twice, none empty.
    dialog.show_section(gui::PreferencesSection::kSettings);
    auto* browser = find<QComboBox>(dialog, 1425);
    // The configured browser, arguments included, is the current text and also the first item of
    // the list.
    EXPECT_EQ(browser->currentText(), "my-browser --private");
    ASSERT_GE(browser->count(), 1);
    EXPECT_EQ(browser->itemText(0), "my-browser --private");
    QStringList items;
    for (int i = 0; i < browser->count(); ++i) {
        EXPECT_FALSE(browser->itemText(i).isEmpty());
        EXPECT_FALSE(items.contains(browser->itemText(i)));
        items << browser->itemText(i);
    }

    // The session is expected to have created the single help viewer already.
    gui::HelpViewer* help = gui::HelpViewer::instance();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->available());
    dialog.show_section(gui::PreferencesSection::kProxyFirewall);
    // Page index 1 of the proxy and firewall section; the help button (1441) is expected to
    // explain that page, not the section as a whole.
    find<QTabWidget>(dialog, gui::kPageArea)->setCurrentIndex(1);
    press(dialog, 1441);
    EXPECT_EQ(help->topic(), 163);  // Firewall Type page
    dialog.show_section(gui::PreferencesSection::kSettings);
    press(dialog, 1441);
    EXPECT_EQ(help->topic(), 4);  // Settings page
    // Closes the help window that the help button opened.
    help->window()->close();
}

// A modal dialog blocks the windows outside it: the help window goes under
// the dialog while it is open, and back to the main window after.
TEST_F(DialogsTest, HelpFromAModalDialogCanBeUsedAndStaysOpenAfterIt) {
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    gui::HelpViewer* help = gui::HelpViewer::instance();
    ASSERT_NE(help, nullptr);
    gui::KeywordManager dialog(s.window());
    // QDialog::open shows the dialog window-modal and returns at once, so the test keeps running
    // while the dialog is the active modal widget.
    dialog.open();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    // Id 1543 is the manager's help button, expected to open topic 157.
    press(dialog, 1543);
    ASSERT_TRUE(help->is_open());
    EXPECT_EQ(help->topic(), 157);  // Keyword Manager
    EXPECT_EQ(help->window()->parentWidget(), &dialog);
    // Id 1257 ends the dialog, as it cancels the filter in the search test; the help window then
    // stays open and is parented to the main window again.
    press(dialog, 1257);
    EXPECT_TRUE(help->is_open());
    EXPECT_EQ(help->window()->parentWidget(), s.window());
    help->window()->close();
}

TEST_F(DialogsTest, PreferencesTabWalksTheFieldsInOrderThenTheButtons) {
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    gui::PreferencesDialog dialog(s.window());
    dialog.show();
    dialog.activateWindow();
    // Tab moves focus only inside an active window, so the test waits for activation before
    // pressing keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    find<QTreeWidget>(dialog, gui::kSectionTree)->setFocus();
    std::vector<int> walked;
    // Eight presses cover the eight stops in the expected list, the last one coming back to the
    // tree where the walk began.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The nearest control with an id: the browser box for its editor,
        // the page area for its tab bar.
        const QObject* now = QApplication::focusWidget();
        while (now != nullptr && gui::object_id(now) == 0) now = now->parent();
        walked.push_back(gui::object_id(now));
    }
    // The page area, the Settings fields, OK, Cancel, Help, back to the tree.
    const std::vector<int> expected = {gui::kPageArea,   1425, 1439, 1138, 1, 2, 1441,
                                       gui::kSectionTree};
    EXPECT_EQ(walked, expected);
}

TEST_F(DialogsTest, PreferencesKeepASoundPerEventAndACancelledChooserChangesNothing) {
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    gui::PreferencesDialog dialog(s.window());
    dialog.show();
    dialog.show_section(gui::PreferencesSection::kOptions);
    find<QTabWidget>(dialog, gui::kPageArea)->setCurrentIndex(1);
    // List 1838 holds the events and combo 1842 edits the sound of the event selected; changing
    // the row stores the text for the old event and loads the one for the new event.
    auto* events = find<QListWidget>(dialog, 1838);
    auto* sound = find<QComboBox>(dialog, 1842);
    ASSERT_EQ(events->count(), 3);
    EXPECT_EQ(events->item(2)->text(), "SubmitComplete");
    events->setCurrentRow(0);
    sound->setEditText("/sounds/start.wav");
    events->setCurrentRow(2);
    // The third event has no sound yet, so the shared editor shows empty text after the row
    // change.
    EXPECT_EQ(sound->currentText(), "");
    sound->setEditText("done.oga");
    // The chooser cancelled: the event keeps its sound.
    const ModalCloser closer;
    // Id 1145 opens a modal chooser, which the closer shuts without picking anything.
    press(dialog, 1145);
    EXPECT_EQ(sound->currentText(), "done.oga");
    events->setCurrentRow(0);
    EXPECT_EQ(sound->currentText(), "/sounds/start.wav");
    press(dialog, 1);
    // Stored in list order: row 0 got its sound, row 1 was never touched and stays empty, row 2
    // kept the text it had before the chooser.
    EXPECT_EQ(app::event_sounds(),
              (std::array<std::string, 3>{"/sounds/start.wav", "", "done.oga"}));
}

TEST_F(DialogsTest, DialogTextsComeThroughTheLanguageFile) {
    // Entries are separated by carriage returns: a line "<id" opens an entry for that control id,
    // then an English line and a translated line follow.
    const std::string lang =
        "lang=Test\r<4336\rE=Preferences\rT=Einstellungen\r<4310\rE=Browser:\rT=Navigator:\r"
        "<295\rE=Ignore List:\rT=Liste ignorieren:\r<145\rE=Clear\rT=Leeren\r";
    write_home_file("lang.txt", lang);
    // The same text is written both plain and as a packed lang.dat, so the session finds it in the
    // packed form.
    ASSERT_TRUE(project::write_packed_file(home() + "/lang.dat", lang));
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    gui::PreferencesDialog preferences(s.window());
    EXPECT_EQ(preferences.windowTitle(), "Einstellungen");
    QStringList labels;
    for (QLabel* l : preferences.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("Navigator:"));
    // Built but not shown: the labels are expected to carry the translated text from the
    // constructor on.
    gui::FilterDialog filter(s.window(), nullptr);
    labels.clear();
    for (QLabel* l : filter.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("Liste ignorieren:"));
    gui::KeywordManager keywords(s.window());
    EXPECT_EQ(find<QPushButton>(keywords, gui::kClearKeywords)->text(), "Leeren");
}

TEST_F(DialogsTest, FilterShowsAndStoresTheTypesExtensionsAndIgnoreList) {
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    project::ProjectParameters& p = project::project_parameters();
    // Other extensions are stored joined with their dots, ignore entries separated by CRLF.
    p.more = ".ogg.flac";
    p.wav = 0;
    p.ignore = "ads.example\r\nclick.example";
    int ran = 0;
    {
        gui::FilterDialog filter(s.window(), [&ran] { ++ran; });
        filter.show();
        // Shown with a "*" before each extension and separated by spaces: ".ogg.flac" becomes
        // "*.ogg *.flac". The CRLF of the ignore list becomes a plain newline in the editor.
        EXPECT_EQ(find<QLineEdit>(filter, gui::kOtherExtensions)->text(), "*.ogg *.flac");
        EXPECT_EQ(find<QPlainTextEdit>(filter, gui::kIgnoreList)->toPlainText(),
                  "ads.example\nclick.example");
        EXPECT_FALSE(find<QCheckBox>(filter, 1659)->isChecked());
        EXPECT_TRUE(find<QCheckBox>(filter, 1656)->isChecked());
        // Every box cleared, no other extensions.
        for (int id : gui::kFilterBoxes) find<QCheckBox>(filter, id)->setChecked(false);
        find<QLineEdit>(filter, gui::kOtherExtensions)->clear();
        // The two trailing empty lines are expected to be dropped, storing just "tracker.example".
        find<QPlainTextEdit>(filter, gui::kIgnoreList)->setPlainText("tracker.example\n\n");
        // Id 1318 is the filter's OK.
        press(filter, 1318);
        EXPECT_EQ(ran, 0) << "the pending command is posted, not run inside the dialog";
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, 1);
    }
    // The eight type flags, all expected to be 0 after every box in kFilterBoxes was cleared.
    EXPECT_EQ(std::vector<int32_t>({p.mp3, p.mp2, p.mid, p.wav, p.voc, p.ra, p.ram, p.m3u}),
              std::vector<int32_t>(8, 0));
    // value_or accepts either no value or an empty string for the cleared extensions.
    EXPECT_EQ(p.more.value_or(""), "");
    EXPECT_EQ(p.ignore, "tracker.example");

    // Extensions typed with "*." each are stored with their dots, and the
    // crawl's media table takes them at once.
    {
        gui::FilterDialog filter(s.window(), nullptr);
        filter.show();
        // Box 1656 is the one stored as p.mp3, as the check further down shows.
        find<QCheckBox>(filter, 1656)->setChecked(true);
        set_text(filter, gui::kOtherExtensions, "*.ogg *.flac");
        QTest::keyClick(find<QLineEdit>(filter, gui::kOtherExtensions), Qt::Key_Return);
        EXPECT_EQ(filter.result(), QDialog::Accepted);
    }
    EXPECT_EQ(p.more, ".ogg.flac");
    EXPECT_EQ(p.mp3, 1);
    std::vector<std::string> table;
    // Entries with an empty extension are skipped, leaving only the extensions actually set.
    for (const crawl::MediaType& m : *crawl::media_types()) {
        if (!m.extension.Empty()) table.emplace_back(m.extension.View());
    }
    // The other extensions come first, in the order typed, then the checked type (.mp3).
    EXPECT_EQ(table, (std::vector<std::string>{".ogg", ".flac", ".mp3"}));
    gui::FilterDialog shown(s.window(), nullptr);
    // Never shown, yet its field already holds the stored extensions, so the dialog is filled in
    // its constructor.
    EXPECT_EQ(find<QLineEdit>(shown, gui::kOtherExtensions)->text(), "*.ogg *.flac");
}

TEST_F(DialogsTest, FilterCancelForgetsTheCommandAndChangesNothing) {
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    project::ProjectParameters& p = project::project_parameters();
    // A copy of the parameters, to compare against after the dialog is cancelled.
    const project::ProjectParameters before = p;
    int ran = 0;
    {
        gui::FilterDialog filter(s.window(), [&ran] { ++ran; });
        filter.show();
        find<QCheckBox>(filter, 1656)->setChecked(false);
        set_text(filter, gui::kOtherExtensions, "*.ogg");
        QTest::keyClick(find<QLineEdit>(filter, gui::kOtherExtensions), Qt::Key_Escape);
        EXPECT_EQ(filter.result(), QDialog::Rejected);
    }
    // Gives a posted command its chance to run; with Escape none may have been posted at all.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(p.mp3, before.mp3);
    EXPECT_EQ(p.more, before.more);
    EXPECT_EQ(p.ignore, before.ignore);
}

// Search asks for the file types first: Cancel there starts nothing.
TEST_F(DialogsTest, SearchOpensTheFilterAndItsCancelStartsNothing) {
    write_home_file("config.ini", "title=harbour\n");
    gui::Session s;
    ASSERT_EQ(open(s, true), gui::kExitOk);
    auto* button = control<QPushButton>(s, gui::kSearchButton);
    QTest::mouseClick(button, Qt::LeftButton);
    gui::FilterDialog* filter = open_filter(s);
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->isModal());
    // Unchecking mp3 here must not be stored, because the dialog is cancelled with 1257 next.
    find<QCheckBox>(*filter, 1656)->setChecked(false);
    press(*filter, 1257);
    QCoreApplication::processEvents();
    EXPECT_FALSE(app::job_running());
    // With no job started, the button keeps its idle label.
    EXPECT_EQ(button->text(), "Search");
    EXPECT_EQ(project::project_parameters().mp3, 1);

    search(s);
    EXPECT_GT(project::search_root()->children.size(), 0U);
}

TEST_F(DialogsTest, KeywordManagerSpreadsTheListAndJoinsItBack) {
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    std::string list;
    // Builds "k1,k2,...,k17": seventeen keywords, two more than the fifteen single fields hold.
    for (int i = 1; i <= 17; ++i) list += (i > 1 ? "," : "") + std::string("k") + std::to_string(i);
    project::project_parameters().keywords = list;
    {
        gui::KeywordManager manager(s.window());
        manager.show();
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(find<QLineEdit>(manager, gui::kFirstKeywordField + i)->text(),
                      QString("k%1").arg(i + 1));
        }
        // Whatever does not fit in the fifteen fields goes comma-joined into the additional field.
        EXPECT_EQ(find<QLineEdit>(manager, gui::kAdditionalKeywords)->text(), "k16,k17");
        press(manager, 1318);
    }
    // OK joins the fields back in order, giving exactly the original list.
    EXPECT_EQ(project::project_parameters().keywords, list);

    {
        gui::KeywordManager manager(s.window());
        manager.show();
        // At most 50 characters a field, 160 in the additional one.
        QLineEdit* first = find<QLineEdit>(manager, gui::kFirstKeywordField);
        first->clear();
        // Typed key by key so the fields' length limits cut the input as they would for a user.
        QTest::keyClicks(first, QString(60, 'a'));
        EXPECT_EQ(first->text().size(), 50);
        QLineEdit* additional = find<QLineEdit>(manager, gui::kAdditionalKeywords);
        additional->clear();
        QTest::keyClicks(additional, QString(170, 'b'));
        EXPECT_EQ(additional->text().size(), 160);
        // Cancel: the truncated text is thrown away and the stored list is left as it was.
        press(manager, 1257);
    }
    EXPECT_EQ(project::project_parameters().keywords, list);

    {
        // Clear empties all sixteen; OK then leaves no keywords at all.
        gui::KeywordManager manager(s.window());
        manager.show();
        press(manager, gui::kClearKeywords);
        // Every line edit in the dialog, the additional field included, must now be empty.
        for (QLineEdit* e : manager.findChildren<QLineEdit*>()) EXPECT_TRUE(e->text().isEmpty());
        press(manager, 1318);
    }
    // After OK with all fields empty, keywords are expected to hold no value at all, not an empty
    // string.
    EXPECT_FALSE(project::project_parameters().keywords.has_value());

    {
        // Empty fields are skipped; blanks and one comma go from the end.
        gui::KeywordManager manager(s.window());
        manager.show();
        // The second and fifth fields only, with empty fields in between that the join must skip.
        set_text(manager, gui::kFirstKeywordField + 1, "rock");
        set_text(manager, gui::kFirstKeywordField + 4, "-live");
        set_text(manager, gui::kAdditionalKeywords, "+harbour,  ");
        press(manager, 1318);
    }
    // Trace: "rock" and "-live" from the fields, then "+harbour,  " with the trailing blanks and
    // the one comma taken off the end.
    EXPECT_EQ(project::project_parameters().keywords, "rock,-live,+harbour");
}

TEST_F(DialogsTest, ScreenshotsOfEveryDialog) {
    write_home_file(
        "config.ini",
        "browser=firefox\nproxy=cache.example\nhport=3128\nftype=2\nfhost=gate.example\n");
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    project::ProjectParameters& p = project::project_parameters();
    p.more = ".ogg.flac";
    p.ignore = "ads.example\r\nclick.example";
    // Seventeen keywords, so the additional field is filled in the picture too.
    p.keywords =
        "rock,jazz,-live,+harbour,blues,folk,tide,song,organ,piano,choir,brass,reed,"
        "drum,bell,harp,lute";
    {
        // Each dialog lives in its own block, so it is destroyed before the next one is shown.
        gui::PreferencesDialog dialog(s.window());
        dialog.show();
        save_screenshot(dialog, "preferences-settings");
        dialog.show_section(gui::PreferencesSection::kOptions);
        save_screenshot(dialog, "preferences-options");
        find<QTabWidget>(dialog, gui::kPageArea)->setCurrentIndex(1);
        save_screenshot(dialog, "preferences-sound");
        dialog.show_section(gui::PreferencesSection::kProxyFirewall);
        save_screenshot(dialog, "preferences-proxy");
        find<QTabWidget>(dialog, gui::kPageArea)->setCurrentIndex(1);
        save_screenshot(dialog, "preferences-firewall");
        dialog.show_section(gui::PreferencesSection::kDatabase);
        save_screenshot(dialog, "preferences-database");
    }
    {
        gui::FilterDialog filter(s.window(), nullptr);
        filter.show();
        save_screenshot(filter, "filter");
    }
    {
        gui::KeywordManager manager(s.window());
        manager.show();
        save_screenshot(manager, "keyword-manager");
    }
}

}  // namespace
