// What the dialogs share: controls named by their ids, the row of OK,
// Cancel and Help (Enter presses OK, Escape Cancel), and the Help button's
// way to the help viewer.
#pragma once

#include <QDialog>
#include <QString>

class QBoxLayout;
class QLineEdit;
class QPushButton;

namespace gui {

// The widget named by the id, owned by parent.
template <typename T>
T* named(T* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

struct DialogButtons {
    QPushButton* ok;
    QPushButton* cancel;
    QPushButton* help;
};

// OK, Cancel and Help at the right of a row of their own, wired to the
// dialog's accept and reject; OK is the default button.
DialogButtons add_dialog_buttons(QDialog* dialog, QBoxLayout* layout, int template_id, int ok_id,
                                 int cancel_id, int help_id);

// A push button that Enter never presses unless it has the focus.
QPushButton* add_push_button(QWidget* parent, int template_id, int id, const char* text);

// A text field of at most max_length characters (0: no limit).
QLineEdit* add_line_edit(QWidget* parent, int id, int max_length = 0);

// The help viewer's topic of the key (a window, page or control id); no
// help file, no window.
void show_context_help(int key);

}  // namespace gui
