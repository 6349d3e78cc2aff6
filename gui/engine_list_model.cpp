/*
 * Presents app::engine_rows as a flat, checkable list model. The rows are a cached copy that
 * refresh replaces: a changed row count resets the model, while an equal count emits dataChanged
 * over every row. Checking a row sends the whole new set of selected names to app::select_engines
 * and then reads the rows again.
 */
#include "gui/engine_list_model.h"

#include <string>

namespace gui {

EngineListModel::EngineListModel(QObject* parent) : QAbstractListModel(parent) {
    rows_ = app::engine_rows();
}

void EngineListModel::refresh() {
    std::vector<app::EngineRow> now = app::engine_rows();
    // A different count needs a full reset so views drop their indexes; with the same count only
    // values can differ.
    if (now.size() != rows_.size()) {
        beginResetModel();
        rows_ = std::move(now);
        endResetModel();
        return;
    }
    rows_ = std::move(now);
    // Skipped for an empty list, where index(0) would be invalid.
    if (!rows_.empty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
}

int EngineListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant EngineListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount({})) return {};
    const app::EngineRow& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) return QString::fromStdString(row.name);
    if (role == Qt::CheckStateRole) return row.selected ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ToolTipRole) return QString::fromStdString(row.request);
    return {};
}

bool EngineListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || index.row() >= rowCount({})) {
        return false;
    }
    // Builds the selection as it would be after this edit: the edited row takes the new state and
    // each other row keeps its cached one.
    const bool selected = value.value<Qt::CheckState>() == Qt::Checked;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const bool on = static_cast<int>(i) == index.row() ? selected : rows_[i].selected;
        if (on) names.push_back(rows_[i].name);
    }
    std::string unknown;
    // When the selection is refused, the cache is not refreshed and the view keeps the old check.
    if (!app::select_engines(names, unknown)) return false;
    refresh();
    return true;
}

Qt::ItemFlags EngineListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

}  // namespace gui
