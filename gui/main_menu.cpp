// Menu 100 and the toolbar of the main window: every command with its id,
// its text, its status-bar help and, on the toolbar, its tool tip. Commands
// that act on a list act on the one with the keyboard focus.
#include <QMenuBar>
#include <QToolBar>

#include "app/command_states.h"
#include "app/job_control.h"
#include "app/open_url.h"
#include "app/project_commands.h"
#include "app/window_records.h"
#include "gui/about_box.h"
#include "gui/help_window.h"
#include "gui/icons.h"
#include "gui/main_window.h"
#include "gui/preferences_dialog.h"
#include "gui/texts.h"

namespace gui {

namespace {

// These are the object names of the menu bar and toolbar, and the id of the toolbar-only Verify
// command; command() finds actions by these numbers turned into object names.
constexpr int kMainMenu = 100;
constexpr int kToolBar = 403;
constexpr int kVerifyAll = 1709;

// The status-bar help of each command, shown while it is highlighted.
struct Help {
    int id;
    const char* text;
};
// add_command and build_tool_bar scan the whole table by id, so an id missing here gets no status
// tip.
constexpr Help kHelp[] = {
    {1414, "Open Existing Project"},
    {1415, "Start a new Project"},
    {1419, "Save the current project"},
    {1417, "Save the current project under a different name"},
    {1416, "Forget the current project (its file stays)"},
    {154, "Look for a newer version on the home page"},
    {263, "Exit the program"},
    {186, "Add a new Folder"},
    {187, "Add a new File link"},
    {185, "Add a new URL link"},
    {1402, "Copy the selection"},
    {1403, "Paste at the selected node"},
    {156, "Delete the selection"},
    {244, "Fetch the selected pages again for their files"},
    {252, "Check that the selected links still answer"},
    {253, "Download the selected files"},
    {259, "Select every row of the list"},
    {260, "Show the status window"},
    {189, "Show the spider window"},
    {261, "Change the preferences"},
    {1423, "About this program"},
    {1441, "Help on the window in front"},
    {255, "The file formats, on the web"},
    {256, "The search engines, on the web"},
    {1412, "Frequently asked questions, on the web"},
    {257, "Support, on the web"},
    {258, "The home page, on the web"},
    {kVerifyAll, "Check that every link of the list still answers"},
};

}  // namespace

// Gives the action its id as object name so that command(id) can find it later; both the text and
// any status tip pass through text_of.
QAction* MainWindow::add_command(QMenu* menu, int id, const char* text) {
    QAction* a = menu->addAction(text_of(text));
    a->setObjectName(QString::number(id));
    for (const Help& h : kHelp) {
        if (h.id == id) a->setStatusTip(text_of(h.text));
    }
    return a;
}

// Searches the menu bar first, recursively through its menus, and then the toolbar, where the
// Verify-all action lives; returns nullptr when no action has that id or the toolbar is not built
// yet.
QAction* MainWindow::command(int id) const {
    const QString name = QString::number(id);
    if (QAction* a = menuBar()->findChild<QAction*>(name)) return a;
    return tool_bar_ != nullptr ? tool_bar_->findChild<QAction*>(name) : nullptr;
}

// Must run before build_tool_bar, whose put() reuses these actions by id and silently skips any it
// cannot find.
void MainWindow::build_menu() {
    menuBar()->setObjectName(QString::number(kMainMenu));
    // The Edit lambdas capture this pointer and use the page as connection context, so their
    // connections end when the page is destroyed.
    MainPage* page = page_;

    QMenu* file = menuBar()->addMenu(text_of("&File"));
    QAction* open = add_command(file, 1414, "&Open");
    open->setIcon(icon("open"));
    // Open and New both call open_project and differ only in the flag they pass.
    connect(open, &QAction::triggered, this, [this] { open_project(true); });
    QAction* made = add_command(file, 1415, "&New");
    made->setIcon(icon("new"));
    connect(made, &QAction::triggered, this, [this] { open_project(false); });
    QAction* save = add_command(file, 1419, "&Save");
    save->setIcon(icon("save"));
    connect(save, &QAction::triggered, this, [] { app::save_project(); });
    connect(add_command(file, 1417, "Save &As"), &QAction::triggered, this,
            &MainWindow::save_project_as);
    connect(add_command(file, 1416, "&Delete"), &QAction::triggered, this,
            [] { app::delete_project(); });
    // New versions come through the system's packages; the home page says
    // what changed.
    QAction* upgrade = add_command(file, 154, "&Upgrade");
    upgrade->setIcon(icon("upgrade"));
    connect(upgrade, &QAction::triggered, this,
            [] { app::open_url_or_report(app::web_page(app::WebPage::kHome)); });
    file->addSeparator();
    // Quit closes the main window through QWidget::close.
    connect(add_command(file, 263, "&Quit"), &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(text_of("&Edit"));
    QMenu* added = edit->addMenu(text_of("&New"));
    QAction* folder = add_command(added, 186, "&Folder");
    folder->setIcon(icon("new_folder"));
    connect(folder, &QAction::triggered, page, &MainPage::new_folder);
    QAction* link = add_command(added, 187, "Fil&e");
    link->setIcon(icon("new_file"));
    connect(link, &QAction::triggered, page, &MainPage::new_file);
    QAction* url = add_command(added, 185, "&URL");
    url->setIcon(icon("new_url"));
    connect(url, &QAction::triggered, page, [page] { page->new_url(false); });
    // Each of these lambdas reads page->focus() when triggered, not when connected, so it acts on
    // whichever list has the focus at that moment.
    connect(add_command(edit, 1402, "&Copy"), &QAction::triggered, page,
            [page] { page->copy(page->focus()); });
    connect(add_command(edit, 1403, "&Paste"), &QAction::triggered, page,
            [page] { page->paste(page->focus()); });
    connect(add_command(edit, 156, "&Delete"), &QAction::triggered, page,
            [page] { page->remove(page->focus()); });
    edit->addSeparator();
    QAction* refresh = add_command(edit, 244, "&Refresh");
    refresh->setIcon(icon("refresh"));
    connect(refresh, &QAction::triggered, page,
            [page] { page->link_job(app::JobKind::kRefresh, page->focus()); });
    connect(add_command(edit, 252, "&Verify"), &QAction::triggered, page,
            [page] { page->link_job(app::JobKind::kVerify, page->focus()); });
    connect(add_command(edit, 253, "&Download"), &QAction::triggered, page,
            [page] { page->link_job(app::JobKind::kDownload, page->focus()); });
    edit->addSeparator();
    connect(add_command(edit, 259, "&Select All"), &QAction::triggered, page,
            [page] { page->select_all(page->focus()); });

    QMenu* window = menuBar()->addMenu(text_of("&Window"));
    connect(add_command(window, 260, "&Status"), &QAction::triggered, this,
            [this] { status_window(true); });
    connect(add_command(window, 189, "S&pider"), &QAction::triggered, this,
            &MainWindow::open_spider_window);
    QMenu* options = menuBar()->addMenu(text_of("&Options"));
    connect(add_command(options, 261, "&Preferences"), &QAction::triggered, this,
            [this] { show_preferences(this); });

    // The web pages go to the browser.
    QMenu* help = menuBar()->addMenu(text_of("&Help"));
    connect(add_command(help, 1423, "&About..."), &QAction::triggered, this,
            [this] { show_about(this); });
    QAction* viewer = add_command(help, 1441, "&Help");
    viewer->setIcon(icon("help"));
    // Uses the platform's HelpContents key sequence.
    viewer->setShortcut(QKeySequence::HelpContents);
    connect(viewer, &QAction::triggered, this, [this] {
        // Does nothing while help_ is null.
        if (help_ != nullptr) help_->help_for_window(this);
    });
    help->addSeparator();
    // Holds the text, id and page for each web-page command of the Help menu.
    struct Page {
        const char* text;
        int id;
        app::WebPage page;
    };
    const Page pages[] = {{"File F&ormats", 255, app::WebPage::kFormats},
                          {"&Search Engines", 256, app::WebPage::kEngines},
                          {"&FAQ", 1412, app::WebPage::kFaq},
                          {"&Support", 257, app::WebPage::kSupport},
                          {"&Home", 258, app::WebPage::kHome}};
    for (const Page& p : pages) {
        // Copied out so the lambda captures only the enum value and keeps no reference to the loop
        // variable.
        const app::WebPage page = p.page;
        connect(add_command(help, p.id, p.text), &QAction::triggered, this,
                [page] { app::open_url_or_report(app::web_page(page)); });
    }
}

// Builds an unmovable toolbar with 16-pixel icons from actions that build_menu already made, plus
// one of its own, Verify all; menu commands that are never passed to put stay off the toolbar.
void MainWindow::build_tool_bar() {
    tool_bar_ = addToolBar(text_of("Toolbar"));
    tool_bar_->setObjectName(QString::number(kToolBar));
    tool_bar_->setMovable(false);
    tool_bar_->setIconSize(QSize(16, 16));
    // Runs of separators keep the groups apart as wider gaps.
    auto gap = [this](int separators) {
        tool_bar_->addSeparator();
        // gap(n) adds one separator and, when n is above 1, a blank widget 8*(n-1) pixels wide:
        // gap(2) adds 8 pixels and gap(4) adds 24.
        if (separators > 1) {
            auto* space = new QWidget(tool_bar_);
            space->setFixedWidth(8 * (separators - 1));
            tool_bar_->addWidget(space);
        }
    };
    // These tips are set on the shared actions, so the menu entries carry them too.
    const std::pair<int, const char*> tips[] = {
        {1415, "New"},     {1414, "Open"},        {1419, "Save"},   {186, "New Folder"},
        {187, "New File"}, {185, "New URL"},      {154, "Upgrade"}, {1441, "Help"},
        {244, "Refresh"},  {kVerifyAll, "Verify"}};
    auto put = [this, &tips](int id) {
        QAction* a = command(id);
        // An id with no action is skipped without error.
        if (a == nullptr) return;
        for (const auto& [tip_id, tip] : tips) {
            if (tip_id == id) a->setToolTip(text_of(tip));
        }
        tool_bar_->addAction(a);
    };
    // Verify all is parented to the toolbar, so command(kVerifyAll) finds it there; it takes its
    // status tip from kHelp like the menu commands do.
    auto* verify_all = new QAction(icon("verify"), text_of("Verify"), tool_bar_);
    verify_all->setObjectName(QString::number(kVerifyAll));
    for (const Help& h : kHelp) {
        if (h.id == kVerifyAll) verify_all->setStatusTip(text_of(h.text));
    }
    connect(verify_all, &QAction::triggered, page_, &MainPage::verify_all);

    // The order of calls is the order on the toolbar, with New before Open; put(kVerifyAll) relies
    // on verify_all having been made above.
    put(1415);
    put(1414);
    put(1419);
    gap(1);
    put(186);
    put(187);
    put(185);
    gap(2);
    put(154);
    put(1441);
    gap(4);
    put(244);
    put(kVerifyAll);
    gap(1);
}

// Recomputes enabled states from the page's selection and focus and from whether a job runs; it
// dereferences command() results, so build_menu and build_tool_bar must both have run first.
void MainWindow::update_commands() {
    const project::ProjectNode* selected = page_->selected();
    const bool results = page_->focus() == MainPage::Focus::kResults;
    const bool job = app::job_running();
    const bool new_nodes = app::new_nodes_enabled(selected);
    for (int id : {186, 187, 185}) command(id)->setEnabled(new_nodes);
    command(244)->setEnabled(!job && app::refresh_enabled(selected));
    // Menu Verify and toolbar Verify all always share one state, which takes into account
    // results-list focus and whether any rows are chosen.
    const bool verify = !job && app::verify_enabled(selected, results, page_->has_chosen_rows());
    command(252)->setEnabled(verify);
    command(kVerifyAll)->setEnabled(verify);
    // Download is blocked only by a running job, whatever is selected.
    command(253)->setEnabled(!job);
}

}  // namespace gui
