// The main window: menu 100, the toolbar, the tab control with the main
// page, the status bar of three parts. It is the installed front end while
// it lives: the application tells it everything through app::FrontEnd.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/front_end.h"
#include "gui/main_page.h"
#include "gui/paint_pacer.h"

class QMenu;
class QAction;
class QToolBar;

namespace gui {

class HelpViewer;
class SpiderWindow;
class StatusWindow;

class MainWindow : public QMainWindow, public app::FrontEnd {
    Q_OBJECT

  public:
    MainWindow();
    ~MainWindow() override;

    MainPage& page() { return *page_; }
    // The command of menu 100 or the toolbar with that id; null when none.
    QAction* command(int id) const;
    QToolBar* tool_bar() const { return tool_bar_; }
    // Window > Spider: made the first time, then shown again as it was.
    void open_spider_window();
    // Null until it was first opened.
    SpiderWindow* spider_window() const { return spider_.get(); }

    // Message boxes go here instead of on screen while it is set (tests).
    std::function<void(const std::string& caption, const std::string& text)> message_sink;
    // Questions are answered here instead of on screen while it is set.
    std::function<bool(const std::string& question)> question_sink;
    // The folder chooser of download jobs answers here instead of on screen
    // while it is set; nothing stands for a cancelled chooser.
    std::function<std::optional<std::string>(const std::string& start)> directory_sink;
    // Runs once when the window closes, before it goes (the close sequence).
    std::function<void()> on_close;

    StatusWindow& status() { return *status_; }

    // app::FrontEnd
    void status_text(const std::string& text) override;
    void connection_row(std::size_t slot, const std::string& text) override;
    void counters(const app::CounterView& counters) override;
    void status_window(bool open) override;
    void busy(const std::string& field) override;
    void search_buttons(bool running) override;
    void job_started(app::JobKind kind) override;
    void job_ended(app::JobKind kind, app::JobOutcome outcome) override;
    void profile_changed(const rules::EngineProfile& profile) override;
    void title_changed() override;
    bool ask(const std::string& question) override;
    std::optional<std::string> choose_directory(const std::string& start) override;
    void message_box(const std::string& caption, const std::string& text) override;
    void database_too_large() override;
    void create_help_viewer() override;
    bool help_window_open() override;
    std::optional<std::string> detect_browser() override;

  signals:
    // A job ended; outcome: app::JobOutcome as a number.
    void job_ended_signal(int outcome);
    // The start-up check found the found-files database larger than the
    // preference allows: the Database Maintenance dialog opens on it.
    void database_maintenance_wanted();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void show_counters(const app::CounterView& counters);
    // The status bar's text and counters as they stand at the end of the
    // loop turn: a text set a thousand times in one turn is drawn once.
    void show_pending_status();
    void show_title();
    // Menu 100 and the toolbar (main_menu.cpp).
    void build_menu();
    void build_tool_bar();
    QAction* add_command(QMenu* menu, int id, const char* text);
    void update_commands();
    void open_project(bool must_exist);
    void save_project_as();
    void startup_check();

    MainPage* page_;
    QToolBar* tool_bar_ = nullptr;
    QLabel* status_text_;
    QLabel* counters_;
    QLabel* busy_;
    QTimer startup_check_;  // the check posted to run once the window shows
    StatusWindow* status_;
    std::optional<QString> pending_text_;
    std::optional<app::CounterView> pending_counters_;
    PacedTimer status_flush_;
    bool shown_ = false;
    std::unique_ptr<HelpViewer> help_;
    std::unique_ptr<SpiderWindow> spider_;
    bool closed_ = false;
};

}  // namespace gui
