/*
 * Presents the project tree to Qt views: each index carries its node as the internal pointer, and
 * the tree's observer calls become Qt's begin/end notifications. Appends at the end of a child
 * list are gathered into one batch and announced by flush from a zero-delay single-shot timer;
 * until then, rowCount and index hide those rows. Any other change flushes first, so the rows it
 * names match what the views already know.
 */
#include "gui/project_tree_model.h"

#include <QMimeData>
#include <algorithm>

#include "app/tree_edit.h"
#include "gui/node_icons.h"

namespace gui {

namespace {

constexpr const char* kNodeMime = "application/x-dravonel-node";

// The rows from the top level down to the node, "0/3/1".
QByteArray path_of(const project::ProjectNode* n) {
    QList<QByteArray> rows;
    for (; n != nullptr; n = n->parent) rows.prepend(QByteArray::number(project::row_of(n)));
    return rows.join('/');
}

// Descends one level per part, starting from the level children_of gives for null. A part that is
// not an integer, is negative or is past its level's end yields null. An empty path also yields
// null, because its one empty part fails to parse.
project::ProjectNode* node_at(const QByteArray& path) {
    project::ProjectNode* n = nullptr;
    for (const QByteArray& part : path.split('/')) {
        bool ok = false;
        const int row = part.toInt(&ok);
        const auto& level = project::children_of(n);
        if (!ok || row < 0 || static_cast<std::size_t>(row) >= level.size()) return nullptr;
        n = level[static_cast<std::size_t>(row)].get();
    }
    return n;
}

}  // namespace

ProjectTreeModel::ProjectTreeModel(QObject* parent) : QAbstractItemModel(parent) {
    flush_timer_.setSingleShot(true);
    connect(&flush_timer_, &QTimer::timeout, this, &ProjectTreeModel::flush);
    project::add_observer(this);
}

ProjectTreeModel::~ProjectTreeModel() {
    project::remove_observer(this);
}

project::ProjectNode* ProjectTreeModel::node(const QModelIndex& index) {
    return index.isValid() ? static_cast<project::ProjectNode*>(index.internalPointer()) : nullptr;
}

QModelIndex ProjectTreeModel::index_of(const project::ProjectNode* n) const {
    if (n == nullptr) return {};
    return createIndex(n->row, 0, const_cast<project::ProjectNode*>(n));
}

QModelIndex ProjectTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // Bounding by rowCount rather than by the child count keeps rows of an unflushed batch out of
    // reach.
    if (column != 0 || row < 0 || row >= rowCount(parent)) return {};
    return index_of(project::children_of(node(parent))[static_cast<std::size_t>(row)].get());
}

QModelIndex ProjectTreeModel::parent(const QModelIndex& child) const {
    const project::ProjectNode* n = node(child);
    return n != nullptr ? index_of(n->parent) : QModelIndex();
}

int ProjectTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    const project::ProjectNode* p = node(parent);
    // The batch decides how many of p's children the views are shown.
    return batch_.visible(p, static_cast<int>(project::children_of(p).size()));
}

int ProjectTreeModel::columnCount(const QModelIndex& /*parent*/) const {
    return 1;
}

QVariant ProjectTreeModel::data(const QModelIndex& index, int role) const {
    const project::ProjectNode* n = node(index);
    if (n == nullptr) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return QString::fromStdString(n->name);
    if (role == Qt::DecorationRole) return tree_icon(*n);
    return {};
}

bool ProjectTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    project::ProjectNode* n = node(index);
    if (n == nullptr || role != Qt::EditRole) return false;
    // The new name goes through app::write_detail. True is returned whatever that does, and
    // nothing is emitted here.
    app::write_detail(n, app::DetailField::kName, value.toString().toStdString());
    return true;
}

Qt::ItemFlags ProjectTreeModel::flags(const QModelIndex& index) const {
    const project::ProjectNode* n = node(index);
    // The area outside every item accepts drops, which then arrive with an invalid parent.
    if (n == nullptr) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (n->type != project::kSearchRoot) f |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    return f;
}

QStringList ProjectTreeModel::mimeTypes() const {
    return {kNodeMime};
}

QMimeData* ProjectTreeModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty() || node(indexes.front()) == nullptr) return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setData(kNodeMime, path_of(node(indexes.front())));
    return data.release();  // Qt's drag takes it
}

project::ProjectNode* ProjectTreeModel::dragged_node(const QMimeData* data) {
    if (data == nullptr || !data->hasFormat(kNodeMime)) return nullptr;
    return node_at(data->data(kNodeMime));
}

bool ProjectTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction /*action*/,
                                       int /*row*/, int /*column*/,
                                       const QModelIndex& /*parent*/) const {
    const project::ProjectNode* n = dragged_node(data);
    // Only the dragged node is checked here; whether the target takes it is left to
    // app::drop_node.
    return n != nullptr && n != project::search_root();
}

bool ProjectTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int /*row*/,
                                    int /*column*/, const QModelIndex& parent) {
    if (action == Qt::IgnoreAction) return true;
    // The view drops on items (never between them): parent is the item
    // under the drop, invalid outside any item.
    return app::drop_node(dragged_node(data), node(parent));
}

Qt::DropActions ProjectTreeModel::supportedDropActions() const {
    return Qt::MoveAction;
}

Qt::DropActions ProjectTreeModel::supportedDragActions() const {
    return Qt::MoveAction;
}

void ProjectTreeModel::flush() {
    if (!batch_.active()) return;
    const auto* p = static_cast<const project::ProjectNode*>(batch_.parent);
    const int first = batch_.shown;
    const int last = batch_.shown + batch_.pending - 1;
    beginInsertRows(index_of(p), first, last);
    // Cleared between begin and end, so views count the old rows when warned of the insert and all
    // of them once it is done.
    batch_ = {};
    endInsertRows();
}

void ProjectTreeModel::about_to_insert(project::ProjectNode* parent, int first, int last) {
    const int held = static_cast<int>(project::children_of(parent).size());
    // An append to the batch's own parent only grows the batch; anything else flushes first.
    // Example: three one-row appends to a folder of 5 arrive with first 5, 6 and 7, as held grows
    // after each. They build shown 5 and pending 3, and flush announces rows 5 to 7 once.
    const bool extends = batch_.active() && parent == batch_.parent && first == held;
    if (!extends) flush();
    if (first == held) {
        // An append: told at the end of the turn, with the others.
        if (!batch_.active()) batch_ = {parent, first, 0};
        batch_.pending += last - first + 1;
        flush_timer_.start(0);
        return;
    }
    // Inserts inside the list are announced as they come. The flag tells insert_done to close one,
    // since appends open nothing.
    passing_insert_ = true;
    beginInsertRows(index_of(parent), first, last);
}

void ProjectTreeModel::insert_done(project::ProjectNode* /*parent*/, int /*first*/, int /*last*/) {
    if (!passing_insert_) return;
    passing_insert_ = false;
    endInsertRows();
}

void ProjectTreeModel::about_to_remove(project::ProjectNode* parent, int first, int last) {
    flush();
    beginRemoveRows(index_of(parent), first, last);
}

void ProjectTreeModel::remove_done(project::ProjectNode* /*parent*/, int /*first*/, int /*last*/) {
    endRemoveRows();
}

void ProjectTreeModel::about_to_move(project::ProjectNode* parent, int first, int last,
                                     project::ProjectNode* to_parent, int to_row) {
    flush();
    // beginMoveRows refuses a destination inside the moved range or under a moved row. The flag
    // makes move_done end a reset instead of a move.
    if (!beginMoveRows(index_of(parent), first, last, index_of(to_parent), to_row)) {
        // A move Qt does not take as one (none is announced so); the views
        // start over rather than show a wrong tree.
        beginResetModel();
        moving_as_reset_ = true;
    }
}

void ProjectTreeModel::move_done(project::ProjectNode* /*parent*/, int /*first*/, int /*last*/,
                                 project::ProjectNode* /*to_parent*/, int /*to_row*/) {
    if (moving_as_reset_) {
        moving_as_reset_ = false;
        endResetModel();
        return;
    }
    endMoveRows();
}

void ProjectTreeModel::change_done(project::ProjectNode* parent, int first, int last) {
    // Rows still pending are drawn fresh when they are shown.
    for (const project::ProjectNode* a = parent; a != nullptr; a = a->parent) {
        if (batch_.active() && a->parent == batch_.parent && a->row >= batch_.shown) return;
    }
    // With shown 5, a change of rows 3 to 7 emits rows 3 to 4, and a change of 6 to 6 emits
    // nothing.
    if (batch_.active() && parent == batch_.parent) last = std::min(last, batch_.shown - 1);
    if (first > last) return;
    const QModelIndex p = index_of(parent);
    emit dataChanged(index(first, 0, p), index(last, 0, p));
}

void ProjectTreeModel::about_to_reset() {
    beginResetModel();
    // The reset recounts everything, so the batch is dropped. A later timer shot then finds no
    // batch, and flush returns.
    batch_ = {};
}

void ProjectTreeModel::reset_done() {
    endResetModel();
}

}  // namespace gui
