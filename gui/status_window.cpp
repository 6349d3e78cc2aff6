/*
 * Builds the status dialog and keeps it up to date. It shows six counters in two columns of three,
 * and one numbered row per status slot, with only kVisibleRows rows visible at a time and the
 * scroll bar choosing which. set_row and set_counters only store pending values and schedule
 * flush_; the timer's timeout runs show_pending, which draws them. open_over copies in the kept
 * slot texts and counters, then draws them at once. OK, Escape and the title bar's close only hide
 * the window; Cancel also calls app::cancel_pressed.
 */
#include "gui/status_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "app/job_control.h"
#include "gui/dialog_parts.h"
#include "gui/texts.h"

namespace gui {

namespace {

// Rows in view at once; the bar scrolls the others in.
constexpr int kVisibleRows = 8;
// The bar's range is 0 to kRows - kVisibleRows. With 20 slots that is 0 to 12, so the bar's last
// value, 12, shows rows 13 to 20.
constexpr int kRows = static_cast<int>(app::kStatusSlots);
constexpr int kTextWidth = 420;
constexpr int kValueWidth = 110;

constexpr std::array<const char*, 6> kCounterNames = {
    "Files:", "Visited:", "Links:", "Bad:", "Bytes:", "Skipped:"};

}  // namespace

StatusWindow::StatusWindow(QWidget* owner)
    : QDialog(owner, Qt::Tool), bar_(named(new QScrollBar(Qt::Vertical, this), kStatusRowBar)) {
    setObjectName(QString::number(kStatusWindow));
    setWindowTitle(control_text_of(kStatusWindow, "Status"));
    setModal(false);

    auto* counters = new QGridLayout;
    for (std::size_t i = 0; i < kCounterNames.size(); ++i) {
        auto* name = new QLabel(control_text_of(kStatusWindow, kCounterNames[i]), this);
        auto* value = new QLabel("0", this);
        // The label's object name comes from its counter name: "Files:" loses its colon and
        // becomes "files".
        value->setObjectName(QString(kCounterNames[i]).chopped(1).toLower());
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Two columns of three: Files, Visited, Links | Bad, Bytes, Skipped;
        // each value beside its name.
        value->setMinimumWidth(kValueWidth);
        // Entry i goes to row i % 3 and name column (i / 3) * 3. For example "Bytes:" (i = 4) goes
        // to row 1, with its name in column 3 and its value in column 4. Column 2 is left empty as
        // a gap, and column 5 stretches to take up spare width.
        const int row = static_cast<int>(i % 3);
        const int column = static_cast<int>(i / 3) * 3;
        counters->addWidget(name, row, column);
        counters->addWidget(value, row, column + 1);
        counter_values_[i] = value;
    }
    counters->setColumnMinimumWidth(2, kValueWidth / 2);
    counters->setColumnStretch(5, 1);

    auto* rows = new QGridLayout;
    rows->setVerticalSpacing(2);
    const QFontMetrics metrics(font());
    for (int i = 0; i < kRows; ++i) {
        Row& r = rows_[static_cast<std::size_t>(i)];
        r.number = new QLabel(QString("%1.").arg(i + 1), this);
        r.number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Sized to fit "20." so the right-aligned numbers line up.
        r.number->setMinimumWidth(metrics.horizontalAdvance("20."));
        r.text = new QLabel(this);
        r.text->setObjectName(QString("row%1").arg(i + 1));
        r.text->setFrameShape(QFrame::StyledPanel);
        r.text->setFrameShadow(QFrame::Sunken);
        // A long text is cut at the row's end rather than widening the window.
        r.text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        r.text->setMinimumWidth(kTextWidth);
        // A row is enabled the first time it is used.
        r.number->setEnabled(false);
        r.text->setEnabled(false);
        rows->addWidget(r.number, i, 0);
        rows->addWidget(r.text, i, 1);
    }
    rows->setColumnStretch(1, 1);
    bar_->setRange(0, kRows - kVisibleRows);
    bar_->setPageStep(kVisibleRows);
    bar_->setSingleStep(1);
    connect(bar_, &QScrollBar::valueChanged, this, &StatusWindow::show_rows_from);
    auto* rows_and_bar = new QHBoxLayout;
    rows_and_bar->addLayout(rows, 1);
    rows_and_bar->addWidget(bar_);
    // The bar starts at 0 and emits no valueChanged at start, so the first visibility is set here.
    show_rows_from(0);

    QPushButton* ok = add_push_button(this, kStatusWindow, kStatusOk, "OK");
    QPushButton* cancel = add_push_button(this, kStatusWindow, kStatusCancel, "Cancel");
    connect(ok, &QPushButton::clicked, this, &QDialog::hide);
    connect(cancel, &QPushButton::clicked, this, &StatusWindow::cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(counters);
    layout->addLayout(rows_and_bar);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(&flush_, &QTimer::timeout, this, &StatusWindow::show_pending);
}

void StatusWindow::open_over(const QWidget* place) {
    const std::array<std::string, app::kStatusSlots>& kept = app::status_slots();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // Rows with neither kept text nor a pending value keep their label as it is. A row with a
        // pending value but empty kept text is blanked.
        if (!kept[i].empty() || rows_[i].pending) set_row(i, kept[i]);
    }
    set_counters(app::counter_view());
    // Draws the values straight away, so the window appears already filled rather than waiting for
    // the timer.
    show_pending();
    if (place != nullptr) {
        const QPoint corner = place->mapToGlobal(QPoint(0, 0));
        // Places the window 8 pixels right of and below the widget's top-left corner, in screen
        // coordinates.
        move(corner.x() + 8, corner.y() + 8);
    }
    show();
    raise();
}

void StatusWindow::set_row(std::size_t slot, const std::string& text) {
    // An out-of-range slot is ignored.
    if (slot >= rows_.size()) return;
    rows_[slot].pending = text;
    schedule();
}

void StatusWindow::set_counters(const app::CounterView& counters) {
    pending_counters_ = counters;
    schedule();
}

int StatusWindow::first_row() const {
    return bar_->value();
}

void StatusWindow::schedule() {
    flush_.schedule();
}

void StatusWindow::show_pending() {
    flush_.stop();
    for (Row& r : rows_) {
        if (!r.pending) continue;
        r.text->setText(QString::fromStdString(*r.pending));
        // An empty text clears the label but does not enable the row. Nothing here disables a row,
        // so once enabled it stays enabled.
        if (!r.pending->empty()) {
            r.number->setEnabled(true);
            r.text->setEnabled(true);
        }
        r.pending.reset();
    }
    if (pending_counters_) {
        const app::CounterView& c = *pending_counters_;
        // The order matches kCounterNames, so each value lands in its own label.
        const std::array<int64_t, 6> values = {c.files, c.visited, c.links,
                                               c.bad,   c.bytes,   c.skipped};
        for (std::size_t i = 0; i < values.size(); ++i) {
            counter_values_[i]->setText(QString::number(values[i]));
        }
        const std::string reasons = app::skipped_summary(app::search_counters());
        // The Skipped value's tooltip shows the summary of reasons built from the search counters.
        counter_values_.back()->setToolTip(QString::fromStdString(reasons));
        pending_counters_.reset();
    }
}

void StatusWindow::show_rows_from(int first) {
    for (int i = 0; i < kRows; ++i) {
        // Only rows from first to first + kVisibleRows - 1 are shown. For example, first = 3 shows
        // rows 4. to 11.
        const bool shown = i >= first && i < first + kVisibleRows;
        rows_[static_cast<std::size_t>(i)].number->setVisible(shown);
        rows_[static_cast<std::size_t>(i)].text->setVisible(shown);
    }
}

void StatusWindow::cancel() {
    // The job's end closes the window too; with no job it only closes.
    app::cancel_pressed();
    hide();
}

void StatusWindow::closeEvent(QCloseEvent* event) {
    // The title bar's close is OK: the job goes on.
    hide();
    // The event is accepted after hiding, so the window is only hidden; a later open_over shows it
    // again.
    event->accept();
}

void StatusWindow::reject() {
    hide();
}

void StatusWindow::wheelEvent(QWheelEvent* event) {
    // Wheel turns anywhere over the dialog are passed to the bar, which scrolls the rows.
    QApplication::sendEvent(bar_, event);
}

}  // namespace gui
