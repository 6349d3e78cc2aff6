/*
 * Builds the spider window: the crawl fields and limit choices, the link list and the file list as
 * two views over SpiderListModels, an Edit menu, a right-click menu for each list, and a toolbar.
 * Menu commands act on the list in focus_, which follows application focus between the two views,
 * and on the rows chosen there in row order. Job commands do nothing while a job runs. open fills
 * the fields from the project, reloads both models and places the window on first use. Greying
 * comes from app::spider_greyed over a SpiderMenuContext built from a view's state.
 */
#include "gui/spider_window.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/front_end.h"
#include "app/job_control.h"
#include "app/open_url.h"
#include "app/spider_fields.h"
#include "app/spider_owner.h"
#include "app/tree_edit.h"
#include "app/window_records.h"
#include "gui/dialog_parts.h"
#include "gui/filter_dialog.h"
#include "gui/icons.h"
#include "gui/keyword_manager.h"
#include "gui/texts.h"
#include "gui/window_placement.h"

namespace gui {

namespace {

// Upper bound of the depth spin box; stored depths are clamped into 0 to this when the fields are
// filled.
constexpr int kMaxDepth = 999;
// Minimum width of each of the four text fields.
constexpr int kFieldWidth = 260;
// Texts of the limit radio buttons; a button's id is its index here, and that id is the stored
// limit.
constexpr std::array<const char*, kLimitChoices> kLimitTexts = {"Starting URL", "Directory", "Path",
                                                                "Domain", "No Limits"};
// Widths in order of the link list's columns; the first, the state image column, is never scaled.
constexpr std::array<int, SpiderListModel::kLinkColumns> kLinkWidths = {36, 40, 300, 120};
// Widths in order of the file list's columns, scaled the same way.
constexpr std::array<int, SpiderListModel::kFileColumns> kFileWidths = {36, 140, 50, 200, 300};
// The average letter width of the font the column widths were made for.
constexpr double kWidthFontChar = 5.0;

QString control(const char* text) {
    return control_text_of(kSpiderWindow, text);
}

// Always holds a value, an empty string when the field is empty.
std::optional<std::string> field_text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

SpiderWindow::SpiderWindow(QWidget* owner)
    : QMainWindow(owner, Qt::Window),
      links_(SpiderListModel::Kind::kLinks),
      files_(SpiderListModel::Kind::kFiles) {
    setObjectName(QString::number(kSpiderWindow));
    setWindowTitle(control("Spider"));
    // The window is kept when closed, so open can show it again with its models and placement.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* left = new QWidget;
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(0, 0, 0, 0);
    left_layout->addWidget(build_fields());
    // The link list takes the left side's spare height below the fields.
    left_layout->addWidget(build_list(Which::kLinks), 1);
    splitter_ = new QSplitter(Qt::Horizontal);
    splitter_->setObjectName("spider_splitter");
    splitter_->addWidget(left);
    splitter_->addWidget(build_list(Which::kFiles));
    splitter_->setStretchFactor(0, 0);
    // Only the file list's side grows when the window widens.
    splitter_->setStretchFactor(1, 1);
    splitter_->setChildrenCollapsible(false);
    auto* central = new QWidget;
    auto* central_layout = new QVBoxLayout(central);
    central_layout->setContentsMargins(6, 6, 6, 6);
    central_layout->addWidget(splitter_);
    setCentralWidget(central);

    build_menu_bar();
    status_ = new QLabel;
    status_->setObjectName("spider_status_text");
    counters_ = new QLabel;
    counters_->setObjectName("spider_counters");
    statusBar()->setObjectName(QString::number(kSpiderStatusBar));
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(counters_);

    // focus_ changes only when one of the two list views gains focus, so menu commands keep acting
    // on the last list used while a field has focus.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* /*old*/, QWidget* now) { focus_moved(now); });
    // Paste in the main window takes the files chosen here.
    app::set_found_file_selection([this] {
        // The selection is read each time paste calls this, so paste takes the file list's choice
        // at that moment.
        std::vector<const project::ProjectNode*> found;
        for (project::ProjectNode* n : chosen(Which::kFiles)) found.push_back(n);
        return found;
    });
    // Row count changes can change what Verify All allows, so each one regreys the toolbar button.
    for (SpiderListModel* m : {&links_, &files_}) {
        connect(m, &QAbstractItemModel::rowsInserted, this, &SpiderWindow::update_commands);
        connect(m, &QAbstractItemModel::rowsRemoved, this, &SpiderWindow::update_commands);
        connect(m, &QAbstractItemModel::modelReset, this, &SpiderWindow::update_commands);
    }
    // A job may already run when the window is built; this runs last because it uses pacer_ from
    // build_list and verify_all_ from build_menu_bar.
    show_start_button(app::job_running());
    resize(1000, 600);
}

SpiderWindow::~SpiderWindow() {
    // The callback captures this; clearing it keeps paste from reaching a destroyed window.
    app::set_found_file_selection(nullptr);
}

QWidget* SpiderWindow::build_fields() {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    auto label = [this, grid](const char* text, QWidget* buddy, int row) {
        auto* l = new QLabel(control(text), this);
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0);
    };
    keywords_ = add_line_edit(this, kKeywordsField);
    auto* more = add_push_button(this, kSpiderWindow, kKeywordsButton, ">>");
    // Just wide enough for its text plus a margin.
    more->setFixedWidth(more->fontMetrics().horizontalAdvance(">>") + 24);
    connect(more, &QPushButton::clicked, this, [this] {
        // The manager edits the project's list: it starts from the field
        // and the field shows the list after OK; Cancel leaves the project's
        // list as it was.
        const app::SpiderFields before = app::project_spider_fields();
        app::SpiderFields kept = before;
        kept.keywords = field_text(keywords_);
        app::apply_spider_fields(kept);
        // On OK the field shows the project's list as the manager left it.
        if (manage_keywords(this)) {
            keywords_->setText(
                QString::fromStdString(app::project_spider_fields().keywords.value_or("")));
        } else {
            app::apply_spider_fields(before);
        }
    });
    start_url_ = add_line_edit(this, kStartUrlField);
    crawl_ = add_line_edit(this, kCrawlField);
    extract_ = add_line_edit(this, kExtractField);
    depth_ = named(new QSpinBox(this), kDepthField);
    depth_->setRange(0, kMaxDepth);
    new_only_ = named(new QCheckBox(control("New files only"), this), kNewFilesBox);
    // Both loops name all four text fields; the second, below, gives each of them the same Return
    // behaviour.
    for (QLineEdit* e : {keywords_, start_url_, crawl_, extract_}) e->setMinimumWidth(kFieldWidth);

    label("Keywords:", keywords_, 0);
    // Column 0 holds labels and columns 1 to 3 the fields; the keywords field spans two, so the
    // button fits in column 3.
    grid->addWidget(keywords_, 0, 1, 1, 2);
    grid->addWidget(more, 0, 3);
    label("Starting URL:", start_url_, 1);
    grid->addWidget(start_url_, 1, 1, 1, 3);
    label("Crawl if contains:", crawl_, 2);
    grid->addWidget(crawl_, 2, 1, 1, 3);
    label("Extract if contains:", extract_, 3);
    grid->addWidget(extract_, 3, 1, 1, 3);
    label("Depth:", depth_, 4);
    grid->addWidget(depth_, 4, 1);
    grid->addWidget(new_only_, 4, 2, 1, 2);
    grid->setColumnStretch(2, 1);

    auto* group = named(new QGroupBox(control("Limit Crawl to"), this), kLimitGroup);
    auto* radios = new QGridLayout(group);
    limit_ = new QButtonGroup(this);
    for (int i = 0; i < kLimitChoices; ++i) {
        auto* r = named(new QRadioButton(control(kLimitTexts[static_cast<std::size_t>(i)]), group),
                        kFirstLimitButton + i);
        limit_->addButton(r, i);
        // Three buttons per row: with five choices, row 0 holds ids 0 to 2 and row 1 ids 3 and 4.
        radios->addWidget(r, i / 3, i % 3);
    }
    grid->addWidget(group, 5, 0, 1, 4);

    start_ = add_push_button(this, kSpiderWindow, kStartButton, "Start");
    start_->setDefault(true);
    connect(start_, &QPushButton::clicked, this, &SpiderWindow::start_pressed);
    auto* help = add_push_button(this, kSpiderWindow, kSpiderHelpButton, "Help");
    connect(help, &QPushButton::clicked, this, [] { show_context_help(kSpiderWindow); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addWidget(help);
    buttons->addStretch(1);
    grid->addLayout(buttons, 6, 0, 1, 4);
    for (QLineEdit* e : {keywords_, start_url_, crawl_, extract_}) {
        connect(e, &QLineEdit::returnPressed, this, [this] {
            // Return in a text field starts a crawl but never cancels a running one, unlike the
            // Start button.
            if (!app::job_running()) start_pressed();
        });
    }
    return box;
}

QTreeView* SpiderWindow::build_list(Which which) {
    auto* v = new QTreeView;
    const bool links = which == Which::kLinks;
    v->setObjectName(QString::number(links ? kLinkList : kFileList));
    v->setModel(&model(which));
    v->setRootIsDecorated(false);
    // One row height for all rows, set widths: a view never measures its
    // rows, so thousands of them arrive without a pause.
    v->setUniformRowHeights(true);
    // Extended selection lets Copy, Delete, Verify and Download act on many rows at once.
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setAllColumnsShowFocus(true);
    v->setIconSize(QSize(32, 16));
    v->setTextElideMode(Qt::ElideMiddle);
    v->header()->setStretchLastSection(true);
    // The widths are those of a small dialog font: they grow with the
    // font's letters, but for the image column, whose images keep their size.
    const double scale = std::max(1.0, v->fontMetrics().averageCharWidth() / kWidthFontChar);
    auto set_widths = [v, scale](const auto& widths) {
        v->setColumnWidth(0, widths[0]);
        for (std::size_t c = 1; c < widths.size(); ++c) {
            v->setColumnWidth(static_cast<int>(c), static_cast<int>(widths[c] * scale));
        }
    };
    if (links) {
        set_widths(kLinkWidths);
    } else {
        set_widths(kFileWidths);
    }
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(v, &QWidget::customContextMenuRequested, this,
            [this, which](const QPoint& at) { list_menu(which, at); });
    connect(v, &QAbstractItemView::doubleClicked, this, [this, which](const QModelIndex& i) {
        // The row goes into clicked_ because open_row reads the node from there and clears it.
        clicked_ = model(which).node(i);
        open_row(which, false);
    });
    // A selection change can change what the toolbar's Verify All allows.
    connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SpiderWindow::update_commands);
    if (links) {
        link_view_ = v;
    } else {
        file_view_ = v;
    }
    // Both views share one pacer, made on the first call.
    if (pacer_ == nullptr) pacer_ = new PaintPacer(this);
    pacer_->add(v);  // with its scroll bars, which change with every row
    add_keys(v, which);
    return v;
}

void SpiderWindow::add_keys(QTreeView* view, Which which) {
    auto key = [this, view](int id, const QList<QKeySequence>& keys, auto run) {
        auto* a = new QAction(view);
        a->setObjectName(QString("key_%1").arg(id));
        a->setShortcuts(keys);
        // Widget context: a key acts only while this view has focus, so the same key in the other
        // list reaches that list's own action.
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, run);
        view->addAction(a);
    };
    key(kSelectAllCommand, {QKeySequence::SelectAll}, [this, which] { select_all(which); });
    key(kCopyCommand, {QKeySequence::Copy}, [this, which] { copy(which); });
    key(kPasteCommand, {QKeySequence::Paste}, [this, which] { paste(which); });
    key(kDeleteCommand, {QKeySequence::Delete}, [this, which] { remove(which); });
    // Return and Enter both open the current row's URL.
    key(kOpenCommand, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
        [this, which, view] {
            clicked_ = model(which).node(view->currentIndex());
            open_row(which, false);
        });
}

void SpiderWindow::build_menu_bar() {
    menuBar()->setObjectName(QString::number(kSpiderMenuBar));
    QMenu* edit = menuBar()->addMenu(control("&Edit"));
    struct Entry {
        const char* text;
        int id;
        app::MenuItem item;
    };
    // Each entry ties a menu text to a command id, used as the action's name, and to the item
    // app::spider_greyed judges.
    static constexpr Entry kEntries[] = {
        {"&Open", kOpenCommand, app::MenuItem::kOpen},
        {"Open Source", kOpenSourceCommand, app::MenuItem::kOpenSource},
        {"&Copy", kCopyCommand, app::MenuItem::kCopy},
        {"&Paste", kPasteCommand, app::MenuItem::kPaste},
        {"Delete", kDeleteCommand, app::MenuItem::kDelete},
        {"&Spider", kSpiderLinksCommand, app::MenuItem::kSpider},
        {"&Verify", kVerifyFilesCommand, app::MenuItem::kVerify},
        {"Verify All File Links", kVerifyAllFilesCommand, app::MenuItem::kVerifyAll},
        {"&Download", kDownloadFilesCommand, app::MenuItem::kDownload},
        {"Select &All", kSelectAllCommand, app::MenuItem::kSelectAll},
    };
    for (const Entry& e : kEntries) {
        QAction* a = edit->addAction(control(e.text));
        // The id as the object name lets the aboutToShow handler find each action again.
        a->setObjectName(QString::number(e.id));
        const int id = e.id;
        connect(a, &QAction::triggered, this, [this, id] {
            // The list is read when the command runs, not when the menu was built.
            const Which on = focus_;
            switch (id) {
                case kOpenCommand:
                case kOpenSourceCommand:
                    clicked_ = model(on).node(view(on)->currentIndex());
                    open_row(on, id == kOpenSourceCommand);
                    break;
                case kCopyCommand:
                    copy(on);
                    break;
                case kPasteCommand:
                    paste(on);
                    break;
                case kDeleteCommand:
                    remove(on);
                    break;
                case kSpiderLinksCommand:
                    spider_links();
                    break;
                case kVerifyFilesCommand:
                    verify_files(false);
                    break;
                case kVerifyAllFilesCommand:
                    verify_files(true);
                    break;
                case kDownloadFilesCommand:
                    download_files();
                    break;
                default:
                    // Only Select All reaches this branch.
                    select_all(on);
                    break;
            }
        });
    }
    // Greyed as the menu of the focused list would be, when it opens.
    connect(edit, &QMenu::aboutToShow, this, [this, edit] {
        const Which on = focus_;
        const app::SpiderMenuContext c = menu_context(on, view(on)->currentIndex().isValid());
        for (const Entry& e : kEntries) {
            // Found by the id set as the object name above; a missing action is skipped.
            QAction* a = edit->findChild<QAction*>(QString::number(e.id));
            if (a == nullptr) continue;
            bool greyed = app::spider_greyed(e.item, c);
            // Spider needs the link list in focus, and Verify and Download need the file list.
            if (e.id == kSpiderLinksCommand) greyed = greyed || on != Which::kLinks;
            if (e.id == kVerifyFilesCommand || e.id == kDownloadFilesCommand) {
                greyed = greyed || on != Which::kFiles;
            }
            if (e.id == kVerifyAllFilesCommand) {
                // Verify All is judged on the file list without a current row, whichever list has
                // focus, as the toolbar button is.
                greyed = app::spider_greyed(e.item, menu_context(Which::kFiles, false));
            }
            a->setEnabled(!greyed);
        }
    });
    QMenu* help = menuBar()->addMenu(control("&Help"));
    connect(help->addAction(icon("help"), control("&Help")), &QAction::triggered, this,
            [] { show_context_help(kSpiderWindow); });

    auto* bar = addToolBar(control("Toolbar"));
    bar->setObjectName(QString::number(kSpiderToolBar));
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    verify_all_ = bar->addAction(icon("verify"), control("Verify All File Links"));
    verify_all_->setObjectName(QString("toolbar_%1").arg(kVerifyAllFilesCommand));
    connect(verify_all_, &QAction::triggered, this, [this] { verify_files(true); });
}

void SpiderWindow::open(const project::ProjectNode* selected) {
    fill_fields(selected);
    // Both models drop their pending appends and show the lists as they are now.
    links_.reload();
    files_.reload();
    app::count_listed_links();
    // The default geometry is set only on the first open; later opens keep where the user left the
    // window.
    if (!placed_) {
        placed_ = true;
        // Over the engine list and the results list of the main page until
        // the user puts it elsewhere.
        if (QWidget* owner = parentWidget()) {
            const QRect main = owner->geometry();
            // Example: a main window at 0,0 sized 1200 by 800 gives left 300, top 100, width 880
            // and height 600.
            setGeometry(main.left() + main.width() / 4, main.top() + main.height() / 8,
                        main.width() * 3 / 4 - 20, main.height() * 3 / 4);
        }
        // Runs after the default geometry is set, so anything it restores takes precedence.
        restore_placement(*this, app::spider_placement(), {splitter_});
    }
    show_start_button(app::job_running());
    update_commands();
    show();
    raise();
    activateWindow();
}

void SpiderWindow::fill_fields(const project::ProjectNode* selected) {
    const app::SpiderFields f = app::project_spider_fields();
    keywords_->setText(QString::fromStdString(f.keywords.value_or("")));
    // A selected node with a URL overrides the project's stored starting URL.
    const std::string url = selected != nullptr && !selected->url.empty() ? selected->url : f.url;
    start_url_->setText(QString::fromStdString(url));
    new_only_->setChecked(f.new_only != 0);
    crawl_->setText(QString::fromStdString(f.crawl.value_or("")));
    depth_->setValue(std::clamp(f.depth, 0, kMaxDepth));
    extract_->setText(QString::fromStdString(f.extract.value_or("")));
    // Clamped into the five ids, so a stored limit out of range still checks a button.
    QAbstractButton* chosen_limit = limit_->button(std::clamp(f.limit, 0, kLimitChoices - 1));
    chosen_limit->setChecked(true);
}

app::SpiderFields SpiderWindow::read_fields() const {
    app::SpiderFields f;
    f.url = start_url_->text().toStdString();
    f.keywords = field_text(keywords_);
    f.crawl = field_text(crawl_);
    f.extract = field_text(extract_);
    f.depth = depth_->value();
    // checkedId is -1 when no button is checked; that is stored as 0.
    f.limit = std::max(0, limit_->checkedId());
    f.new_only = new_only_->isChecked() ? 1 : 0;
    return f;
}

void SpiderWindow::record_placement_now() {
    // Nothing is recorded before the first open has placed the window.
    if (placed_) record_placement(*this, app::spider_placement(), {splitter_});
}

void SpiderWindow::closeEvent(QCloseEvent* event) {
    record_placement_now();
    event->accept();
}

void SpiderWindow::show_start_button(bool running) {
    if (running) {
        pacer_->begin();
    } else {
        pacer_->end();
    }
    // The button's text follows the job state: the same button either cancels or starts.
    start_->setText(control(running ? "Cancel" : "Start"));
    update_commands();
}

void SpiderWindow::show_status(const QString& text) {
    status_->setText(text);
}

void SpiderWindow::show_counters(const QString& text) {
    counters_->setText(text);
}

void SpiderWindow::job_started(app::JobKind kind) {
    show_start_button(true);
    // Only spider jobs bring the window to the front, and only when it is already shown.
    if ((kind == app::JobKind::kSpider || kind == app::JobKind::kSpiderMarked) && isVisible()) {
        raise();
        activateWindow();
    }
}

void SpiderWindow::start_pressed() {
    // A running job stops with the stop flag raised; a new crawl first
    // asks for the file types, and Cancel there starts nothing.
    if (app::job_running()) {
        app::cancel_pressed();
        return;
    }
    ask_filter(this, [this] { start_crawl(); });
}

void SpiderWindow::start_crawl() {
    // Checked again because a job may have started while the filter dialog was open.
    if (app::job_running()) return;
    // The lists are cleared and the fields stored before the address check, so a rejected URL
    // still leaves empty lists and keeps what was typed.
    app::clear_spider_lists();
    const app::SpiderFields fields = read_fields();
    app::apply_spider_fields(fields);
    // Nothing could start from it: say why rather than end at once unseen.
    if (app::spider_start_address(fields.url).empty()) {
        app::front_end().message_box(
            text_of("Spider").toStdString(),
            text_of("The Starting URL must be an http:// or https:// address.").toStdString());
        return;
    }
    app::start_job(app::job_request(app::JobKind::kSpider));
}

std::vector<project::ProjectNode*> SpiderWindow::chosen(Which which) const {
    QTreeView* v = view(which);
    QModelIndexList rows = v->selectionModel()->selectedRows();
    // Selected rows come in selection order; sorting gives the nodes in list order.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<project::ProjectNode*> nodes;
    const SpiderListModel& m = which == Which::kLinks ? links_ : files_;
    for (const QModelIndex& i : rows) {
        // Rows without a node, which the views do not know, are skipped.
        if (project::ProjectNode* n = m.node(i)) nodes.push_back(n);
    }
    return nodes;
}

void SpiderWindow::open_row(Which /*which*/, bool source) {
    if (clicked_ == nullptr) return;
    // The address is copied before clicked_ is cleared, so a later open needs a new click or
    // current row.
    const std::string address = source ? clicked_->source : clicked_->url;
    clicked_ = nullptr;
    app::open_url_or_report(address);
}

void SpiderWindow::copy(Which which) {
    std::vector<const project::ProjectNode*> nodes;
    for (project::ProjectNode* n : chosen(which)) nodes.push_back(n);
    if (!nodes.empty()) app::copy_nodes(nodes);
}

void SpiderWindow::paste(Which which) {
    if (app::job_running()) return;
    app::paste_into_spider_list(model(which).list());
}

void SpiderWindow::remove(Which which) {
    std::vector<const project::ProjectNode*> nodes;
    for (project::ProjectNode* n : chosen(which)) nodes.push_back(n);
    app::remove_spider_entries(model(which).list(), nodes);
}

void SpiderWindow::spider_links() {
    if (app::job_running()) return;
    const std::vector<project::ProjectNode*> picked = chosen(Which::kLinks);
    if (picked.empty()) return;
    // The job gets every node the views know of, together with the chosen links.
    app::start_job(app::job_request(app::JobKind::kSpiderMarked, links_.nodes(), picked));
}

void SpiderWindow::verify_files(bool all) {
    if (app::job_running()) return;
    std::vector<project::ProjectNode*> rows = files_.nodes();
    // Verify All passes every known file as both the list and the choice; nothing is started when
    // the list is empty.
    std::vector<project::ProjectNode*> picked = all ? rows : chosen(Which::kFiles);
    if (picked.empty()) return;
    app::start_job(
        app::job_request(app::JobKind::kVerifyFiles, std::move(rows), std::move(picked)));
}

void SpiderWindow::download_files() {
    if (app::job_running()) return;
    std::vector<project::ProjectNode*> picked = chosen(Which::kFiles);
    if (picked.empty()) return;
    // The folder chooser comes from the job's start.
    app::start_job(
        app::job_request(app::JobKind::kDownloadFiles, files_.nodes(), std::move(picked)));
}

void SpiderWindow::select_all(Which which) {
    // Pending appends are announced first, so Select All also covers the rows appended this turn.
    model(which).flush();
    view(which)->selectAll();
}

app::SpiderMenuContext SpiderWindow::menu_context(Which which, bool on_row) const {
    app::SpiderMenuContext c;
    const QTreeView* v = view(which);
    c.on_row = on_row;
    c.rows_chosen = v->selectionModel()->hasSelection();
    // Counts only the rows the view has been told of, not pending appends.
    c.rows_held = v->model()->rowCount({}) > 0;
    c.job_running = app::job_running();
    c.copy_empty = app::copy_buffer().empty();
    return c;
}

void SpiderWindow::list_menu(Which which, const QPoint& at) {
    QTreeView* v = view(which);
    // A click on empty space leaves clicked_ null, and open_row then does nothing.
    clicked_ = model(which).node(v->indexAt(at));
    const app::SpiderMenuContext c = menu_context(which, clicked_ != nullptr);
    // Only one list menu is open at a time; each deletes itself once hidden.
    if (menu_ != nullptr) menu_->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::number(which == Which::kLinks ? kLinkMenu : kFileMenu));
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu_ = menu;
    // Each item is greyed once, when the menu is built, from the context at the right-click.
    auto add = [this, menu, &c](int id, const char* text, app::MenuItem item, auto run) {
        QAction* a = menu->addAction(control(text));
        a->setObjectName(QString::number(id));
        a->setEnabled(!app::spider_greyed(item, c));
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    using app::MenuItem;
    add(kOpenCommand, "&Open", MenuItem::kOpen, [this, which] { open_row(which, false); });
    add(kOpenSourceCommand, "Open Source", MenuItem::kOpenSource,
        [this, which] { open_row(which, true); });
    menu->addSeparator();
    add(kCopyCommand, "&Copy", MenuItem::kCopy, [this, which] { copy(which); });
    add(kPasteCommand, "&Paste", MenuItem::kPaste, [this, which] { paste(which); });
    add(kDeleteCommand, "Delete", MenuItem::kDelete, [this, which] { remove(which); });
    menu->addSeparator();
    if (which == Which::kLinks) {
        add(kSpiderLinksCommand, "&Spider", MenuItem::kSpider, [this] { spider_links(); });
    } else {
        add(kVerifyFilesCommand, "&Verify", MenuItem::kVerify, [this] { verify_files(false); });
        add(kVerifyAllFilesCommand, "Verify All File Links", MenuItem::kVerifyAll,
            [this] { verify_files(true); });
        add(kDownloadFilesCommand, "&Download", MenuItem::kDownload, [this] { download_files(); });
    }
    menu->addSeparator();
    add(kSelectAllCommand, "Select &All", MenuItem::kSelectAll,
        [this, which] { select_all(which); });
    menu->addSeparator();
    QAction* help = menu->addAction(control("&Help"));
    help->setObjectName(QString::number(kSpiderHelpButton));
    connect(help, &QAction::triggered, this,
            [which] { show_context_help(which == Which::kLinks ? kLinkList : kFileList); });
    // Popped up without blocking; the handlers run after this method has returned.
    menu->popup(v->viewport()->mapToGlobal(at));
}

void SpiderWindow::focus_moved(QWidget* now) {
    // Focus on any other widget leaves focus_ as it was.
    if (now == link_view_) focus_ = Which::kLinks;
    if (now == file_view_) focus_ = Which::kFiles;
}

void SpiderWindow::update_commands() {
    // verify_all_ is null until build_menu_bar runs, while the views connect here earlier, from
    // build_list.
    if (verify_all_ != nullptr) {
        verify_all_->setEnabled(
            !app::spider_greyed(app::MenuItem::kVerifyAll, menu_context(Which::kFiles, false)));
    }
}

}  // namespace gui
