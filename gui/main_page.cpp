/*
 * Lays out the main page by hand: the project tree fills the left quarter, the engine list sits
 * beside it, the detail fields and four buttons take the right half, and the results list runs
 * below them. The tree's current node picks the folder whose children results_ shows through the
 * sorting proxy sorted_. The current row of either view becomes selected_, and its name, URL,
 * source and size fill the detail fields. User edits to those fields are written back through app
 * calls unless filling_ or running_ is set. Focus moves and selection changes emit
 * commands_changed so the window can recompute command states.
 */
#include "gui/main_page.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QResizeEvent>
#include <algorithm>
#include <optional>

#include "app/command_states.h"
#include "app/interface_texts.h"
#include "app/job_control.h"
#include "app/search_control.h"
#include "app/tree_edit.h"
#include "app/window_records.h"
#include "gui/filter_dialog.h"

namespace gui {

namespace {

constexpr int kMainPageTemplate = 191;
constexpr int kMargin = 10;
constexpr int kLabelWidth = 60;
constexpr int kButtonWidth = 90;

enum FieldSlot : std::size_t { kTitle, kArtist, kName, kUrl, kSource, kSize };

QString control_text(const char* text) {
    return QString::fromStdString(app::translated_control(kMainPageTemplate, text));
}

std::optional<std::string> unless_empty(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace

MainPage::MainPage(QWidget* parent)
    : QWidget(parent),
      sorted_(results_),
      tree_view_(new QTreeView(this)),
      engine_view_(new QListView(this)),
      results_view_(new ResultsView(this)),
      genre_box_(new QComboBox(this)) {
    // The tree is set up first, so its selection and model connections exist before anything can
    // choose a folder.
    set_up_tree();

    engine_view_->setObjectName(QString::number(kEngineList));
    engine_view_->setModel(&engines_);
    engine_view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(engine_view_, &QWidget::customContextMenuRequested, this, &MainPage::engine_menu);

    // Kept for the genre of a search to come; the page shows neither.
    genre_box_->setObjectName(QString::number(kGenreBox));
    genre_box_->setEnabled(false);
    genre_box_->hide();

    set_up_fields();
    // The button indices are fixed: 0 Search, 1 Spider, 2 Play It, 3 Buy It. show_search_button,
    // show_buttons and the Title field's Enter handler all rely on them.
    buttons_[0] = add_button(kSearchButton, "Search");
    buttons_[1] = add_button(kSpiderButton, "Spider");
    buttons_[2] = add_button(kPlayButton, "Play It");
    buttons_[3] = add_button(kBuyButton, "Buy It");
    connect(buttons_[0], &QPushButton::clicked, this, &MainPage::search_clicked);
    connect(buttons_[1], &QPushButton::clicked, this, &MainPage::spider_wanted);
    connect(buttons_[2], &QPushButton::clicked, this, &MainPage::play_it);
    connect(buttons_[3], &QPushButton::clicked, this, &MainPage::buy_it);

    set_up_results();
    // Fires for focus changes anywhere in the application; focus_moved ignores widgets outside
    // this page.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* /*old*/, QWidget* now) { focus_moved(now); });
    // Brings the detail fields and the Play It and Buy It buttons into line with selected_ before
    // the page is first shown.
    show_details();
}

void MainPage::set_up_tree() {
    tree_view_->setObjectName(QString::number(kProjectTree));
    tree_view_->setModel(&tree_);
    tree_view_->setHeaderHidden(true);
    tree_view_->setUniformRowHeights(true);
    // Renaming starts only from the edit key, because a double-click is used to play file links.
    tree_view_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    tree_view_->setDragEnabled(true);
    tree_view_->setAcceptDrops(true);
    tree_view_->setDropIndicatorShown(true);
    tree_view_->setDragDropMode(QAbstractItemView::DragDrop);
    tree_view_->setDefaultDropAction(Qt::MoveAction);
    // Onto items, never between them: the drop rule knows only targets.
    tree_view_->setDragDropOverwriteMode(true);
    tree_view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_view_, &QWidget::customContextMenuRequested, this, &MainPage::tree_menu);
    connect(tree_view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { tree_chosen(index); });
    // A double-click plays only on file-link nodes; other nodes do nothing here.
    connect(tree_view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (const project::ProjectNode* n = ProjectTreeModel::node(index);
            n != nullptr && n->type == project::kFileLink) {
            play_it();
        }
    });
    // These shortcuts pass Focus::kTree, so copy, paste and remove act on the tree even without a
    // focus-change event.
    add_key(tree_view_, 321, QKeySequence::Copy, &MainPage::copy, Focus::kTree);
    add_key(tree_view_, 322, QKeySequence::Paste, &MainPage::paste, Focus::kTree);
    add_key(tree_view_, 315, QKeySequence::Delete, &MainPage::remove, Focus::kTree);
    // A node chosen or its folder gone: the selection must not outlive it.
    connect(&tree_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (selected_ != nullptr &&
                    project::within_rows(*selected_, ProjectTreeModel::node(parent), first, last)) {
                    selected_ = nullptr;
                    show_details();
                }
            });
    // A reset drops every node, so the selection is cleared unconditionally first; once the reset
    // is done, the search root is chosen again.
    connect(&tree_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        selected_ = nullptr;
        show_details();
    });
    connect(&tree_, &QAbstractItemModel::modelReset, this,
            [this] { choose_folder(project::search_root()); });
}

void MainPage::set_up_results() {
    results_view_->setObjectName(QString::number(kResultsList));
    // The view shows the proxy, so its indices must go through sorted_.node, never straight to
    // results_.
    results_view_->setModel(&sorted_);
    results_view_->setRootIsDecorated(false);
    results_view_->setUniformRowHeights(true);
    results_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    results_view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    results_view_->setAllColumnsShowFocus(true);
    results_view_->setIconSize(QSize(32, 16));
    // The URL says most of a found file: it gets the room, and long addresses
    // lose their middle rather than the file name at their end.
    results_view_->setTextElideMode(Qt::ElideMiddle);
    // The date text of the Size column fits whole.
    static constexpr std::array<int, ResultsModel::kColumns> widths = {40, 180, 80, 360, 250};
    for (int c = 0; c < ResultsModel::kColumns; ++c) {
        results_view_->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    }
    results_view_->header()->setStretchLastSection(true);
    // In tree order until the user picks a column.
    results_view_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    results_view_->setSortingEnabled(true);
    results_view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(results_view_, &QWidget::customContextMenuRequested, this, &MainPage::results_menu);
    connect(results_view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { row_chosen(index); });
    // Verify depends on whether any rows are chosen, so every selection change asks for command
    // states again.
    connect(results_view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainPage::commands_changed);
    // A double-clicked folder opens in the tree and the list; a URL link is opened; other node
    // types are ignored.
    connect(results_view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        project::ProjectNode* n = sorted_.node(i);
        if (n == nullptr) return;
        if (n->type == project::kFolder) choose_folder(n);
        if (n->type == project::kUrlLink) open(n, false);
    });
    // Results-list keys pass Focus::kResults, mirroring the tree's keys with their own ids.
    add_key(results_view_, 232, QKeySequence::SelectAll, &MainPage::select_all, Focus::kResults);
    add_key(results_view_, 222, QKeySequence::Copy, &MainPage::copy, Focus::kResults);
    add_key(results_view_, 223, QKeySequence::Paste, &MainPage::paste, Focus::kResults);
    add_key(results_view_, 224, QKeySequence::Delete, &MainPage::remove, Focus::kResults);
}

void MainPage::set_up_fields() {
    fields_[kTitle] = add_field(kTitleField, "Title:");
    fields_[kArtist] = add_field(kArtistField, "Artist:");
    fields_[kName] = add_field(kNameField, "Name:");
    fields_[kUrl] = add_field(kUrlField, "URL:");
    fields_[kSource] = add_field(kSourceField, "Source:");
    fields_[kSize] = add_field(kSizeField, "Size:");
    // The artist is a preference a search may use; the page does not show it.
    fields_[kArtist].label->hide();
    fields_[kArtist].edit->hide();
    // Size accepts only whole numbers from 0 to INT32_MAX.
    fields_[kSize].edit->setValidator(new QIntValidator(0, INT32_MAX, fields_[kSize].edit));
    // i is captured by value, so each field reports its own slot to detail_edited.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        connect(fields_[i].edit, &QLineEdit::textEdited, this,
                [this, i](const QString& text) { detail_edited(i, text); });
    }
    // Enter in Title starts a search only when Search is enabled and no job is running, so it can
    // never act as Cancel.
    connect(fields_[kTitle].edit, &QLineEdit::returnPressed, this, [this] {
        if (buttons_[0]->isEnabled() && !running_) search_clicked();
    });
}

// The id becomes the edit's object name, and the label becomes its buddy so the label's mnemonic
// moves focus to the edit.
MainPage::Field MainPage::add_field(int id, const char* text) {
    Field f{new QLabel(control_text(text), this), new QLineEdit(this)};
    f.edit->setObjectName(QString::number(id));
    f.label->setBuddy(f.edit);
    return f;
}

QPushButton* MainPage::add_button(int id, const char* text) {
    auto* b = new QPushButton(control_text(text), this);
    b->setObjectName(QString::number(id));
    return b;
}

// Creates a WidgetShortcut action owned by the view, so the key fires only while that view has
// focus; it then calls run with the fixed Focus value. Its object name is "key_" plus the id.
QAction* MainPage::add_key(QWidget* view, int id, const QKeySequence& key,
                           void (MainPage::*run)(Focus), Focus on) {
    auto* a = new QAction(view);
    a->setObjectName(QString("key_%1").arg(id));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetShortcut);
    connect(a, &QAction::triggered, this, [this, run, on] { (this->*run)(on); });
    view->addAction(a);
    return a;
}

// Reloads engines, search texts and genres, then chooses the search root, and only then sets the
// Search button for the current job state.
void MainPage::fill() {
    engines_.refresh();
    filling_ = true;
    fields_[kTitle].edit->setText(QString::fromStdString(app::search_title()));
    fields_[kArtist].edit->setText(QString::fromStdString(app::search_artist()));
    genre_box_->clear();
    for (const std::string& g : app::genre_names()) genre_box_->addItem(QString::fromStdString(g));
    filling_ = false;
    choose_folder(project::search_root());
    show_search_button(app::job_running());
}

void MainPage::show_search_button(bool running) {
    running_ = running;
    QPushButton* b = buttons_[0];
    b->setText(control_text(running ? "Cancel" : "Search"));
    // The button is enabled while it reads Cancel, or when the title or artist is non-empty.
    b->setEnabled(running || !app::search_title().empty() || !app::search_artist().empty());
    emit commands_changed();
}

project::ProjectNode* MainPage::tree_current() const {
    return ProjectTreeModel::node(tree_view_->currentIndex());
}

// Asks for one index per fully selected row, taken from the title column, and sorts them by view
// row so nodes come in displayed order rather than click order; rows without a node are dropped.
std::vector<project::ProjectNode*> MainPage::chosen_rows() const {
    QModelIndexList rows = results_view_->selectionModel()->selectedRows(ResultsModel::kTitle);
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<project::ProjectNode*> nodes;
    for (const QModelIndex& i : rows) {
        if (project::ProjectNode* n = sorted_.node(i)) nodes.push_back(n);
    }
    return nodes;
}

// True for any selection in the results list, even one that chosen_rows would reduce to no nodes.
bool MainPage::has_chosen_rows() const {
    return results_view_->selectionModel()->hasSelection();
}

void MainPage::choose_folder(project::ProjectNode* node) {
    tree_.flush();  // the node may be among rows appended this turn
    const QModelIndex index = tree_.index_of(node);
    // With no index for the node, results_ gets nullptr and the tree's current item stays as it
    // was.
    if (!index.isValid()) {
        results_.show_children_of(nullptr);
        return;
    }
    // setCurrentIndex emits currentChanged only when the index changes, so tree_chosen is called
    // explicitly as well for a folder that is already current.
    tree_view_->setCurrentIndex(index);
    tree_view_->expand(index);
    tree_chosen(index);
}

void MainPage::tree_chosen(const QModelIndex& index) {
    project::ProjectNode* n = ProjectTreeModel::node(index);
    if (n == nullptr) return;
    // Showing the same folder again is skipped, so the results list keeps its rows and selection.
    if (results_.folder() != n) results_.show_children_of(n);
    select_node(n);
}

void MainPage::row_chosen(const QModelIndex& index) {
    if (project::ProjectNode* n = sorted_.node(index)) select_node(n);
}

void MainPage::select_node(project::ProjectNode* node) {
    selected_ = node;
    // Records the URL and status at the moment of choosing; write_url later receives this baseline
    // along with the new text.
    chosen_url_ = node != nullptr ? app::UrlBaseline{node->url, node->status} : app::UrlBaseline{};
    show_details();
}

void MainPage::show_details() {
    const project::ProjectNode* n = selected_;
    filling_ = true;
    const std::array<QString, 4> texts = {
        n != nullptr ? QString::fromStdString(n->name) : QString(),
        n != nullptr ? QString::fromStdString(n->url) : QString(),
        n != nullptr ? QString::fromStdString(n->source) : QString(),
        // 0 is a size not known yet (and every folder's): shown as nothing.
        n != nullptr && n->size != 0 ? QString::number(n->size) : QString()};
    // The four texts go to slots kName through kSize in order: i=0 to 3 gives slots 2, 3, 4 and 5.
    // With no selection, every one of them is emptied and disabled.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        fields_[kName + i].edit->setText(texts[i]);
        fields_[kName + i].edit->setEnabled(n != nullptr);
    }
    filling_ = false;
    // show_buttons also emits commands_changed, so every change of selection refreshes the command
    // states.
    show_buttons();
}

void MainPage::show_buttons() {
    const bool file = app::file_link_selected(selected_);
    buttons_[2]->setEnabled(file);
    buttons_[3]->setEnabled(file);
    emit commands_changed();
}

void MainPage::detail_edited(std::size_t field, const QString& text) {
    // The program's own filling, and any edit while a job runs, write nothing.
    if (filling_ || running_) return;
    // Title and Artist are search settings rather than node details.
    if (field == kTitle || field == kArtist) {
        search_edited();
        return;
    }
    if (field == kUrl) {
        app::write_url(selected_, text.toStdString(), chosen_url_);
    } else {
        static constexpr std::array<app::DetailField, 4> kinds = {
            app::DetailField::kName, app::DetailField::kUrl, app::DetailField::kSource,
            app::DetailField::kSize};
        // Index is slot minus kName; for example, kSource (4) minus kName (2) gives 2, which is
        // DetailField::kSource. The URL slot never reaches this line.
        app::write_detail(selected_, kinds[field - kName], text.toStdString());
    }
    show_buttons();
}

void MainPage::search_edited() {
    // The page has no Album field: an edit here empties that preference.
    app::set_search_text(fields_[kTitle].edit->text().toStdString(),
                         unless_empty(fields_[kArtist].edit->text().toStdString()), std::nullopt);
    // This line is reached only when running_ is false, because detail_edited returns early while
    // a job runs.
    show_search_button(false);
}

void MainPage::search_clicked() {
    // A running search is cancelled at once; a new one first asks for the
    // file types, and Cancel there starts nothing.
    if (app::job_running()) {
        app::search_pressed();
        return;
    }
    // The callback runs only after the filter dialog; if search_pressed reports a started search,
    // the search root is shown.
    ask_filter(window(), [this] {
        if (app::search_pressed()) choose_folder(project::search_root());
    });
}

// Later checks override earlier ones, so a widget inside the results list counts as kResults. The
// engine list counts only when it holds the focus itself, and commands_changed fires only on a
// real change.
void MainPage::focus_moved(QWidget* now) {
    if (now == nullptr || !isAncestorOf(now)) return;
    Focus f = Focus::kOther;
    if (now == tree_view_ || tree_view_->isAncestorOf(now)) f = Focus::kTree;
    if (now == results_view_ || results_view_->isAncestorOf(now)) f = Focus::kResults;
    if (now == engine_view_) f = Focus::kEngines;
    if (f == focus_) return;
    focus_ = f;
    emit commands_changed();
}

void MainPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    lay_out();
}

// For example, with w=800, h=600 and field=22: quarter is 200, and the tree sits at (10,10) with
// size 185x580. buttons_x is 700 and fields_x is 460, so each edit is 230 wide. list_y is max(140,
// 133) + 10 = 150, so the results list sits at (210,150) with size 565x440.
void MainPage::lay_out() {
    const int w = width();
    const int h = height();
    const int quarter = w / 4;
    const int field = fields_[kTitle].edit->sizeHint().height();
    const int pitch = field + 4;

    tree_view_->setGeometry(kMargin, kMargin, std::max(0, quarter - kMargin - 5),
                            std::max(0, h - 2 * kMargin));
    engine_view_->setGeometry(quarter + kMargin, kMargin, std::max(0, quarter - 15),
                              5 * field + 13);

    const int buttons_x = w - kMargin - kButtonWidth;
    const int fields_x = w / 2 + kLabelWidth;
    int y = kMargin;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // The hidden Artist slot takes no row, leaving five rows one pitch apart.
        if (i == kArtist) continue;
        fields_[i].label->setGeometry(w / 2, y, kLabelWidth - 4, field);
        fields_[i].edit->setGeometry(fields_x, y, std::max(0, buttons_x - kMargin - fields_x),
                                     field);
        y += pitch;
    }
    // The four buttons stack at the right, one pitch apart, level with the first four field rows.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setGeometry(buttons_x, kMargin + static_cast<int>(i) * pitch, kButtonWidth,
                                 field);
    }

    // The results list starts below whichever ends lower, the five field rows or the engine list,
    // plus a margin.
    const int list_y = std::max(kMargin + 5 * pitch, kMargin + 5 * field + 13) + kMargin;
    const int list_x = quarter + kMargin;
    results_view_->setGeometry(list_x, list_y, std::max(0, w - 25 - list_x),
                               std::max(0, h - list_y - kMargin));
}

}  // namespace gui
