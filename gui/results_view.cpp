/*
 * Type-ahead for the results list. Only the last typed character is matched, over the sorted
 * model's rows and starting from the current row. A found row becomes current and is scrolled into
 * view.
 */
#include "gui/results_view.h"

#include <string>

#include "app/results_order.h"
#include "gui/results_sort_model.h"

namespace gui {

void ResultsView::keyboardSearch(const QString& search) {
    auto* rows = qobject_cast<ResultsSortModel*>(model());
    if (rows == nullptr || search.isEmpty()) return;
    // One character at a time: each press moves on from the current row.
    const std::string typed = search.right(1).toStdString();
    // Rows without a node match against this empty name; it is static because the lambda returns a
    // reference.
    static const std::string none;
    const int row = app::type_ahead_row(
        rows->rowCount({}), currentIndex().row(), typed, [rows](int r) -> const std::string& {
            const project::ProjectNode* n = rows->node(rows->index(r, 0));
            return n != nullptr ? n->name : none;
        });
    if (row < 0) return;
    const QModelIndex to = rows->index(row, 1);
    setCurrentIndex(to);
    scrollTo(to);
}

}  // namespace gui
