// The results list as the view shows it: the results model, sorted by the
// column the user chose with that column's own key, or in tree order
// before any is chosen.
#pragma once

#include <QSortFilterProxyModel>

#include "gui/results_model.h"

namespace gui {

class ResultsSortModel : public QSortFilterProxyModel {
    Q_OBJECT

  public:
    explicit ResultsSortModel(ResultsModel& results, QObject* parent = nullptr);

    // The node of a row of the view; null when none.
    project::ProjectNode* node(const QModelIndex& index) const;
    // The view's row of a node of the listed folder; invalid when not shown.
    QModelIndex index_of(const project::ProjectNode* node) const;

  protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

  private:
    ResultsModel& results_;
};

}  // namespace gui
