// The engine list: one checkable row per engine profile, its check the
// profile's selected flag. Rows are read from the application on every
// refresh; a check goes straight to the profiles' selection.
#pragma once

#include <QAbstractListModel>
#include <vector>

#include "app/engine_selection.h"

namespace gui {

class EngineListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    explicit EngineListModel(QObject* parent = nullptr);

    // Reads the profiles again (their selection or the list changed).
    void refresh();
    // The profile of a row; null when there is none.
    const app::EngineRow* row(int r) const {
        return r >= 0 && r < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(r)]
                                                            : nullptr;
    }

    int rowCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    std::vector<app::EngineRow> rows_;
};

}  // namespace gui
