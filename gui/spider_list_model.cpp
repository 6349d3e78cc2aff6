/*
 * Shows one of the two spider lists as a flat Qt table, kept in step with the list through its
 * observer calls. Appends at the list's end are gathered in batch_ and announced as one insert by
 * flush, which a zero-length single-shot timer runs on the next loop turn. Any other change
 * flushes first, then pairs its about_to_ call with the matching done call through open_. The
 * views are thus never told of a row change while appended rows are still pending.
 */
#include "gui/spider_list_model.h"

#include <algorithm>

#include "gui/node_icons.h"
#include "gui/texts.h"

namespace gui {

SpiderListModel::SpiderListModel(Kind kind, QObject* parent)
    : QAbstractTableModel(parent),
      kind_(kind),
      list_(kind == Kind::kLinks ? project::link_list() : project::file_list()) {
    flush_timer_.setSingleShot(true);
    connect(&flush_timer_, &QTimer::timeout, this, &SpiderListModel::flush);
    // Registered for the model's whole life; the destructor unregisters it.
    project::add_observer(list_, this);
}

SpiderListModel::~SpiderListModel() {
    project::remove_observer(list_, this);
}

project::ProjectNode* SpiderListModel::node(const QModelIndex& index) const {
    // Rows at or past rowCount, such as appended ones not yet flushed, give no node.
    if (!index.isValid() || index.row() >= rowCount({})) return nullptr;
    return &list_[static_cast<std::size_t>(index.row())].node;
}

std::vector<project::ProjectNode*> SpiderListModel::nodes() const {
    std::vector<project::ProjectNode*> all;
    const int rows = rowCount({});
    all.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) all.push_back(&list_[static_cast<std::size_t>(r)].node);
    return all;
}

void SpiderListModel::reload() {
    beginResetModel();
    // Clearing the batch inside the reset drops the pending count, so the views learn the whole
    // list at once.
    batch_ = {};
    endResetModel();
}

int SpiderListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return batch_.visible(&list_, held());
}

int SpiderListModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // Four columns for the link list, five for the file list, following the two column enums.
    return kind_ == Kind::kLinks ? static_cast<int>(kLinkColumns) : static_cast<int>(kFileColumns);
}

QVariant SpiderListModel::data(const QModelIndex& index, int role) const {
    const project::ProjectNode* n = node(index);
    if (n == nullptr) return {};
    // Column 0 shows only the state image; every role other than decoration there and display
    // elsewhere is empty.
    if (role == Qt::DecorationRole && index.column() == 0) return state_pixmap(*n);
    if (role != Qt::DisplayRole) return {};
    if (kind_ == Kind::kLinks) {
        switch (index.column()) {
            case kLinkFiles: {
                const uint32_t found = list_[static_cast<std::size_t>(index.row())].files_found;
                // A count of zero shows as an empty cell rather than 0.
                return found != 0 ? QVariant(found) : QVariant();
            }
            case kLinkUrl:
                return QString::fromStdString(n->url);
            case kLinkDate:
                return QString::fromStdString(n->date);
            default:
                return {};
        }
    }
    switch (index.column()) {
        case kFileTitle:
            return QString::fromStdString(n->name);
        case kFileSize:
            // What a verify brought: its date text, or the size alone.
            if (!n->date.empty()) return QString::fromStdString(n->date);
            // A zero size likewise shows as an empty cell.
            return n->size != 0 ? QVariant(n->size) : QVariant();
        case kFileUrl:
            return QString::fromStdString(n->url);
        case kFileSource:
            return QString::fromStdString(n->source);
        default:
            return {};
    }
}

QVariant SpiderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* const links[kLinkColumns] = {" ", "#", "URL", "Date"};
    static const char* const files[kFileColumns] = {" ", "Title:", "Size:", "URL:", "Source:"};
    // The section must lie within this kind's columns, which keeps the index into either array in
    // range.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount({}))
        return {};
    return text_of(kind_ == Kind::kLinks ? links[section] : files[section]);
}

void SpiderListModel::flush() {
    // Nothing pending: no insert is announced, so a timer firing after a reset does nothing.
    if (!batch_.active()) return;
    const int first = batch_.shown;
    // Example: with 10 rows shown and 3 pending, rows 10 to 12 are inserted.
    const int last = batch_.shown + batch_.pending - 1;
    beginInsertRows({}, first, last);
    // The batch is cleared between begin and end, so rowCount already counts the new rows when
    // endInsertRows runs.
    batch_ = {};
    endInsertRows();
}

void SpiderListModel::about_to_insert(const project::SpiderList& /*list*/, int first, int last) {
    // An insert at the list's current end, before it grows, is an append. It only adds to the
    // pending count and restarts the zero timer, so many appends in one turn become one insert.
    if (first == held()) {
        // A new batch records first as the number of rows already shown, with nothing pending yet.
        if (!batch_.active()) batch_ = {&list_, first, 0};
        batch_.pending += last - first + 1;
        flush_timer_.start(0);
        return;
    }
    // At the head (a keyword match): the pending rows first, while the
    // count still agrees with the list.
    flush();
    beginInsertRows({}, first, last);
    open_ = Open::kInsert;
}

void SpiderListModel::insert_done(const project::SpiderList& /*list*/, int /*first*/,
                                  int /*last*/) {
    // Appends opened no insert, so their done call has nothing to end.
    if (open_ != Open::kInsert) return;
    open_ = Open::kNone;
    endInsertRows();
}

void SpiderListModel::about_to_remove(const project::SpiderList& /*list*/, int first, int last) {
    // Pending appends are announced first, so the removed rows' numbers match the rows the views
    // know.
    flush();
    beginRemoveRows({}, first, last);
    open_ = Open::kRemove;
}

void SpiderListModel::remove_done(const project::SpiderList& /*list*/, int /*first*/,
                                  int /*last*/) {
    if (open_ != Open::kRemove) return;
    open_ = Open::kNone;
    endRemoveRows();
}

void SpiderListModel::change_done(const project::SpiderList& /*list*/, int first, int last) {
    // Rows still pending are left out because the views read them when the flush inserts them;
    // with 10 shown and a change to rows 8 to 12, only 8 and 9 are signalled.
    if (batch_.active()) last = std::min(last, batch_.shown - 1);
    // A change lying wholly in pending rows signals nothing.
    if (first > last) return;
    emit dataChanged(index(first, 0), index(last, columnCount({}) - 1));
}

void SpiderListModel::about_to_reset(const project::SpiderList& /*list*/) {
    beginResetModel();
    // The batch is dropped inside the reset, since the views rebuild from the whole list after
    // reset_done.
    batch_ = {};
}

void SpiderListModel::reset_done(const project::SpiderList& /*list*/) {
    endResetModel();
}

}  // namespace gui
