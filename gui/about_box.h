// The About box (9100): about.rtf of the data directory, or the built-in
// text, with the program's own picture beside it; its links open in the
// browser.
#pragma once

#include <QDialog>

class QTextBrowser;

namespace gui {

class AboutBox : public QDialog {
    Q_OBJECT

  public:
    explicit AboutBox(QWidget* owner);
    QTextBrowser& text() { return *text_; }

  private:
    QTextBrowser* text_;
};

// Shows the About box modally.
void show_about(QWidget* owner);

}  // namespace gui
