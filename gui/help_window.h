// The help viewer of the desktop program: help.rtf shown topic by topic in
// the help window ("Help", 8000) with its "<<" and ">>" buttons, and context
// help that follows the user while the window is open: activating a window,
// highlighting a menu command, focusing or clicking a control shows its
// topic.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <optional>

#include "app/help_topic.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTextBrowser;
class QUrl;

namespace gui {

class HelpWindow : public QDialog {
    Q_OBJECT

  public:
    explicit HelpWindow(QWidget* owner);

    void show_document(const QString& html, bool has_previous, bool has_next);
    QTextBrowser& text() { return *text_; }

  signals:
    void previous_pressed();
    void next_pressed();
    void link_pressed(const QUrl& url);

  private:
    QLabel* caption_;
    QTextBrowser* text_;
    QPushButton* previous_;
    QPushButton* next_;
};

class HelpViewer : public QObject {
    Q_OBJECT

  public:
    // Opens help.rtf of the working directory (building its index when
    // there is none). Without a help file the viewer does nothing.
    explicit HelpViewer(QWidget* owner);
    ~HelpViewer() override;
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // The viewer the program made, for the Help buttons of every window;
    // null when there is none.
    static HelpViewer* instance();

    bool available() const { return help_.has_value(); }
    // Shows topic n, opening the window when it is closed. False when the
    // topic cannot be found (the window then stays as it was).
    bool show_topic(int n);
    // The topic of a window, control or command id (the contents when the
    // map has none).
    void help_for(int key);
    // The topic of the window the widget belongs to.
    void help_for_window(const QWidget* widget);

    bool is_open() const;
    int topic() const { return topic_; }
    HelpWindow* window() const { return window_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The help window under the open modal dialog, so that it stays usable.
    void keep_usable();
    void follow(const QWidget* widget);
    void follow_menu(QMenu* menu);
    void action_hovered(QAction* action);
    void link_pressed(const QUrl& url);

    QWidget* owner_;
    std::optional<app::HelpFile> help_;
    QPointer<HelpWindow> window_;
    int topic_ = 0;
};

// The id in an object's name: "1678", or a readable name ending in "_1678";
// 0 when it has none.
int object_id(const QObject* object);

}  // namespace gui
