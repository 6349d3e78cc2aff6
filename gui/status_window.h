// The status window (105, "Status"): modeless, over the project tree. It
// shows the job's counters and the 20 connection rows, scrolled by a bar;
// Cancel (1257) stops a running job, OK (1318) closes. Texts that arrive
// many times in one loop turn are drawn once, at the end of the turn.
#pragma once

#include <QDialog>
#include <QTimer>
#include <array>
#include <optional>
#include <string>

#include "app/front_end.h"
#include "app/status.h"
#include "gui/paint_pacer.h"

class QLabel;
class QScrollBar;

namespace gui {

enum StatusWindowId : int {
    kStatusWindow = 105,
    kStatusCancel = 1257,
    kStatusOk = 1318,
    kStatusRowBar = 2030,  // the bar that scrolls the rows
};

class StatusWindow : public QDialog {
    Q_OBJECT

  public:
    explicit StatusWindow(QWidget* owner);

    // Opens over the widget, the rows filled from the texts kept meanwhile.
    void open_over(const QWidget* place);
    void set_row(std::size_t slot, const std::string& text);
    void set_counters(const app::CounterView& counters);
    // The row's label and whether it has been used.
    const QLabel* row(std::size_t slot) const { return rows_[slot].text; }
    // The first row shown at the top.
    int first_row() const;

    // Escape closes, as OK does; only Cancel stops the job.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    struct Row {
        QLabel* number = nullptr;
        QLabel* text = nullptr;
        std::optional<std::string> pending;
    };
    void cancel();
    void show_pending();
    void show_rows_from(int first);
    void schedule();

    std::array<Row, app::kStatusSlots> rows_;
    std::array<QLabel*, 6> counter_values_{};  // Files, Visited, Links, Bad, Bytes, Skipped
    std::optional<app::CounterView> pending_counters_;
    QScrollBar* bar_;
    PacedTimer flush_;
};

}  // namespace gui
