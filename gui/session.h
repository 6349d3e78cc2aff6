// One run of the desktop program without its event loop: the data
// directory and its lock, the main window, start-up with the wait cursor,
// the demo site when asked for, the loop bridge; and, when the window
// closes, the close sequence. Tests open and close sessions in one
// process.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/data_home.h"
#include "app/demo_search.h"
#include "gui/loop_bridge.h"
#include "gui/main_window.h"

namespace gui {

struct SessionOptions {
    std::string home;   // empty: the usual choice of data directory
    bool demo = false;  // serve the demo site and search it with the Demo profile
    bool keep_log = false;
};

// Exit statuses of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitInUse = 1;  // another program holds the data directory
inline constexpr int kExitUsage = 2;  // bad usage, no display, an unusable directory

class Session {
  public:
    using MessageSink = std::function<void(const std::string& caption, const std::string& text)>;

    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    // Closes the window when still open, then releases what start-up loaded.
    ~Session();

    // Enters the data directory, starts up and shows the window maximised.
    // kExitOk, or the status to end the program with (a message box said
    // why). Message boxes go to sink instead of the screen when it is set.
    int open(const SessionOptions& options, const MessageSink& sink = {});

    MainWindow* window() { return window_.get(); }

  private:
    // The window closes: a running job is stopped before anything is saved.
    void close_sequence();
    void show_message(const std::string& caption, const std::string& text);

    MessageSink sink_;
    app::DataHomeLock lock_;
    std::unique_ptr<MainWindow> window_;
    std::optional<app::DemoSearch> demo_;
    std::unique_ptr<LoopBridge> bridge_;
    bool started_ = false;
    bool closed_ = false;
};

// The program: options, the display check, the application and its loop.
int run(int argc, char** argv);

}  // namespace gui
