// The spider window on its own data directory: its fields against the
// project, a crawl of the demo site started with Start and the Filter
// dialog's OK, Cancel on a crawl that hangs, the lists and their cut, the
// found files pasted into the tree, and the menus of both lists.
#include "gui/spider_window.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeView>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/demo_site.h"
#include "app/job_control.h"
#include "app/open_url.h"
#include "app/spider_fields.h"
#include "app/tree_edit.h"
#include "project/project_node.h"
#include "project/spider_lists.h"
#include "tests/gui/session_fixture.h"

namespace {

using gui::SpiderWindow;
using Which = gui::SpiderWindow::Which;

// A server of 127.0.0.1 that takes connections and never answers.
class SilentServer {
  public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
              ::listen(fd_, 16) == 0 &&
              ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    bool ok() const { return ok_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    int fd_ = -1;
    int port_ = 0;
    bool ok_ = false;
};

// What a view knows of a model's rows, from its signals alone: each insert
// and removal must name rows that can be there at that moment, and the
// count must end as the model's.
class ViewLedger {
  public:
    explicit ViewLedger(const QAbstractItemModel& model) : rows_(model.rowCount()) {
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted,
                         [this](const QModelIndex&, int first, int) {
                             if (first > rows_) ++faults_;
                         });
        QObject::connect(
            &model, &QAbstractItemModel::rowsInserted,
            [this](const QModelIndex&, int first, int last) { rows_ += last - first + 1; });
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved,
                         [this](const QModelIndex&, int first, int last) {
                             if (first < 0 || last >= rows_) ++faults_;
                         });
        QObject::connect(
            &model, &QAbstractItemModel::rowsRemoved,
            [this](const QModelIndex&, int first, int last) { rows_ -= last - first + 1; });
        QObject::connect(&model, &QAbstractItemModel::modelReset,
                         [this, &model] { rows_ = model.rowCount(); });
    }
    int rows() const { return rows_; }
    int faults() const { return faults_; }

  private:
    int rows_ = 0;
    int faults_ = 0;
};

class SpiderWindowTest : public gui_test::SessionTest {
  protected:
    void TearDown() override {
        app::install_url_launcher(nullptr);
        SessionTest::TearDown();
    }

    // The session, and the spider window opened by Window > Spider.
    SpiderWindow* start(gui::Session& s) {
        EXPECT_EQ(open(s), gui::kExitOk);
        return open_spider(s);
    }
    static SpiderWindow* open_spider(gui::Session& s) {
        QAction* command = s.window()->command(189);
        EXPECT_TRUE(command != nullptr && command->isEnabled());
        command->trigger();
        QCoreApplication::processEvents();
        return s.window()->spider_window();
    }

    template <typename T>
    static T* in(SpiderWindow* w, int id) {
        T* found = w->findChild<T*>(QString::number(id));
        EXPECT_NE(found, nullptr) << "no control " << id;
        return found;
    }
    static QPushButton* start_button(SpiderWindow* w) {
        return in<QPushButton>(w, gui::kStartButton);
    }

    // Start, then OK in the Filter dialog it opens: the crawl has started
    // when this returns.
    static void press_start(gui::Session& s, SpiderWindow* w) {
        QTest::mouseClick(start_button(w), Qt::LeftButton);
        gui::FilterDialog* filter = open_filter(s);
        ASSERT_NE(filter, nullptr) << "Start opened no Filter dialog";
        QTest::mouseClick(filter->findChild<QPushButton*>("1318"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // Start and OK, then the loop until the crawl has ended.
    static void crawl(gui::Session& s, SpiderWindow* w) {
        QSignalSpy ended(s.window(), &gui::MainWindow::job_ended_signal);
        press_start(s, w);
        if (ended.count() == 0) {
            EXPECT_EQ(start_button(w)->text(), "Cancel");
            ASSERT_TRUE(ended.wait(gui_test::kJobWatchdogMs));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(start_button(w)->text(), "Start");
    }

    static void set_text(SpiderWindow* w, int id, const std::string& text) {
        in<QLineEdit>(w, id)->setText(QString::fromStdString(text));
    }

    // The demo site on a free port, from the catalogue the data directory
    // was seeded with.
    std::string serve_demo() {
        std::string error;
        site = std::make_unique<app::DemoSite>();
        EXPECT_TRUE(site->start(app::load_demo_catalogue(app::kDemoCatalogue), 0, error)) << error;
        return "http://127.0.0.1:" + std::to_string(site->port()) + "/";
    }

    // A crawl of the demo site from its catalogue page over every album.
    void crawl_demo(gui::Session& s, SpiderWindow* w) {
        set_text(w, gui::kStartUrlField, serve_demo());
        in<QSpinBox>(w, gui::kDepthField)->setValue(2);
        in<QRadioButton>(w, gui::kFirstLimitButton + 3)->setChecked(true);  // Domain
        crawl(s, w);
    }

    static QMenu* list_menu(SpiderWindow* w, Which which, const QPoint& at) {
        w->list_menu(which, at);
        QMenu* menu = w->open_menu();
        EXPECT_NE(menu, nullptr);
        return menu;
    }
    static QPoint row_point(SpiderWindow* w, Which which, int row) {
        QTreeView* v = w->view(which);
        return v->visualRect(v->model()->index(row, 2)).center();
    }
    static QPoint below_rows(SpiderWindow* w, Which which) {
        return {5, w->view(which)->viewport()->height() - 3};
    }

    static void fill_lists(int links, int files) {
        for (int i = 0; i < links; ++i) {
            auto e = std::make_unique<project::SpiderEntry>();
            e->node.name = "page " + std::to_string(i);
            e->node.url = "http://127.0.0.1:1/page" + std::to_string(i) + ".html";
            project::add_entry(project::link_list(), std::move(e), false);
        }
        for (int i = 0; i < files; ++i) {
            auto e = std::make_unique<project::SpiderEntry>();
            e->node.name = "song" + std::to_string(i) + ".mp3";
            e->node.url = "http://127.0.0.1:1/song" + std::to_string(i) + ".mp3";
            e->node.source = "http://127.0.0.1:1/page0.html";
            project::add_entry(project::file_list(), std::move(e), false);
        }
    }

    std::unique_ptr<app::DemoSite> site;
};

// What Start reads into the project: each choice of Limit Crawl to, and
// the keywords normalised; the window shows them again when it reopens,
// with the Starting URL of the node chosen in the tree when it has one.
TEST_F(SpiderWindowTest, FieldsGoIntoTheProjectOnStartAndComeBackOnOpen) {
    struct Case {
        int limit;
        const char* keywords;
        const char* stored;  // KEYWORDS afterwards; "" for none
    };
    const Case cases[] = {
        {0, "rock AND roll", "rock,+roll"},
        {1, "jazz OR blues", "jazz,blues"},
        {2, "live NOT bootleg", "live,-bootleg"},
        {3, "+ rock,,- live", "+rock,-live"},
        {4, "", ""},
    };
    gui::Session s;
    SpiderWindow* w = start(s);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // Nothing answers there: each crawl ends at once, after the fields
    // were read.
    const std::string refused = "http://127.0.0.1:1/start.html";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keywords);
        set_text(w, gui::kStartUrlField, refused);
        set_text(w, gui::kKeywordsField, c.keywords);
        set_text(w, gui::kCrawlField, "crawl " + std::to_string(c.limit));
        set_text(w, gui::kExtractField, c.limit % 2 == 0 ? "" : "extract");
        in<QSpinBox>(w, gui::kDepthField)->setValue(c.limit + 1);
        in<QCheckBox>(w, gui::kNewFilesBox)->setChecked(c.limit % 2 == 0);
        in<QRadioButton>(w, gui::kFirstLimitButton + c.limit)->setChecked(true);
        crawl(s, w);

        const app::SpiderFields p = app::project_spider_fields();
        EXPECT_EQ(p.url, refused);
        EXPECT_EQ(p.limit, c.limit);
        EXPECT_EQ(p.depth, c.limit + 1);
        EXPECT_EQ(p.new_only, c.limit % 2 == 0 ? 1 : 0);
        EXPECT_EQ(p.keywords.value_or(""), c.stored);
        EXPECT_EQ(p.crawl.value_or(""), "crawl " + std::to_string(c.limit));
        EXPECT_EQ(p.extract.value_or(""), c.limit % 2 == 0 ? "" : "extract");

        // Closed and opened again: the fields as the project has them.
        w->close();
        set_text(w, gui::kKeywordsField, "typed and forgotten");
        in<QRadioButton>(w, gui::kFirstLimitButton + (c.limit + 1) % gui::kLimitChoices)
            ->setChecked(true);
        w = open_spider(s);
        EXPECT_EQ(in<QLineEdit>(w, gui::kKeywordsField)->text().toStdString(), c.stored);
        EXPECT_TRUE(in<QRadioButton>(w, gui::kFirstLimitButton + c.limit)->isChecked());
        EXPECT_EQ(in<QSpinBox>(w, gui::kDepthField)->value(), c.limit + 1);
        EXPECT_EQ(in<QLineEdit>(w, gui::kStartUrlField)->text().toStdString(), refused);
    }

    // A node with an address chosen in the tree gives the Starting URL.
    project::ProjectNode* link = app::new_url_link(nullptr, false);
    ASSERT_NE(link, nullptr);
    link->url = "http://127.0.0.1:1/chosen/";
    s.window()->page().choose_folder(link);
    w = open_spider(s);
    EXPECT_EQ(in<QLineEdit>(w, gui::kStartUrlField)->text().toStdString(),
              "http://127.0.0.1:1/chosen/");
}

// The demo site crawled from the window: both lists fill, an album's row
// counts its files, the found files chosen in the window are what the main
// window's Paste puts in a folder, and the lists and the Links counter
// come back when the window opens again.
// ">>" hands the field's keywords to the Keyword Manager; only its OK keeps
// them in the project.
TEST_F(SpiderWindowTest, TheKeywordManagerKeepsTheFieldsKeywordsOnlyOnOk) {
    gui::Session s;
    SpiderWindow* w = start(s);
    ASSERT_NE(w, nullptr);
    app::SpiderFields f = app::project_spider_fields();
    f.keywords = "old";
    app::apply_spider_fields(f);
    set_text(w, gui::kKeywordsField, "new AND more");
    auto answer_manager = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr) << "\">>\" opened no Keyword Manager";
            if (ok) {
                d->accept();
            } else {
                d->reject();
            }
        });
    };
    answer_manager(false);
    QTest::mouseClick(in<QPushButton>(w, gui::kKeywordsButton), Qt::LeftButton);
    EXPECT_EQ(app::project_spider_fields().keywords, "old");
    EXPECT_EQ(in<QLineEdit>(w, gui::kKeywordsField)->text(), "new AND more");
    answer_manager(true);
    QTest::mouseClick(in<QPushButton>(w, gui::kKeywordsButton), Qt::LeftButton);
    EXPECT_EQ(app::project_spider_fields().keywords, "new,+more");
    EXPECT_EQ(in<QLineEdit>(w, gui::kKeywordsField)->text(), "new,+more");
}

TEST_F(SpiderWindowTest, ACrawlFillsTheListsAndPasteTakesTheChosenFiles) {
    gui::Session s;
    SpiderWindow* w = start(s);
    ASSERT_NE(w, nullptr);
    w->resize(1100, 640);
    crawl_demo(s, w);

    const QAbstractItemModel& links = *w->view(Which::kLinks)->model();
    const QAbstractItemModel& files = *w->view(Which::kFiles)->model();
    const std::vector<app::DemoAlbum> albums = app::load_demo_catalogue(app::kDemoCatalogue);
    std::size_t tracks = 0;
    for (const app::DemoAlbum& a : albums) tracks += a.tracks.size();
    EXPECT_EQ(files.rowCount(), static_cast<int>(tracks));
    EXPECT_EQ(static_cast<std::size_t>(files.rowCount()), project::file_list().size());
    EXPECT_GE(links.rowCount(), static_cast<int>(albums.size()));
    EXPECT_EQ(static_cast<std::size_t>(links.rowCount()), project::link_list().size());
    for (int r = 0; r < links.rowCount(); ++r) {
        EXPECT_EQ(links.index(r, 2).data().toString().toStdString(),
                  project::link_list()[static_cast<std::size_t>(r)].node.url);
    }
    // The first album's page brought its tracks.
    const std::string first_album = "/album/" + albums.front().slug + ".html";
    bool counted = false;
    for (int r = 0; r < links.rowCount(); ++r) {
        if (links.index(r, 2).data().toString().endsWith(QString::fromStdString(first_album))) {
            EXPECT_EQ(links.index(r, 1).data().toInt(),
                      static_cast<int>(albums.front().tracks.size()));
            counted = true;
        }
    }
    EXPECT_TRUE(counted);
    EXPECT_EQ(files.index(0, 1).data().toString().right(4), ".mp3");

    QDir().mkpath(DRAVONEL_SCREENSHOT_DIR);
    w->view(Which::kFiles)->setCurrentIndex(files.index(1, 1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QString(DRAVONEL_SCREENSHOT_DIR) + "/spider-window.png", "PNG"));

    // Two files chosen, pasted into a new folder by the tree's Paste.
    QTreeView* file_view = w->view(Which::kFiles);
    file_view->selectionModel()->clearSelection();
    for (int r : {2, 4}) {
        file_view->selectionModel()->select(
            files.index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    const std::vector<std::string> chosen = {files.index(2, 1).data().toString().toStdString(),
                                             files.index(4, 1).data().toString().toStdString()};
    project::ProjectNode* folder = app::new_folder();
    ASSERT_NE(folder, nullptr);
    gui::MainPage& page = s.window()->page();
    page.choose_folder(folder);
    auto* tree = control<QTreeView>(s, gui::kProjectTree);
    QAction* paste = tree->findChild<QAction*>("key_322");
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    std::vector<std::string> pasted;
    for (const auto& child : folder->children) pasted.push_back(child->name);
    EXPECT_EQ(pasted, chosen);
    ASSERT_FALSE(folder->children.empty());
    EXPECT_EQ(folder->children[0]->type, project::kFileLink);

    // Opened again, by the main page's Spider button: the lists as they
    // are, and Links counts the link list.
    const int link_rows = links.rowCount();
    w->close();
    ASSERT_FALSE(w->isVisible());
    QTest::mouseClick(control<QPushButton>(s, gui::kSpiderButton), Qt::LeftButton);
    ASSERT_EQ(s.window()->spider_window(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->view(Which::kLinks)->model()->rowCount(), link_rows);
    EXPECT_EQ(w->view(Which::kFiles)->model()->rowCount(), static_cast<int>(tracks));
    // The counters are drawn at a steady pace, not at every change.
    auto* counters = s.window()->findChild<QLabel*>("counters");
    ASSERT_NE(counters, nullptr);
    const QString links_shown = QString("Links %1 ").arg(link_rows);
    for (int i = 0; i < 50 && !counters->text().contains(links_shown); ++i) QTest::qWait(20);
    EXPECT_TRUE(counters->text().contains(links_shown)) << counters->text().toStdString();
}

// Start while a crawl runs cancels it: the crawl waits on a server that
// never answers, so it is surely still running when the button is pressed.
TEST_F(SpiderWindowTest, StartReadsCancelWhileACrawlRunsAndCancelsIt) {
    SilentServer silent;
    ASSERT_TRUE(silent.ok());
    gui::Session s;
    SpiderWindow* w = start(s);
    ASSERT_NE(w, nullptr);
    set_text(w, gui::kStartUrlField, silent.url("/"));
    QSignalSpy ended(s.window(), &gui::MainWindow::job_ended_signal);
    press_start(s, w);
    ASSERT_EQ(start_button(w)->text(), "Cancel");
    ASSERT_EQ(control<QPushButton>(s, gui::kSearchButton)->text(), "Cancel");
    // While the crawl runs the lists are drawn at a pace, not at each row.
    for (Which which : {Which::kLinks, Which::kFiles}) {
        EXPECT_FALSE(w->view(which)->updatesEnabled());
    }
    QTest::qWait(100);
    ASSERT_EQ(ended.count(), 0);
    QTest::mouseClick(start_button(w), Qt::LeftButton);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended[0][0].toInt(), static_cast<int>(app::JobOutcome::kCancelled));
    EXPECT_EQ(start_button(w)->text(), "Start");
    for (Which which : {Which::kLinks, Which::kFiles}) {
        EXPECT_TRUE(w->view(which)->updatesEnabled());
    }
    EXPECT_FALSE(app::job_running());

    // A Starting URL nothing can be fetched from starts nothing, and says so.
    std::vector<std::string> said;
    s.window()->message_sink = [&said](const std::string&, const std::string& text) {
        said.push_back(text);
    };
    set_text(w, gui::kStartUrlField, "ftp://127.0.0.1/");
    press_start(s, w);
    EXPECT_FALSE(app::job_running());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(said,
              std::vector<std::string>{"The Starting URL must be an http:// or https:// address."});

    // Cancel in the Filter dialog starts nothing.
    QTest::mouseClick(start_button(w), Qt::LeftButton);
    gui::FilterDialog* filter = open_filter(s);
    ASSERT_NE(filter, nullptr);
    filter->reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(app::job_running());
    EXPECT_EQ(ended.count(), 1);
}

// The link list keeps at most maxlist entries in its own way (entries that
// led to no file go, the head stays); the view shows exactly what the list
// holds after the appends and removals of one turn.
TEST_F(SpiderWindowTest, TheLinkListViewFollowsTheMaxlistCut) {
    struct Case {
        const char* maxlist;
        bool cut;
    };
    for (const Case c : {Case{"2", true}, Case{"200", false}}) {
        SCOPED_TRACE(c.maxlist);
        write_home_file("config.ini", std::string("maxlist=") + c.maxlist + "\n");
        gui::Session s;
        SpiderWindow* w = start(s);
        ASSERT_NE(w, nullptr);
        const QAbstractItemModel& links = *w->view(Which::kLinks)->model();
        ViewLedger ledger(links);
        crawl_demo(s, w);
        const std::size_t albums = app::load_demo_catalogue(app::kDemoCatalogue).size();
        EXPECT_EQ(ledger.faults(), 0);
        EXPECT_EQ(static_cast<std::size_t>(ledger.rows()), project::link_list().size());
        ASSERT_EQ(static_cast<std::size_t>(links.rowCount()), project::link_list().size());
        for (int r = 0; r < links.rowCount(); ++r) {
            EXPECT_EQ(links.index(r, 2).data().toString().toStdString(),
                      project::link_list()[static_cast<std::size_t>(r)].node.url);
        }
        if (c.cut) {
            EXPECT_LT(project::link_list().size(), albums);
        } else {
            EXPECT_GE(project::link_list().size(), albums);
        }
        s.window()->close();
        site.reset();
    }
}

// The menus of the two lists, greyed by where they open, what is chosen,
// the copy buffer and a running job; and the keys of the lists.
TEST_F(SpiderWindowTest, TheListMenusGreyTheirEntriesAndTheKeysAct) {
    SilentServer silent;
    ASSERT_TRUE(silent.ok());
    gui::Session s;
    ASSERT_EQ(open(s), gui::kExitOk);
    fill_lists(3, 3);
    // The files are on the silent server: a verify of them keeps running.
    for (std::size_t i = 0; i < project::file_list().size(); ++i) {
        project::file_list()[i].node.url = silent.url("/song" + std::to_string(i) + ".mp3");
    }
    SpiderWindow* w = open_spider(s);
    ASSERT_NE(w, nullptr);
    w->resize(1000, 600);
    QCoreApplication::processEvents();
    std::vector<std::string> opened;
    app::install_url_launcher([&opened](const std::string& text, bool) {
        opened.push_back(text);
        return true;
    });

    struct Expect {
        int id;
        bool enabled;
    };
    auto check = [](QMenu* menu, const std::vector<Expect>& expected) {
        ASSERT_NE(menu, nullptr);
        for (const Expect& e : expected) {
            auto* a = menu->findChild<QAction*>(QString::number(e.id));
            ASSERT_NE(a, nullptr) << e.id;
            EXPECT_EQ(a->isEnabled(), e.enabled) << menu->objectName().toStdString() << " " << e.id;
        }
        menu->hide();
    };
    using namespace gui;
    // Over a row, nothing chosen, nothing copied.
    check(list_menu(w, Which::kLinks, row_point(w, Which::kLinks, 1)),
          {{kOpenCommand, true},
           {kOpenSourceCommand, true},
           {kCopyCommand, false},
           {kPasteCommand, false},
           {kDeleteCommand, false},
           {kSpiderLinksCommand, false},
           {kSelectAllCommand, true}});
    // Below the rows, with rows chosen.
    w->view(Which::kFiles)->selectAll();
    check(list_menu(w, Which::kFiles, below_rows(w, Which::kFiles)),
          {{kOpenCommand, false},
           {kCopyCommand, true},
           {kDeleteCommand, true},
           {kVerifyFilesCommand, true},
           {kVerifyAllFilesCommand, true},
           {kDownloadFilesCommand, true},
           {kSelectAllCommand, true}});

    // Open on a row, from its menu and by Enter.
    QMenu* menu = list_menu(w, Which::kLinks, row_point(w, Which::kLinks, 1));
    menu->hide();
    menu->findChild<QAction*>(QString::number(kOpenCommand))->trigger();
    QTreeView* file_view = w->view(Which::kFiles);
    file_view->setCurrentIndex(file_view->model()->index(2, 1));
    file_view->findChild<QAction*>(QString("key_%1").arg(kOpenCommand))->trigger();
    EXPECT_EQ(opened, (std::vector<std::string>{project::link_list()[1].node.url,
                                                project::file_list()[2].node.url}));

    // Copied, then pasted into the link list; Delete takes chosen rows.
    file_view->selectionModel()->clearSelection();
    file_view->selectionModel()->select(file_view->model()->index(0, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    file_view->findChild<QAction*>(QString("key_%1").arg(kCopyCommand))->trigger();
    check(list_menu(w, Which::kLinks, below_rows(w, Which::kLinks)), {{kPasteCommand, true}});
    QTreeView* link_view = w->view(Which::kLinks);
    link_view->findChild<QAction*>(QString("key_%1").arg(kPasteCommand))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(project::link_list().size(), 4U);
    EXPECT_EQ(project::link_list().back().node.url, project::file_list()[0].node.url);
    EXPECT_EQ(link_view->model()->rowCount(), 4);
    link_view->selectionModel()->select(link_view->model()->index(0, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    link_view->findChild<QAction*>(QString("key_%1").arg(kDeleteCommand))->trigger();
    ASSERT_EQ(project::link_list().size(), 3U);
    EXPECT_EQ(link_view->model()->rowCount(), 3);
    EXPECT_EQ(project::link_list()[0].node.name, "page 1");

    // While the verify of every file runs, nothing that starts a job, and
    // no Delete or Paste.
    QSignalSpy ended(s.window(), &gui::MainWindow::job_ended_signal);
    file_view->selectAll();
    w->verify_files(true);
    ASSERT_TRUE(app::job_running());
    EXPECT_EQ(app::running_job(), app::JobKind::kVerifyFiles);
    link_view->selectAll();
    check(list_menu(w, Which::kLinks, row_point(w, Which::kLinks, 0)),
          {{kOpenCommand, true},
           {kCopyCommand, true},
           {kPasteCommand, false},
           {kDeleteCommand, false},
           {kSpiderLinksCommand, false}});
    check(list_menu(w, Which::kFiles, row_point(w, Which::kFiles, 0)),
          {{kVerifyFilesCommand, false},
           {kVerifyAllFilesCommand, false},
           {kDownloadFilesCommand, false},
           {kDeleteCommand, false}});
    QTest::mouseClick(start_button(w), Qt::LeftButton);
    EXPECT_FALSE(app::job_running());
    EXPECT_EQ(ended.count(), 1);
}

}  // namespace
