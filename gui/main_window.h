// The main window: menu 100, the tab control with the main page, the status
// bar of three parts. It is the installed front end while it lives: the
// application tells it everything through app::FrontEnd.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/front_end.h"
#include "gui/main_page.h"

class QMenu;
class QAction;

namespace gui {

class HelpViewer;

class MainWindow : public QMainWindow, public app::FrontEnd {
    Q_OBJECT

  public:
    MainWindow();
    ~MainWindow() override;

    MainPage& page() { return *page_; }
    // The command of menu 100 with that id; null when there is none.
    QAction* command(int id) const;

    // Message boxes go here instead of on screen while it is set (tests).
    std::function<void(const std::string& caption, const std::string& text)> message_sink;
    // Runs once when the window closes, before it goes (the close sequence).
    std::function<void()> on_close;

    // app::FrontEnd
    void status_text(const std::string& text) override;
    void counters(const app::CounterView& counters) override;
    void busy(const std::string& field) override;
    void search_buttons(bool running) override;
    void job_started(app::JobKind kind) override;
    void job_ended(app::JobKind kind, app::JobOutcome outcome) override;
    void profile_changed(const rules::EngineProfile& profile) override;
    void title_changed() override;
    bool ask(const std::string& question) override;
    void message_box(const std::string& caption, const std::string& text) override;
    void create_help_viewer() override;
    bool help_window_open() override;
    std::optional<std::string> detect_browser() override;

  signals:
    void job_ended_signal();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void show_counters(const app::CounterView& counters);
    void show_title();
    void build_menu();
    QAction* add_command(QMenu* menu, int id, const char* text);
    void open_project(bool must_exist);
    void save_project_as();

    MainPage* page_;
    QLabel* status_text_;
    QLabel* counters_;
    QLabel* busy_;
    std::unique_ptr<HelpViewer> help_;
    bool closed_ = false;
};

}  // namespace gui
