/*
 * Runs the desktop program. run parses the options, checks for a display and builds the
 * QApplication; a Session then enters the data directory under its lock, starts the core and shows
 * the main window before the event loop takes over. The close sequence runs once, from the
 * window's on_close or from the destructor, guarded by closed_ and started_. The destructor then
 * drops the bridge and the window before app::shut_down releases what start-up loaded.
 */
#include "gui/session.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/job_control.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/window_records.h"
#include "gui/icons.h"
#include "gui/window_placement.h"

namespace gui {

namespace {

constexpr const char* kUsage =
    "usage: dravonel-gui [--home DIR] [--demo] [--log]\n"
    "       dravonel-gui --help | --version\n"
    "\n"
    "  --home DIR  data directory (default $DRAVONEL_HOME, else\n"
    "              $XDG_DATA_HOME/dravonel or ~/.local/share/dravonel)\n"
    "  --demo      serve the bundled demo site and search it with the Demo profile\n"
    "  --log       keep logging on: Default.log and SearchRules.log are written\n";

// Set and non-empty: a variable set to an empty string counts as unset.
bool has_env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != 0;
}

// Qt aborts when it finds no display; the user deserves one line instead.
bool display_available() {
    // Any one of the three will do; QT_QPA_PLATFORM names the platform plugin Qt is to use, which
    // may need neither display variable.
    return has_env("QT_QPA_PLATFORM") || has_env("DISPLAY") || has_env("WAYLAND_DISPLAY");
}

}  // namespace

Session::~Session() {
    // window_ exists only when open got past the data directory, so a failed open skips all close
    // work.
    if (window_ != nullptr) {
        window_->close();
        // Closing the window may already have run the close sequence through on_close; this call
        // then returns at once on closed_.
        close_sequence();
        // Released here, not by member destruction, so both are gone before app::shut_down runs
        // below.
        bridge_.reset();
        window_.reset();
    }
    // started_ is set only after app::start_up, so a session that failed at the data directory
    // shuts nothing down.
    if (started_) app::shut_down();
}

void Session::show_message(const std::string& caption, const std::string& text) {
    // A set sink takes the message instead of a modal box, so no dialog blocks the caller that
    // passed it.
    if (sink_) {
        sink_(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

int Session::open(const SessionOptions& options, const MessageSink& sink) {
    // The sink is stored before anything can fail, so even a data directory error reaches it.
    sink_ = sink;
    std::string error;
    const std::string home =
        app::choose_data_home(options.home.empty() ? nullptr : options.home.c_str());
    const app::HomeEntry entry = app::enter_data_home(home, app::find_share_dir(), lock_, error);
    if (entry != app::HomeEntry::kEntered) {
        show_message("Error", error);
        // A directory held by another program ends with status 1; any other failed entry ends with
        // 2.
        return entry == app::HomeEntry::kInUse ? kExitInUse : kExitUsage;
    }
    app::set_logging(options.keep_log);

    // The window exists before start-up, so that its message boxes have
    // their owner.
    window_ = std::make_unique<MainWindow>();
    window_->message_sink = sink_;
    // Captures this; the window is owned by window_, so it cannot outlive the session.
    window_->on_close = [this] { close_sequence(); };
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    app::start_up({options.keep_log});
    started_ = true;
    QGuiApplication::restoreOverrideCursor();
    if (options.demo) {
        demo_.emplace();
        // A demo that fails to prepare is dropped and reported, but the session still opens with
        // kExitOk.
        if (!demo_->prepare(app::kDemoTitle, error)) {
            demo_.reset();
            window_->message_box("Error", error);
        }
    }
    window_->page().fill();
    window_->title_changed();
    bridge_ = std::make_unique<LoopBridge>();
    // Maximised every time; the placement is where it goes when restored.
    restore_placement(*window_, app::main_placement());
    window_->showMaximized();
    return kExitOk;
}

void Session::close_sequence() {
    // Runs at most once per session, and never for a session whose start-up did not happen.
    if (closed_ || !started_) return;
    closed_ = true;
    // The stop flag and the job's end first: nothing may run while the
    // project is written. The demo's choices are not the user's: the
    // user's selection comes back before the preferences are saved.
    if (app::job_running()) app::cancel_pressed();
    demo_.reset();
    record_placement(*window_, app::main_placement());
    // The player runs on its own: the exit does not wait for the sound.
    app::play_event_sound(app::SoundEvent::kProgramExit);
    app::close_down();
}

int run(int argc, char** argv) {
    SessionOptions options;
    // Arguments are read left to right: the first --help, -h or --version ends the run with status
    // 0, unless an unknown option came before it.
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return kExitOk;
        }
        if (std::strcmp(a, "--version") == 0) {
            std::printf("dravonel-gui %s\n", DRAVONEL_VERSION);
            return kExitOk;
        }
        // Takes the next argument only when one follows and it is not empty; otherwise --home
        // falls through to the unknown-option branch and ends with status 2.
        if (std::strcmp(a, "--home") == 0 && i + 1 < argc && argv[i + 1][0] != 0) {
            options.home = argv[++i];
        } else if (std::strncmp(a, "--home=", 7) == 0 && a[7] != 0) {
            options.home = a + 7;
        } else if (std::strcmp(a, "--demo") == 0) {
            options.demo = true;
        } else if (std::strcmp(a, "--log") == 0) {
            options.keep_log = true;
        } else {
            std::fprintf(stderr, "dravonel-gui: unknown option '%s' (see dravonel-gui --help)\n",
                         a);
            return kExitUsage;
        }
    }
    // Checked before any QApplication exists, so a missing display ends with one line and status
    // 2.
    if (!display_available()) {
        std::fputs("dravonel-gui: no display (set DISPLAY or WAYLAND_DISPLAY)\n", stderr);
        return kExitUsage;
    }
    app::install_crash_report();
    QApplication application(argc, argv);
    QApplication::setApplicationName("dravonel");
    QApplication::setApplicationVersion(DRAVONEL_VERSION);
    QGuiApplication::setDesktopFileName("dravonel");
    QApplication::setWindowIcon(icon("dravonel"));
    int status = kExitOk;
    {
        Session session;
        status = session.open(options);
        // The event loop runs only after a successful open, and its exit code becomes the
        // program's.
        if (status == kExitOk) status = QApplication::exec();
    }
    return status;
}

}  // namespace gui
