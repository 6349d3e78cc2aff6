// The spider window (294): the fields of a site crawl, Start, Help and
// ">>" (the Keyword Manager), the link list (1649) and the file list
// (1620) over the spider's own lists, its menu bar (206), toolbar and
// status bar, and the menus of the two lists (202, 203). Modeless; the
// found files chosen in it are what Paste in the main window inserts.
#pragma once

#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <array>
#include <vector>

#include "app/command_states.h"
#include "app/job_kind.h"
#include "app/spider_fields.h"
#include "gui/paint_pacer.h"
#include "gui/spider_list_model.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTreeView;

namespace project {
struct ProjectNode;
}

namespace gui {

enum SpiderControl : int {
    kSpiderWindow = 294,
    kKeywordsField = 2001,
    kStartUrlField = 2002,
    kNewFilesBox = 2003,
    kCrawlField = 2004,
    kDepthField = 2005,
    kExtractField = 2006,
    kLimitGroup = 2007,
    kFirstLimitButton = 2008,  // to 2012: Starting URL, Directory, Path, Domain, No Limits
    kStartButton = 1677,
    kLinkList = 1649,
    kFileList = 1620,
    kKeywordsButton = 2018,
    kSpiderHelpButton = 2032,  // no topic of its own: the window's
    kSpiderStatusBar = 2022,
    kSpiderToolBar = 2023,
};

// The commands of the window's menus, its toolbar and its keys.
enum SpiderCommand : int {
    kSpiderLinksCommand = 2013,
    kVerifyFilesCommand = 2014,
    kVerifyAllFilesCommand = 2015,
    kDownloadFilesCommand = 2016,
    kSelectAllCommand = 2017,
    kOpenCommand = 2025,
    kOpenSourceCommand = 2026,
    kCopyCommand = 2027,
    kPasteCommand = 2028,
    kDeleteCommand = 2029,
};

enum SpiderMenu : int { kSpiderMenuBar = 206, kLinkMenu = 202, kFileMenu = 203 };

inline constexpr int kLimitChoices = 5;

class SpiderWindow : public QMainWindow {
    Q_OBJECT

  public:
    enum class Which { kLinks, kFiles };

    explicit SpiderWindow(QWidget* owner);
    ~SpiderWindow() override;

    // Shows the window with its fields filled from the project (the
    // Starting URL from selected when it has an address) and both lists
    // as they are; the Links counter becomes the link list's length.
    void open(const project::ProjectNode* selected);
    // The fields as the project will take them on Start.
    app::SpiderFields read_fields() const;
    void fill_fields(const project::ProjectNode* selected);
    // Remembers where the window is (the preference d_spider).
    void record_placement_now();

    // What the main window passes on.
    void show_start_button(bool running);
    void show_status(const QString& text);
    void show_counters(const QString& text);
    void job_started(app::JobKind kind);

    SpiderListModel& links() { return links_; }
    SpiderListModel& files() { return files_; }
    QTreeView* view(Which which) const { return which == Which::kLinks ? link_view_ : file_view_; }
    // The chosen rows of a list, in row order.
    std::vector<project::ProjectNode*> chosen(Which which) const;
    // The context menu open now; null when none.
    QMenu* open_menu() const { return menu_; }
    // The list the commands of the menu bar act on: the one that has (or
    // last had) the keyboard focus.
    Which focus() const { return focus_; }

    // Commands.
    void start_pressed();
    void open_row(Which which, bool source);
    void copy(Which which);
    void paste(Which which);
    void remove(Which which);
    void spider_links();
    void verify_files(bool all);
    void download_files();
    void select_all(Which which);
    void list_menu(Which which, const QPoint& at);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* build_fields();
    QTreeView* build_list(Which which);
    void build_menu_bar();
    void add_keys(QTreeView* view, Which which);
    void start_crawl();
    void focus_moved(QWidget* now);
    app::SpiderMenuContext menu_context(Which which, bool on_row) const;
    void update_commands();
    SpiderListModel& model(Which which) { return which == Which::kLinks ? links_ : files_; }

    SpiderListModel links_;
    SpiderListModel files_;
    QLineEdit* keywords_ = nullptr;
    QLineEdit* start_url_ = nullptr;
    QCheckBox* new_only_ = nullptr;
    QLineEdit* crawl_ = nullptr;
    QSpinBox* depth_ = nullptr;
    QLineEdit* extract_ = nullptr;
    QButtonGroup* limit_ = nullptr;
    QPushButton* start_ = nullptr;
    QTreeView* link_view_ = nullptr;
    QTreeView* file_view_ = nullptr;
    QSplitter* splitter_ = nullptr;
    PaintPacer* pacer_ = nullptr;  // the lists' views while a job runs
    QLabel* status_ = nullptr;
    QLabel* counters_ = nullptr;
    QAction* verify_all_ = nullptr;
    QPointer<QMenu> menu_;
    Which focus_ = Which::kFiles;
    bool placed_ = false;
    // The row a context menu was opened on (Open acts on it).
    project::ProjectNode* clicked_ = nullptr;
};

}  // namespace gui
