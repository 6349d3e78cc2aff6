// The results list's view: a typed character moves to the next row whose
// name starts with it.
#pragma once

#include <QTreeView>

namespace gui {

class ResultsView : public QTreeView {
    Q_OBJECT

  public:
    using QTreeView::QTreeView;
    void keyboardSearch(const QString& search) override;
};

}  // namespace gui
