/*
 * Builds the controls the dialogs share: buttons and line edits named by their numeric ids, and an
 * OK, Cancel and Help row wired to a dialog's accept and reject.
 */
#include "gui/dialog_parts.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "gui/help_window.h"
#include "gui/texts.h"

namespace gui {

QPushButton* add_push_button(QWidget* parent, int template_id, int id, const char* text) {
    auto* b = named(new QPushButton(control_text_of(template_id, text), parent), id);
    // With auto-default off, focus moving among buttons never changes which button Enter presses.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* add_line_edit(QWidget* parent, int id, int max_length) {
    auto* edit = named(new QLineEdit(parent), id);
    if (max_length > 0) edit->setMaxLength(max_length);
    return edit;
}

DialogButtons add_dialog_buttons(QDialog* dialog, QBoxLayout* layout, int template_id, int ok_id,
                                 int cancel_id, int help_id) {
    DialogButtons b{add_push_button(dialog, template_id, ok_id, "OK"),
                    add_push_button(dialog, template_id, cancel_id, "Cancel"),
                    add_push_button(dialog, template_id, help_id, "Help")};
    // The single default button, so Enter runs accept; Escape reaches reject through QDialog
    // itself.
    b.ok->setDefault(true);
    QObject::connect(b.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    // The leading stretch pushes the three buttons to the right edge of their row.
    row->addStretch(1);
    row->addWidget(b.ok);
    row->addWidget(b.cancel);
    row->addWidget(b.help);
    layout->addLayout(row);
    return b;
}

void show_context_help(int key) {
    // With no viewer instance, the press does nothing.
    if (HelpViewer* viewer = HelpViewer::instance()) viewer->help_for(key);
}

}  // namespace gui
