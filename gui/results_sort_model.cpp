/*
 * Sorts the results model's rows for the view. Comparisons take the nodes behind both rows and use
 * app::compare_rows with the sorted column. Node lookups map indexes between the view and the
 * results model in both directions.
 */
#include "gui/results_sort_model.h"

#include "app/results_order.h"

namespace gui {

ResultsSortModel::ResultsSortModel(ResultsModel& results, QObject* parent)
    : QSortFilterProxyModel(parent), results_(results) {
    setSourceModel(&results_);
}

project::ProjectNode* ResultsSortModel::node(const QModelIndex& index) const {
    return results_.node(mapToSource(index));
}

QModelIndex ResultsSortModel::index_of(const project::ProjectNode* n) const {
    // A node is shown only if it belongs to the listed folder and its row is below the model's
    // current row count; anything else gives an invalid index.
    if (n == nullptr || n->parent != results_.folder() || n->row >= results_.rowCount({})) {
        return {};
    }
    return mapFromSource(results_.index(n->row, ResultsModel::kTitle));
}

bool ResultsSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const project::ProjectNode* a = results_.node(left);
    const project::ProjectNode* b = results_.node(right);
    // A row without a node never sorts before another.
    if (a == nullptr || b == nullptr) return false;
    return app::compare_rows(*a, *b, left.column()) < 0;
}

}  // namespace gui
