/*
 * Builds the database maintenance dialog and runs a compaction in slices driven by a timer. The
 * constructor lays out the size label, the editable maximum, the progress bar and a hidden failure
 * message, and connects a repeating timer to compact_some. accept asks app::maintenance_ok whether
 * to close, stay or compact. Compacting starts the timer, and each tick copies a batch of records
 * and moves the bar until finish_compaction stops it, restores the cursor and OK, and emits
 * compaction_ended. compacting_ decides whether accept and reject act normally or defer to the
 * running compaction.
 */
#include "gui/database_dialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/entered_values.h"
#include "app/preferences_form.h"
#include "gui/dialog_parts.h"
#include "gui/icons.h"
#include "gui/texts.h"

namespace gui {

namespace {

constexpr int kPictureSize = 96;
constexpr int kMinimumWidth = 500;
// Records copied per loop turn: small enough to keep the window painting.
constexpr int kStepsPerTurn = 64;

// Converts a byte count through app::megabytes_text, for both the size label and the maximum
// field.
QString megabytes(int64_t bytes) {
    return QString::fromStdString(app::megabytes_text(bytes));
}

}  // namespace

DatabaseDialog::DatabaseDialog(QWidget* owner, int template_id, int64_t maximum)
    : QDialog(owner),
      size_(named(new QLabel(this), kMaintenanceSize)),
      maximum_(add_line_edit(this, kMaintenanceMaximum)),
      progress_(named(new QProgressBar(this), kMaintenanceProgress)),
      message_(named(new QLabel(this), kMaintenanceMessage)) {
    // The template id is kept as the object name so finish_compaction can read it back with
    // objectName().toInt() for its translated message.
    setObjectName(QString::number(template_id));
    setWindowTitle(control_text_of(template_id, "Database Maintenance"));

    auto* picture = named(new QLabel(this), kMaintenancePicture);
    picture->setPixmap(icon("about").pixmap(kPictureSize, kPictureSize));
    picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto* fields = new QVBoxLayout;
    // Only the exceeded variant shows the wrapped notice above the form; the compact variant
    // starts with the size row.
    if (template_id == kMaintenanceExceeded) {
        auto* exceeded = new QLabel(
            control_text_of(template_id, "The maximum database size has been exceeded."), this);
        exceeded->setWordWrap(true);
        fields->addWidget(exceeded);
    }
    auto* form = new QFormLayout;
    form->addRow(control_text_of(template_id, "Files Database Size:"), size_);
    maximum_->setText(megabytes(maximum));
    // Caps the field at the width of the sample "0000000.00M" plus 16 pixels, so it does not
    // stretch across the form row.
    maximum_->setMaximumWidth(maximum_->fontMetrics().horizontalAdvance("0000000.00M") + 16);
    form->addRow(control_text_of(template_id, "Maximum:"), maximum_);
    fields->addLayout(form);
    progress_->setTextVisible(false);
    // The scale comes from the current database size; accept computes it again before each run
    // because the size can change after a compaction.
    progress_->setRange(0, app::compaction_range(app::files_database_size()));
    progress_->setValue(0);
    fields->addWidget(progress_);
    message_->setWordWrap(true);
    message_->hide();
    fields->addWidget(message_);
    fields->addStretch(1);

    auto* body = new QHBoxLayout;
    body->addWidget(picture);
    body->addLayout(fields, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    const DialogButtons buttons = add_dialog_buttons(this, layout, template_id, kMaintenanceOk,
                                                     kMaintenanceCancel, kMaintenanceHelp);
    // Kept so accept can disable OK during a compaction and finish_compaction can enable it again.
    ok_ = buttons.ok;
    connect(buttons.help, &QPushButton::clicked, this,
            [template_id] { show_context_help(template_id); });
    show_size();

    // Repeating: accept starts it with a zero interval, so it fires on each event loop turn until
    // finish_compaction stops it.
    steps_.setSingleShot(false);
    connect(&steps_, &QTimer::timeout, this, &DatabaseDialog::compact_some);
    // The notice of 303 fits on one line.
    setMinimumWidth(kMinimumWidth);
}

void DatabaseDialog::show_size() {
    size_->setText(megabytes(app::files_database_size()));
}

void DatabaseDialog::accept() {
    // During a compaction, Enter and OK do nothing; only finish_compaction ends the run.
    if (compacting_) return;
    // The typed maximum text and whether a compaction already succeeded pick the action; kCompact
    // falls through to start one.
    switch (app::maintenance_ok(maximum_->text().toStdString(), compacted_)) {
        case app::MaintenanceAction::kClose:
            QDialog::accept();
            return;
        case app::MaintenanceAction::kStay:
            return;
        case app::MaintenanceAction::kCompact:
            break;
    }
    message_->hide();
    compacting_ = true;
    // A fresh state, so a second run starts neither from the first one's position nor with its
    // failure flag.
    compaction_ = {};
    ok_->setEnabled(false);
    // Balanced by restoreOverrideCursor in finish_compaction, which both the timer path and reject
    // reach.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    progress_->setRange(0, app::compaction_range(app::files_database_size()));
    progress_->setValue(0);
    steps_.start(0);
}

void DatabaseDialog::reject() {
    if (!compacting_) {
        QDialog::reject();
        return;
    }
    // A store is never left half copied: the rest runs now, then it closes.
    close_after_ = true;
    // Runs all remaining batches inside this call without returning to the event loop, until
    // compaction_step reports nothing left.
    while (app::compaction_step(compaction_, kStepsPerTurn)) {
    }
    // Sees close_after_ set and closes through QDialog::reject, which bypasses this override.
    finish_compaction();
}

void DatabaseDialog::compact_some() {
    // compaction_step returns whether records remain. The bar value is app::compaction_progress
    // scaled to the bar's maximum: 0.25 of a maximum of 400 sets 100.
    const bool more = app::compaction_step(compaction_, kStepsPerTurn);
    progress_->setValue(
        static_cast<int>(app::compaction_progress() * static_cast<float>(progress_->maximum())));
    if (!more) finish_compaction();
}

void DatabaseDialog::finish_compaction() {
    // Stopped first, so no further compact_some ticks run once the state is reset.
    steps_.stop();
    compacting_ = false;
    QApplication::restoreOverrideCursor();
    ok_->setEnabled(true);
    progress_->setValue(progress_->maximum());
    show_size();
    // A failure shows the message and leaves compacted_ unchanged. A success sets compacted_,
    // which maintenance_ok receives on the next OK.
    const bool failed = compaction_.failed;
    if (failed) {
        message_->setText(control_text_of(objectName().toInt(),
                                          "The database could not be compacted; it is unchanged."));
        message_->show();
    } else {
        compacted_ = true;
    }
    emit compaction_ended(failed);
    // Only reject sets close_after_. A compaction started by OK leaves the dialog open, showing
    // the new size.
    if (close_after_) QDialog::reject();
}

void open_database_maintenance(QWidget* owner) {
    auto* dialog = new DatabaseDialog(owner, kMaintenanceExceeded, app::files_database_maximum());
    // Deletes itself on close, and open() returns at once, so the caller keeps no pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}  // namespace gui
