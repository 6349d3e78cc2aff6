// The status window, the download folder chooser, the event sounds and the
// Database Maintenance dialog as a user meets them in a session: a job
// opens the window and its end closes it, Cancel stops a search that never
// hears back, a download goes where the chooser says, and the maintenance
// dialog compacts the files database while it keeps painting.
#include "gui/status_window.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/entered_values.h"
#include "app/job_control.h"
#include "app/preferences_form.h"
#include "app/sounds.h"
#include "app/status.h"
#include "crawl/found_files.h"
#include "gui/database_dialog.h"
#include "gui/preferences_dialog.h"
#include "project/project_node.h"
#include "project/settings_tables.h"
#include "tests/gui/session_fixture.h"
#include "tests/support/fixture_server.h"

namespace {

using project::ProjectNode;
using test_support::FixtureServer;

// Creates the screenshot directory first, then runs pending events so layout and painting are
// finished before the widget is grabbed into a PNG named after the second argument. The ASSERT on
// the directory returns only from this helper, so the calling test goes on.
void save_screenshot(QWidget& widget, const char* name) {
    const QString dir = DRAVONEL_SCREENSHOT_DIR;
    ASSERT_TRUE(QDir().mkpath(dir));
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget.grab().save(dir + "/" + name + ".png", "PNG")) << name;
}

// A port of 127.0.0.1 that takes connections and never answers.
class SilentPort {
  public:
    // The address is zero-initialised, so binding asks for port 0 and the kernel picks a free
    // loopback port, which getsockname then reads back. The socket listens but never accepts,
    // reads or writes, so a client's connection is queued and its request waits for an answer that
    // never comes.
    SilentPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The && chain stops at the first failing call, and ok_ is then false. If bind or listen
        // fails, getsockname never runs, sin_port keeps its zero, and port() returns 0.
        ok_ = socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
              ::listen(socket_, 4) == 0 &&
              ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        port_ = ntohs(address.sin_port);
    }
    // Closes only a descriptor that socket() actually created; a failed socket() left -1 here.
    ~SilentPort() {
        if (socket_ >= 0) ::close(socket_);
    }
    // Copying is deleted so that exactly one object closes the descriptor.
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    bool ok() const { return ok_; }
    int port() const { return port_; }

  private:
    int socket_;
    bool ok_ = false;
    int port_ = 0;
};

class StatusWindowTest : public gui_test::SessionTest {
  protected:
    // The two routes answer with fixed bodies that the download tests later compare byte for byte.
    // default.mws gets two entries whose U= lines point at those routes; the download tests take
    // these as the Search root's rows.
    void SetUp() override {
        SessionTest::SetUp();
        server.route("/one.mp3",
                     FixtureServer::answer(200, "ID3one", "Content-Type: audio/mpeg\r\n"));
        server.route("/two.mp3",
                     FixtureServer::answer(200, "ID3two", "Content-Type: audio/mpeg\r\n"));
        write_home_file("default.mws", "N0=one\nU=" + server.url("/one.mp3") + "\nT=0\nN0=two\nU=" +
                                           server.url("/two.mp3") + "\nT=0\n");
    }
    // Removes the sound player hook before the session fixture tears down, because the hook
    // installed by the sound test captures that test's local vector by reference.
    void TearDown() override {
        app::install_sound_player(nullptr);
        SessionTest::TearDown();
    }

    // A search whose engine never answers; the search has started when this
    // returns.
    void silent_search(gui::Session& s, const SilentPort& silent) {
        // Each ASSERT here returns only from this helper, so a failed step shows up as a failure
        // and the caller goes on. The engine's REQ line points at the silent port. Both files are
        // written before open() so that the session reads them.
        ASSERT_TRUE(silent.ok());
        write_home_file("engines.dat",
                        "NAME=Silent\nREQ=http://127.0.0.1:" + std::to_string(silent.port()) +
                            "/find?q=$QUERY\nRULES=eStart:0:eTrue[]\n");
        write_home_file("config.ini", "title=harbour\ns_sEngineE=X\n");
        ASSERT_EQ(open(s), gui::kExitOk);
        press_search(s);
        // The search can only still be running here because the engine's request has no answer
        // yet.
        ASSERT_TRUE(app::job_running());
    }

    // Download (253) on every row of the Search root in the results list.
    void download_all(gui::Session& s) {
        // Choosing the Search root makes the results list show its rows. Focusing that list makes
        // command 253 act on its selection.
        gui::MainPage& page = s.window()->page();
        page.choose_folder(project::search_root());
        auto* results = control<QTreeView>(s, gui::kResultsList);
        results->setFocus();
        results->selectAll();
        QAction* download = s.window()->command(253);
        ASSERT_TRUE(download->isEnabled());
        download->trigger();
    }

    // Returns raw pointers into the Search root's children; they stay valid only while those
    // children are not replaced.
    static std::vector<ProjectNode*> rows() {
        std::vector<ProjectNode*> found;
        for (const auto& child : project::search_root()->children) found.push_back(child.get());
        return found;
    }

    FixtureServer server;
};

// A running job keeps the window up. Its placement is checked only by its top-left corner falling
// inside the project tree's rectangle on screen.
TEST_F(StatusWindowTest, AJobOpensTheWindowItsEndClosesItAndTheRowsKeepTheirTexts) {
    gui::Session s;
    SilentPort silent;
    silent_search(s, silent);
    gui::StatusWindow& status = s.window()->status();
    EXPECT_TRUE(status.isVisible());
    EXPECT_EQ(status.objectName(), "105");
    // Over the project tree.
    const QWidget* tree = control<QWidget>(s, gui::kProjectTree);
    EXPECT_TRUE(QRect(tree->mapToGlobal(QPoint(0, 0)), tree->size()).contains(status.pos()));
    QTest::qWait(100);  // the request goes out and waits
    // After the wait, the first status slot holds the text the search wrote. The row shows it only
    // once events have been processed.
    const std::string sent = app::status_slots()[0];
    ASSERT_FALSE(sent.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(status.row(0)->text().toStdString(), sent);
    EXPECT_TRUE(status.row(0)->isEnabled());
    EXPECT_FALSE(status.row(19)->isEnabled()) << "a row unused so far";
    save_screenshot(status, "status-window");

    // Stopping the search ends the job, and that alone hides the window.
    app::stop_search();
    EXPECT_FALSE(status.isVisible());
    EXPECT_FALSE(app::job_running());
    // Texts arriving while the window is closed are there when it opens.
    app::set_status(nullptr, "while closed");
    QCoreApplication::processEvents();
    s.window()->command(260)->trigger();
    EXPECT_TRUE(status.isVisible());
    EXPECT_EQ(status.row(0)->text(), "while closed");
    // OK closes and changes nothing.
    QTest::mouseClick(status.findChild<QPushButton*>("1318"), Qt::LeftButton);
    EXPECT_FALSE(status.isVisible());
}

// The job-ended count is read right after the Cancel click, so the job must end synchronously with
// outcome kCancelled. It must not wait for the silent server to answer.
TEST_F(StatusWindowTest, CancelStopsASearchThatNeverHearsBackAndWithoutAJobOnlyCloses) {
    gui::Session s;
    SilentPort silent;
    silent_search(s, silent);
    QSignalSpy ended(s.window(), &gui::MainWindow::job_ended_signal);
    QTest::qWait(100);
    ASSERT_EQ(ended.count(), 0);
    gui::StatusWindow& status = s.window()->status();
    auto* cancel = status.findChild<QPushButton*>("1257");
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended[0][0].toInt(), static_cast<int>(app::JobOutcome::kCancelled));
    EXPECT_FALSE(app::job_running());
    EXPECT_FALSE(status.isVisible());
    EXPECT_EQ(control<QPushButton>(s, gui::kSearchButton)->text(), "Search");

    // No job: Cancel only closes.
    s.window()->command(260)->trigger();
    ASSERT_TRUE(status.isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(status.isVisible());
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(StatusWindowTest, EveryRowCanBeScrolledIntoViewAndTextsAreDrawnOncePerTurn) {
    gui::Session s;
    // The setting is written before open(), so the session starts with it.
    write_home_file("config.ini", "packcount=20\n");
    ASSERT_EQ(open(s), gui::kExitOk);
    gui::StatusWindow& status = s.window()->status();
    s.window()->command(260)->trigger();
    // All 1000 texts are set inside one event-loop turn. The checks that follow require that
    // nothing is drawn yet, and that after processEvents the status bar shows only the last text,
    // "text 999".
    for (int i = 0; i < 1000; ++i) app::set_status(nullptr, "text " + std::to_string(i));
    auto* bar_text = s.window()->findChild<QLabel*>("status_text");
    // Nothing drawn yet inside the turn; at its end, the last text only.
    EXPECT_NE(bar_text->text(), "text 999");
    EXPECT_NE(status.row(19)->text(), "text 999");
    QCoreApplication::processEvents();
    EXPECT_EQ(bar_text->text(), "text 999");
    auto* bar = status.findChild<QScrollBar*>(QString::number(gui::kStatusRowBar));
    ASSERT_NE(bar, nullptr);
    std::vector<bool> reached(app::kStatusSlots, false);
    // Each value of the scroll bar is stepped through. A row counts as reached when it is visible
    // at some value, and every visible row must then show the latest text. Together this proves
    // that every slot can be scrolled into view.
    for (int v = bar->minimum(); v <= bar->maximum(); ++v) {
        bar->setValue(v);
        for (std::size_t r = 0; r < app::kStatusSlots; ++r) {
            if (status.row(r)->isVisible()) {
                reached[r] = true;
                EXPECT_EQ(status.row(r)->text(), "text 999") << r;
            }
        }
    }
    EXPECT_EQ(reached, std::vector<bool>(app::kStatusSlots, true));
    EXPECT_FALSE(status.row(19)->isVisible() && status.row(0)->isVisible())
        << "the rows do not all fit at once: the bar is needed";
}

TEST_F(StatusWindowTest, ADownloadGoesToTheChosenDirectoryAndACancelledChooserStartsNothing) {
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    std::vector<std::string> starts;
    std::optional<std::string> answer_dir;
    // Stands in for the folder chooser. It records the directory the chooser would start from and
    // returns answer_dir, and std::nullopt is treated as a cancelled chooser.
    s.window()->directory_sink = [&](const std::string& start) {
        starts.push_back(start);
        return answer_dir;
    };
    // Despite its name, this spy counts job endings; after a cancelled chooser it must stay at 0.
    QSignalSpy started(s.window(), &gui::MainWindow::job_ended_signal);

    // Cancelled: nothing starts, nothing changes.
    const std::string before = app::download_directory();
    download_all(s);
    EXPECT_FALSE(app::job_running());
    EXPECT_EQ(started.count(), 0);
    EXPECT_FALSE(s.window()->status().isVisible());
    EXPECT_EQ(app::download_directory(), before);
    for (const ProjectNode* n : rows()) EXPECT_EQ(n->status, 0) << n->name;

    answer_dir = target.path().toStdString();
    download_all(s);
    // Checking the count first matters because the download may already have ended. wait() would
    // then block until a second signal that never comes, and time out.
    ASSERT_TRUE(started.count() == 1 || started.wait(gui_test::kJobWatchdogMs));
    EXPECT_EQ(started[0][0].toInt(), static_cast<int>(app::JobOutcome::kCompleted));
    EXPECT_EQ(test_support::read_file(*answer_dir + "/one.mp3"), "ID3one");
    EXPECT_EQ(test_support::read_file(*answer_dir + "/two.mp3"), "ID3two");
    // The chooser starts from the last directory chosen, for the run.
    EXPECT_EQ(app::download_directory(), *answer_dir);
    download_all(s);
    ASSERT_TRUE(started.count() == 2 || started.wait(gui_test::kJobWatchdogMs));
    // Three choosers opened across the three calls. The first started from the original directory,
    // and the third from the one chosen in the second.
    ASSERT_EQ(starts.size(), 3U);
    EXPECT_EQ(starts[0], before);
    EXPECT_EQ(starts[2], *answer_dir);
}

TEST_F(StatusWindowTest, ADirectoryThatCannotBeWrittenFailsEachDownloadAndLosesNothing) {
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    std::string unwritable = target.path().toStdString();
    ::chmod(unwritable.c_str(), 0555);
    // The superuser writes anywhere a mode forbids: a folder of the
    // process file system refuses new files to everyone.
    if (::access(unwritable.c_str(), W_OK) == 0) unwritable = "/proc";
    // Every chooser answers with the unwritable directory; the argument it starts from is ignored.
    s.window()->directory_sink = [&](const std::string&) { return unwritable; };
    struct Kept {
        std::string name;
        std::string url;
        int16_t type;
    };
    std::vector<Kept> kept;
    // Name, address and type are copied out before the download, so that afterwards each row can
    // be shown unchanged except for its failure status bit.
    for (const ProjectNode* n : rows()) kept.push_back({n->name, n->url, n->type});
    QSignalSpy ended(s.window(), &gui::MainWindow::job_ended_signal);
    download_all(s);
    ASSERT_TRUE(ended.count() == 1 || ended.wait(gui_test::kJobWatchdogMs));
    const std::vector<ProjectNode*> after = rows();
    ASSERT_EQ(after.size(), kept.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(kept[i].name);
        EXPECT_EQ(after[i]->name, kept[i].name);
        EXPECT_EQ(after[i]->url, kept[i].url);
        EXPECT_EQ(after[i]->type, kept[i].type);
        // Each row must carry the kStatusUrlFailed bit; any other status bits are not checked.
        EXPECT_NE(after[i]->status & project::kStatusUrlFailed, 0);
    }
    EXPECT_FALSE(std::filesystem::exists(unwritable + "/one.mp3"));
    ::chmod(target.path().toStdString().c_str(), 0755);
}

TEST_F(StatusWindowTest, TheStartSoundPlaysWhenTheWindowShowsAndTheExitSoundAtClose) {
    for (const char* name : {"start.wav", "exit.wav"}) write_home_file(name, "RIFF");
    // start.wav and exit.wav exist, while missing.wav is never written, so only the start and exit
    // sounds can play.
    write_home_file("config.ini", "sndstart=" + home() + "/start.wav\nsndexit=" + home() +
                                      "/exit.wav\nsndsubmit=" + home() + "/missing.wav\n");
    std::vector<std::string> played;
    app::install_sound_player([&](const std::string& path) {
        // Records only the file name, for example "/home/u/start.wav" gives "start.wav". A path
        // without a slash makes rfind return npos, and npos + 1 wraps to 0, so the whole string is
        // kept.
        played.push_back(path.substr(path.rfind('/') + 1));
        return true;
    });
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    QCoreApplication::processEvents();
    EXPECT_EQ(played, std::vector<std::string>{"start.wav"});
    s.window()->hide();
    s.window()->show();
    // Hiding and showing the window again must not replay the start sound: it plays only on the
    // first show.
    EXPECT_EQ(played.size(), 1U) << "only the first show";
    s.window()->close();
    EXPECT_EQ(played, (std::vector<std::string>{"start.wav", "exit.wav"}));
    // Kept between runs.
    EXPECT_NE(test_support::read_file(home() + "/config.ini").find("sndexit=" + home()),
              std::string::npos);
}

// The database maintenance dialog over a files database larger than its
// maximum: the start-up check opens 303, OK compacts it in steps.
class DatabaseDialogTest : public gui_test::SessionTest {
  protected:
    // A files database with many records, half of them removed again.
    void fill_files_database() {
        // 600 records of 2000 bytes each come to 1,200,000 bytes of data. That is above the
        // 1,000,000 maximum set later, so the start-up check has cause to open the dialog. The
        // session is destroyed when this helper returns.
        gui::Session first;
        ASSERT_EQ(open(first), gui::kExitOk);
        core::FlatFile* store = crawl::Found_Files();
        ASSERT_NE(store, nullptr);
        const std::string data(2000, 'x');
        for (int i = 0; i < 600; ++i) {
            const std::string key = "song" + std::to_string(i) + ".mp3";
            store->Put(key.c_str(), data.data(), static_cast<int32_t>(data.size()));
        }
        // Closing the first session compacts it; the removals after
        // reopening are only in its log.
    }
    // Returns the first visible DatabaseDialog among the main window's children, or nullptr when
    // none is showing.
    static gui::DatabaseDialog* open_dialog(gui::Session& s) {
        for (auto* d : s.window()->findChildren<gui::DatabaseDialog*>()) {
            if (d->isVisible()) return d;
        }
        return nullptr;
    }
};

TEST_F(DatabaseDialogTest, TheStartUpCheckOpensItAndOkCompactsInSteps) {
    fill_files_database();
    write_home_file("config.ini", "fmsize=1000000\n");
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    core::FlatFile* store = crawl::Found_Files();
    // Removes the 300 even-numbered keys 0, 2, …, 598, which leaves 300 records for the compaction
    // to keep.
    for (int i = 0; i < 600; i += 2) {
        const std::string key = "song" + std::to_string(i) + ".mp3";
        store->Remove(store->Find(key.c_str()));
    }
    // Lets the start-up check run and open its dialog.
    QCoreApplication::processEvents();
    gui::DatabaseDialog* dialog = open_dialog(s);
    ASSERT_NE(dialog, nullptr) << "the start-up check opened no dialog";
    EXPECT_EQ(dialog->objectName(), "303");
    EXPECT_TRUE(dialog->isModal());
    const int64_t size = app::files_database_size();
    ASSERT_GT(size, 1000000);
    auto* shown_size = dialog->findChild<QLabel*>("1713");
    auto* maximum = dialog->findChild<QLineEdit*>("1708");
    EXPECT_EQ(shown_size->text().toStdString(), app::megabytes_text(size));
    // A maximum of 1,000,000 bytes is shown as "1.00M".
    EXPECT_EQ(maximum->text(), "1.00M");
    const QList<QLabel*> texts = dialog->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](QLabel* l) {
        return l->text() == "The maximum database size has been exceeded.";
    }));
    save_screenshot(*dialog, "database-maintenance");

    QSignalSpy ended(dialog, &gui::DatabaseDialog::compaction_ended);
    auto* bar = dialog->findChild<QProgressBar*>("1715");
    QTest::mouseClick(dialog->findChild<QPushButton*>("1714"), Qt::LeftButton);
    // The progress handler is connected only after the click. This works because the compaction
    // runs from the event loop, so its steps arrive later.
    EXPECT_TRUE(dialog->compacting()) << "the compaction runs from the loop";
    EXPECT_EQ(bar->maximum(), app::compaction_range(size));
    std::vector<int> values;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { values.push_back(v); });
    ASSERT_TRUE(ended.wait(gui_test::kJobWatchdogMs));
    // The signal's first argument is false here, on success, and true in the failing test below.
    EXPECT_FALSE(ended[0][0].toBool());
    EXPECT_GT(values.size(), 2U) << "the bar moved in steps";
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_LT(app::files_database_size(), size);
    EXPECT_EQ(store->Count(), 300);
    EXPECT_TRUE(dialog->isVisible()) << "a further OK closes when the size fits";
    // 9.00M is read back as 9,000,000 bytes, which the compacted store now fits under, so this OK
    // closes the dialog and saves the limit.
    maximum->setText("9.00M");
    QTest::mouseClick(dialog->findChild<QPushButton*>("1714"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(project::preferences().files_store_limit, 9000000);
}

TEST_F(DatabaseDialogTest, AFailedCompactionKeepsTheStoreAndTheDialogOpen) {
    fill_files_database();
    write_home_file("config.ini", "fmsize=9000000\n");  // no maintenance at start
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    core::FlatFile* store = crawl::Found_Files();
    // Removing one record gives the compaction work to do, leaving 599 records.
    store->Remove(store->Find("song1.mp3"));
    const std::string file = test_support::read_file("files.dat");
    // With a directory created at files.dat__TMP, this compaction is expected to fail; the
    // directory is removed again at the end of the test.
    ASSERT_EQ(::mkdir("files.dat__TMP", 0755), 0);
    // Constructed directly in compact mode rather than opened by the start-up check, which the
    // 9,000,000 limit keeps quiet.
    gui::DatabaseDialog dialog(s.window(), gui::kMaintenanceCompact, 0);
    dialog.show();
    QSignalSpy ended(&dialog, &gui::DatabaseDialog::compaction_ended);
    QTest::mouseClick(dialog.findChild<QPushButton*>("1714"), Qt::LeftButton);
    ASSERT_TRUE(ended.count() == 1 || ended.wait(gui_test::kJobWatchdogMs));
    EXPECT_TRUE(ended[0][0].toBool());
    EXPECT_TRUE(dialog.isVisible());
    auto* message = dialog.findChild<QLabel*>(QString::number(gui::kMaintenanceMessage));
    EXPECT_TRUE(message->isVisible());
    EXPECT_FALSE(message->text().isEmpty());
    // Failure must leave files.dat byte-identical to the copy read before, and the store's count
    // unchanged at 599.
    EXPECT_EQ(test_support::read_file("files.dat"), file);
    EXPECT_EQ(store->Count(), 599);
    ::rmdir("files.dat__TMP");
}

// Compact Database on the Preferences' Database page opens 304 with the
// page's maximum and shows the outcome on the page afterwards.
TEST_F(DatabaseDialogTest, CompactDatabaseOpensTheDialogWithThePagesMaximum) {
    fill_files_database();
    write_home_file("config.ini", "fmsize=9000000\n");  // no maintenance at start
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    gui::PreferencesDialog preferences(s.window());
    preferences.show_section(gui::PreferencesSection::kDatabase);
    QWidget* page = preferences.page(gui::kDatabasePage);
    auto* compact = page->findChild<QPushButton*>("1714");
    ASSERT_TRUE(compact->isEnabled());
    // The page field takes a plain number of megabytes: "7" is shown as "7.00M" in the dialog and
    // saved as 7,000,000.
    page->findChild<QLineEdit*>("1708")->setText("7");
    QString seen_name;
    QString seen_maximum;
    // OK in the maintenance dialog once it runs its own loop.
    QTimer press_ok;
    QObject::connect(&press_ok, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal->objectName() != "304") return;
        press_ok.stop();
        seen_name = modal->objectName();
        seen_maximum = modal->findChild<QLineEdit*>("1708")->text();
        QTest::mouseClick(modal->findChild<QPushButton*>("1714"), Qt::LeftButton);
    });
    press_ok.start(10);
    QTest::mouseClick(compact, Qt::LeftButton);
    EXPECT_EQ(seen_name, "304");
    EXPECT_EQ(seen_maximum, "7.00M");
    EXPECT_EQ(project::preferences().files_store_limit, 7000000);
    // The page field keeps the text as typed, while the size label is refreshed from the database
    // after compaction.
    EXPECT_EQ(page->findChild<QLineEdit*>("1708")->text(), "7");
    EXPECT_EQ(page->findChild<QLabel*>("1713")->text().toStdString(),
              app::megabytes_text(app::files_database_size()));
}

}  // namespace
