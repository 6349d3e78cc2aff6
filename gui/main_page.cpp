#include "gui/main_page.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QResizeEvent>
#include <algorithm>
#include <optional>

#include "app/interface_texts.h"
#include "app/job_control.h"
#include "app/search_control.h"

namespace gui {

namespace {

constexpr int kMainPageTemplate = 191;
constexpr int kMargin = 10;
constexpr int kLabelWidth = 60;
constexpr int kButtonWidth = 90;

QString control_text(const char* text) {
    return QString::fromStdString(app::translated_control(kMainPageTemplate, text));
}

}  // namespace

MainPage::MainPage(QWidget* parent)
    : QWidget(parent),
      tree_view_(new QTreeView(this)),
      engine_view_(new QListView(this)),
      results_view_(new QTreeView(this)) {
    tree_view_->setObjectName(QString::number(kProjectTree));
    tree_view_->setModel(&tree_);
    tree_view_->setHeaderHidden(true);
    tree_view_->setUniformRowHeights(true);
    connect(tree_view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { tree_chosen(index); });
    // A node chosen or its folder gone: the selection must not outlive it.
    connect(&tree_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (selected_ != nullptr &&
                    project::within_rows(*selected_, ProjectTreeModel::node(parent), first, last)) {
                    selected_ = nullptr;
                    show_details();
                }
            });
    connect(&tree_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        selected_ = nullptr;
        show_details();
    });
    connect(&tree_, &QAbstractItemModel::modelReset, this,
            [this] { choose_folder(project::search_root()); });

    engine_view_->setObjectName(QString::number(kEngineList));
    engine_view_->setModel(&engines_);

    fields_[0] = add_field(kTitleField, "Title:");
    fields_[1] = add_field(kNameField, "Name:");
    fields_[2] = add_field(kUrlField, "URL:");
    fields_[3] = add_field(kSourceField, "Source:");
    fields_[4] = add_field(kSizeField, "Size:");
    connect(fields_[0].edit, &QLineEdit::textEdited, this, &MainPage::title_edited);
    connect(fields_[0].edit, &QLineEdit::returnPressed, this, [this] {
        if (buttons_[0]->isEnabled() && !running_) search_clicked();
    });
    // The detail fields show the chosen node; writing them back to it (with
    // its guards) comes with the detail-field editing.
    for (std::size_t i = 1; i < fields_.size(); ++i) fields_[i].edit->setReadOnly(true);

    buttons_[0] = add_button(kSearchButton, "Search");
    buttons_[1] = add_button(kSpiderButton, "Spider");
    buttons_[2] = add_button(kPlayButton, "Play It");
    buttons_[3] = add_button(kBuyButton, "Buy It");
    connect(buttons_[0], &QPushButton::clicked, this, &MainPage::search_clicked);
    // Spider opens the spider window; Play It and Buy It open the browser.
    // Both come with their own windows and launcher: until then they are
    // visibly unavailable.
    for (std::size_t i = 1; i < buttons_.size(); ++i) buttons_[i]->setEnabled(false);

    results_view_->setObjectName(QString::number(kResultsList));
    results_view_->setModel(&results_);
    results_view_->setRootIsDecorated(false);
    results_view_->setUniformRowHeights(true);
    results_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    results_view_->setAllColumnsShowFocus(true);
    // The URL says most of a found file: it gets the room, and long addresses
    // lose their middle rather than the file name at their end.
    results_view_->setTextElideMode(Qt::ElideMiddle);
    static constexpr std::array<int, ResultsModel::kColumns> widths = {34, 180, 50, 360, 250};
    for (int c = 0; c < ResultsModel::kColumns; ++c) {
        results_view_->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    }
    results_view_->header()->setStretchLastSection(true);
    connect(results_view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { row_chosen(index); });
    show_details();
}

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

void MainPage::fill() {
    engines_.refresh();
    fields_[0].edit->setText(QString::fromStdString(app::search_title()));
    choose_folder(project::search_root());
    show_search_button(app::job_running());
}

void MainPage::show_search_button(bool running) {
    running_ = running;
    QPushButton* b = buttons_[0];
    b->setText(control_text(running ? "Cancel" : "Search"));
    b->setEnabled(running || !app::search_title().empty() || !app::search_artist().empty());
}

void MainPage::choose_folder(project::ProjectNode* node) {
    tree_.flush();  // the node may be among rows appended this turn
    const QModelIndex index = tree_.index_of(node);
    if (!index.isValid()) {
        results_.show_children_of(nullptr);
        return;
    }
    tree_view_->setCurrentIndex(index);
    tree_view_->expand(index);
    tree_chosen(index);
}

void MainPage::tree_chosen(const QModelIndex& index) {
    project::ProjectNode* n = ProjectTreeModel::node(index);
    if (n == nullptr) return;
    selected_ = n;
    if (results_.folder() != n) results_.show_children_of(n);
    show_details();
}

void MainPage::row_chosen(const QModelIndex& index) {
    if (project::ProjectNode* n = results_.node(index)) {
        selected_ = n;
        show_details();
    }
}

void MainPage::show_details() {
    const project::ProjectNode* n = selected_;
    const std::array<QString, 4> texts = {
        n != nullptr ? QString::fromStdString(n->name) : QString(),
        n != nullptr ? QString::fromStdString(n->url) : QString(),
        n != nullptr ? QString::fromStdString(n->source) : QString(),
        // 0 is a size not known yet (and every folder's): shown as nothing.
        n != nullptr && n->size != 0 ? QString::number(n->size) : QString()};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        fields_[i + 1].edit->setText(texts[i]);
        fields_[i + 1].edit->setEnabled(n != nullptr);
    }
}

void MainPage::title_edited(const QString& text) {
    // While a job runs the fields do not write back.
    if (running_) return;
    const std::string artist = app::search_artist();
    app::set_search_text(text.toStdString(),
                         artist.empty() ? std::nullopt : std::optional<std::string>(artist),
                         std::nullopt);
    show_search_button(false);
}

void MainPage::search_clicked() {
    if (app::search_pressed()) choose_folder(project::search_root());
}

void MainPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    lay_out();
}

void MainPage::lay_out() {
    const int w = width();
    const int h = height();
    const int quarter = w / 4;
    const int field = fields_[0].edit->sizeHint().height();
    const int pitch = field + 4;

    tree_view_->setGeometry(kMargin, kMargin, std::max(0, quarter - kMargin - 5),
                            std::max(0, h - 2 * kMargin));
    engine_view_->setGeometry(quarter + kMargin, kMargin, std::max(0, quarter - 15),
                              5 * field + 13);

    const int buttons_x = w - kMargin - kButtonWidth;
    const int fields_x = w / 2 + kLabelWidth;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const int y = kMargin + static_cast<int>(i) * pitch;
        fields_[i].label->setGeometry(w / 2, y, kLabelWidth - 4, field);
        fields_[i].edit->setGeometry(fields_x, y, std::max(0, buttons_x - kMargin - fields_x),
                                     field);
    }
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setGeometry(buttons_x, kMargin + static_cast<int>(i) * pitch, kButtonWidth,
                                 field);
    }

    const int list_y = std::max(kMargin + 5 * pitch, kMargin + 5 * field + 13) + kMargin;
    const int list_x = quarter + kMargin;
    results_view_->setGeometry(list_x, list_y, std::max(0, w - 25 - list_x),
                               std::max(0, h - list_y - kMargin));
}

}  // namespace gui
