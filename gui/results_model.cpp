/*
 * Lists the children of one folder as a flat table. It follows the same tree observer calls as
 * ProjectTreeModel, but acts only on changes to that folder's child list or ones that take the
 * folder away. Appends are batched and announced by a zero-delay timer. open_ records which begin
 * call is pending, so the matching done call ends it, one change at a time.
 */
#include "gui/results_model.h"

#include <algorithm>

#include "app/interface_texts.h"
#include "gui/node_icons.h"

namespace gui {

ResultsModel::ResultsModel(QObject* parent) : QAbstractTableModel(parent) {
    flush_timer_.setSingleShot(true);
    connect(&flush_timer_, &QTimer::timeout, this, &ResultsModel::flush);
    project::add_observer(this);
}

ResultsModel::~ResultsModel() {
    project::remove_observer(this);
}

// Switching folders is a reset, which also drops any batch gathered for the old folder.
void ResultsModel::show_children_of(project::ProjectNode* folder) {
    beginResetModel();
    folder_ = folder;
    batch_ = {};
    endResetModel();
}

int ResultsModel::held() const {
    return folder_ != nullptr ? static_cast<int>(folder_->children.size()) : 0;
}

project::ProjectNode* ResultsModel::node(const QModelIndex& index) const {
    // Checking against rowCount makes rows of an unflushed batch give null, so data shows nothing
    // for them.
    if (!index.isValid() || folder_ == nullptr || index.row() >= rowCount({})) return nullptr;
    return folder_->children[static_cast<std::size_t>(index.row())].get();
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return batch_.visible(folder_, held());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    const project::ProjectNode* n = node(index);
    if (n == nullptr) return {};
    if (role == Qt::DecorationRole && index.column() == kState) return state_pixmap(*n);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case kTitle:
            return QString::fromStdString(n->name);
        case kSize:
            return QString::fromStdString(n->date);  // the date text, as the column shows it
        case kUrl:
            return QString::fromStdString(n->url);
        case kSource:
            return QString::fromStdString(n->source);
        default:
            return {};
    }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The header texts go through app::translated each time they are asked for.
    static const char* const headers[kColumns] = {"#", "Title:", "Size:", "URL:", "Source:"};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumns)
        return {};
    return QString::fromStdString(app::translated(headers[section]));
}

void ResultsModel::flush() {
    if (!batch_.active()) return;
    const int first = batch_.shown;
    const int last = batch_.shown + batch_.pending - 1;
    beginInsertRows({}, first, last);
    batch_ = {};
    endInsertRows();
}

void ResultsModel::about_to_insert(project::ProjectNode* parent, int first, int last) {
    // Only inserts into the listed folder matter. A batch here always belongs to folder_, since
    // switching folders clears it, so any append to folder_ extends the batch.
    if (folder_ == nullptr || parent != folder_) return;
    if (first == held()) {
        if (!batch_.active()) batch_ = {folder_, first, 0};
        batch_.pending += last - first + 1;
        flush_timer_.start(0);
        return;
    }
    flush();
    beginInsertRows({}, first, last);
    open_ = Open::kInsert;
}

void ResultsModel::insert_done(project::ProjectNode* /*parent*/, int /*first*/, int /*last*/) {
    if (open_ != Open::kInsert) return;
    open_ = Open::kNone;
    endInsertRows();
}

void ResultsModel::about_to_remove(project::ProjectNode* parent, int first, int last) {
    if (folder_ == nullptr) return;
    // When within_rows places folder_ among the rows leaving parent, the list resets to empty, and
    // remove_done ends that reset.
    if (parent != folder_ && project::within_rows(*folder_, parent, first, last)) {
        // The listed folder itself goes: the list empties.
        beginResetModel();
        folder_ = nullptr;
        batch_ = {};
        open_ = Open::kReset;
        return;
    }
    if (parent != folder_) return;
    flush();
    beginRemoveRows({}, first, last);
    open_ = Open::kRemove;
}

void ResultsModel::remove_done(project::ProjectNode* /*parent*/, int /*first*/, int /*last*/) {
    if (open_ == Open::kRemove) endRemoveRows();
    if (open_ == Open::kReset) endResetModel();
    open_ = Open::kNone;
}

void ResultsModel::about_to_move(project::ProjectNode* parent, int first, int last,
                                 project::ProjectNode* to_parent, int to_row) {
    if (folder_ == nullptr || (parent != folder_ && to_parent != folder_)) return;
    flush();
    // Rows coming from or going elsewhere are an insert or a removal here;
    // a move inside the folder that Qt would not take as one, a reset.
    if (parent == folder_ && to_parent == folder_) {
        if (beginMoveRows({}, first, last, {}, to_row)) {
            open_ = Open::kMove;
            return;
        }
    } else if (parent == folder_) {
        beginRemoveRows({}, first, last);
        open_ = Open::kRemove;
        return;
    } else {
        beginInsertRows({}, to_row, to_row + last - first);
        open_ = Open::kInsert;
        return;
    }
    beginResetModel();
    open_ = Open::kReset;
}

void ResultsModel::move_done(project::ProjectNode* /*parent*/, int /*first*/, int /*last*/,
                             project::ProjectNode* /*to_parent*/, int /*to_row*/) {
    // Ends whichever begin call about_to_move left open, then clears the state.
    if (open_ == Open::kMove) endMoveRows();
    if (open_ == Open::kInsert) endInsertRows();
    if (open_ == Open::kRemove) endRemoveRows();
    if (open_ == Open::kReset) endResetModel();
    open_ = Open::kNone;
}

void ResultsModel::change_done(project::ProjectNode* parent, int first, int last) {
    if (folder_ == nullptr || parent != folder_) return;
    // Rows past shown are not yet known to the views. With shown 4, a change to rows 2 to 6 emits
    // rows 2 to 3 across all columns.
    if (batch_.active()) last = std::min(last, batch_.shown - 1);
    if (first > last) return;
    emit dataChanged(index(first, 0), index(last, kColumns - 1));
}

void ResultsModel::about_to_reset() {
    beginResetModel();
    folder_ = nullptr;
    // The whole tree is reset, so the list drops its folder and shows nothing until
    // show_children_of names one again.
    batch_ = {};
}

void ResultsModel::reset_done() {
    endResetModel();
}

}  // namespace gui
