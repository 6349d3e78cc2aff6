// Filter (295): the file types, other extensions and ignore list of the
// project, asked before a search or a spider crawl. OK stores them through
// app/filter_form.h and posts the pending command; Cancel forgets it.
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "app/filter_form.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace gui {

enum FilterId : int {
    kFilterDialog = 295,
    kOtherExtensions = 1667,
    kIgnoreList = 1622,
    kFormatsButton = 1716,
};

// The ids of the eight boxes, in app::FilterType order.
inline constexpr std::array<int, app::kFilterTypes> kFilterBoxes = {1656, 1657, 1658, 1659,
                                                                    1673, 1675, 1674, 1672};

class FilterDialog : public QDialog {
    Q_OBJECT

  public:
    // pending: what OK posts to the owner once the values are stored.
    FilterDialog(QWidget* owner, std::function<void()> pending);

    void accept() override;

  private:
    std::array<QCheckBox*, app::kFilterTypes> types_{};
    QLineEdit* extensions_ = nullptr;
    QPlainTextEdit* ignore_ = nullptr;
    std::function<void()> pending_;
};

// Opens the Filter dialog over the owner and returns at once; OK runs
// pending on the owner's next loop turn. Cancel runs nothing.
void ask_filter(QWidget* owner, std::function<void()> pending);

}  // namespace gui
