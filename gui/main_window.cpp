/*
 * Implements the main window and its part as the application's front end. The constructor builds a
 * tab control holding the single page, a status bar of three labels and the timers and signal
 * connections, then installs the window as front end until the destructor removes it. Status text
 * and counters from the application are stored as pending and drawn together when the paced flush
 * timer fires, so a burst of updates costs one redraw. Job, profile and title events go to the
 * page and, once it exists, to the spider window. Questions, messages and folder choices go to the
 * optional sinks first and only otherwise to dialogs on screen.
 */
#include "gui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTabWidget>

#include "app/browser.h"
#include "app/interface_texts.h"
#include "app/job_control.h"
#include "app/project_commands.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/status.h"
#include "gui/database_dialog.h"
#include "gui/help_window.h"
#include "gui/spider_window.h"
#include "gui/status_window.h"
#include "gui/texts.h"

namespace gui {

namespace {

constexpr int kTabControl = 1594;
constexpr int kMinimumSize = 360;

// A chosen file as the project's name: relative to the data directory when
// it lies there.
std::string project_name(const QString& chosen) {
    // Example: with the current directory at /work, choosing /work/songs.mws gives songs.mws.
    // Choosing /music/songs.mws gives ../music/songs.mws, which starts with "..", so the full
    // chosen path is kept instead.
    const QString relative = QDir::current().relativeFilePath(chosen);
    return (relative.startsWith("..") ? chosen : relative).toStdString();
}

}  // namespace

MainWindow::MainWindow()
    : page_(new MainPage),
      status_text_(new QLabel),
      counters_(new QLabel),
      busy_(new QLabel),
      status_(new StatusWindow(this)) {
    setObjectName("101");
    setMinimumSize(kMinimumSize, kMinimumSize);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QString::number(kTabControl));
    // The tab control reparents the page, which was made without a parent, so from here the
    // window's widget tree owns it.
    tabs->addTab(page_, QString());
    // One page: its tab would only take room.
    tabs->tabBar()->hide();
    tabs->setDocumentMode(true);
    setCentralWidget(tabs);

    status_text_->setObjectName("status_text");
    counters_->setObjectName("counters");
    busy_->setObjectName("busy");
    busy_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    statusBar()->addWidget(status_text_, 1);
    statusBar()->addPermanentWidget(counters_);
    statusBar()->addPermanentWidget(busy_);
    // Draws the counters label once with a default-constructed CounterView, so the label has text
    // before any job reports.
    show_counters({});

    // Single-shot, so database_too_large can post the check with a zero delay and it runs once.
    startup_check_.setSingleShot(true);
    connect(&startup_check_, &QTimer::timeout, this, &MainWindow::startup_check);
    connect(this, &MainWindow::database_maintenance_wanted, this,
            [this] { open_database_maintenance(this); });
    // Each paced flush shows whatever text and counters piled up since the last one.
    connect(&status_flush_, &QTimer::timeout, this, &MainWindow::show_pending_status);
    build_menu();
    build_tool_bar();
    connect(page_, &MainPage::commands_changed, this, &MainWindow::update_commands);
    connect(page_, &MainPage::spider_wanted, this, &MainWindow::open_spider_window);
    // Sets the commands' enabled state once, before the page first signals a change.
    update_commands();
    // From here on the application reaches this window through app::FrontEnd. The destructor
    // installs nullptr, so no call arrives at a destroyed window.
    app::install_front_end(this);
    show_title();
}

MainWindow::~MainWindow() {
    app::install_front_end(nullptr);
}

void MainWindow::create_help_viewer() {
    // Replaces any viewer made before. help_window_open reports false until this has run.
    help_ = std::make_unique<HelpViewer>(this);
}

bool MainWindow::help_window_open() {
    return help_ != nullptr && help_->is_open();
}

std::optional<std::string> MainWindow::detect_browser() {
    return app::find_desktop_browser();
}

void MainWindow::open_project(bool must_exist) {
    const QString title = text_of(must_exist ? "Open Existing Project" : "Open New Project");
    QFileDialog::Options how = QFileDialog::DontUseNativeDialog;
    // The new-project chooser uses a save dialog only to name a file, so picking a file that
    // already exists must not raise an overwrite question.
    if (!must_exist) how |= QFileDialog::DontConfirmOverwrite;
    const QString chosen =
        must_exist
            ? QFileDialog::getOpenFileName(this, title, QDir::currentPath(), "*.mws", nullptr, how)
            : QFileDialog::getSaveFileName(this, title, QDir::currentPath(), "*.mws", nullptr, how);
    // An empty result means the dialog was cancelled, and nothing is opened.
    if (chosen.isEmpty()) return;
    app::open_project(project_name(chosen), must_exist);
    // The tree then shows the search root of the project just opened.
    page_->choose_folder(project::search_root());
}

void MainWindow::save_project_as() {
    const QString chosen =
        QFileDialog::getSaveFileName(this, text_of("Save As"), QDir::currentPath(), "*.mws",
                                     nullptr, QFileDialog::DontUseNativeDialog);
    if (!chosen.isEmpty()) app::save_project_as(project_name(chosen));
}

void MainWindow::open_spider_window() {
    // Made on first use and kept, so later opens reuse the same window and its state.
    if (spider_ == nullptr) spider_ = std::make_unique<SpiderWindow>(this);
    spider_->open(page_->selected());
}

void MainWindow::status_text(const std::string& text) {
    // Only the latest text survives until the flush. schedule starts the paced timer unless it is
    // already running.
    pending_text_ = QString::fromStdString(text);
    status_flush_.schedule();
}

void MainWindow::counters(const app::CounterView& c) {
    pending_counters_ = c;
    status_flush_.schedule();
    // The status window gets the counters at once, without pacing; only the status bar waits for
    // the flush.
    status_->set_counters(c);
}

void MainWindow::show_pending_status() {
    if (pending_text_) {
        status_text_->setText(*pending_text_);
        if (spider_ != nullptr) spider_->show_status(*pending_text_);
    }
    if (pending_counters_) show_counters(*pending_counters_);
    // Both are cleared after showing, so a later flush with nothing new leaves the labels as they
    // are.
    pending_text_.reset();
    pending_counters_.reset();
}

void MainWindow::connection_row(std::size_t slot, const std::string& text) {
    status_->set_row(slot, text);
}

void MainWindow::status_window(bool open) {
    if (open) {
        // The status window opens over the project tree, which is found by its object name, the
        // tree's control id.
        status_->open_over(page_->findChild<QWidget*>(QString::number(kProjectTree)));
    } else {
        status_->hide();
    }
}

std::optional<std::string> MainWindow::choose_directory(const std::string& start) {
    // While a sink is set, it alone answers and no dialog appears.
    if (directory_sink) return directory_sink(start);
    const QString chosen = QFileDialog::getExistingDirectory(
        this, text_of("Select directory"), QString::fromStdString(start),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // Cancelling the chooser gives an empty string, which is reported as no directory.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

void MainWindow::show_counters(const app::CounterView& c) {
    // The ten arguments fill %1 to %10 in order, a label before each counter. The spider window
    // then gets the same finished text.
    counters_->setText(QString("%1 %2   %3 %4   %5 %6   %7 %8   %9 %10")
                           .arg(text_of("Files"))
                           .arg(c.files)
                           .arg(text_of("Visited"))
                           .arg(c.visited)
                           .arg(text_of("Links"))
                           .arg(c.links)
                           .arg(text_of("Bad"))
                           .arg(c.bad)
                           .arg(text_of("Bytes"))
                           .arg(c.bytes));
    if (spider_ != nullptr) spider_->show_counters(counters_->text());
}

void MainWindow::busy(const std::string& field) {
    QString shown = QString::fromStdString(field);
    // The mark is a control character: drawn as a block it can be seen.
    shown.replace(QChar(app::kBusyMark), QChar(0x2588));
    busy_->setText(shown);
}

void MainWindow::search_buttons(bool running) {
    page_->show_search_button(running);
    if (spider_ != nullptr) spider_->show_start_button(running);
}

void MainWindow::job_started(app::JobKind kind) {
    page_->show_search_button(true);
    if (spider_ != nullptr) spider_->job_started(kind);
}

void MainWindow::job_ended(app::JobKind /*kind*/, app::JobOutcome outcome) {
    page_->show_search_button(false);
    if (spider_ != nullptr) spider_->show_start_button(false);
    busy_->clear();
    // Shows the last text and counters at once instead of waiting for the paced flush, so the
    // final state is on screen when the signal goes out.
    show_pending_status();
    emit job_ended_signal(static_cast<int>(outcome));
}

void MainWindow::profile_changed(const rules::EngineProfile& /*profile*/) {
    // The profile itself is not used; the engine list reads its rows again.
    page_->refresh_engines();
}

void MainWindow::title_changed() {
    show_title();
}

void MainWindow::show_title() {
    setWindowTitle(QString::fromStdString(app::main_title()));
}

bool MainWindow::ask(const std::string& question) {
    if (question_sink) return question_sink(question);
    // Any answer other than Yes counts as no.
    return QMessageBox::question(this, text_of("Confirmation"), QString::fromStdString(question),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void MainWindow::message_box(const std::string& caption, const std::string& text) {
    if (message_sink) {
        message_sink(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok, this);
    // Modal: this returns only after the box is closed.
    box.exec();
}

void MainWindow::database_too_large() {
    // The check runs once the window shows, as a command posted to itself.
    startup_check_.start(0);
}

void MainWindow::startup_check() {
    // The size is tested again when the posted check runs, so the dialog opens only if the
    // database is still too large at that point.
    if (app::files_database_too_large()) emit database_maintenance_wanted();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The start sound plays on the first show only, not when the window is shown again after being
    // hidden.
    if (!shown_) {
        shown_ = true;
        app::play_event_sound(app::SoundEvent::kProgramStart);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A second close event runs nothing again, and the event is accepted either way.
    if (!closed_) {
        closed_ = true;
        // Its place goes into the preferences the close sequence saves.
        if (spider_ != nullptr) {
            spider_->record_placement_now();
            spider_->hide();
        }
        if (on_close) on_close();
    }
    event->accept();
}

}  // namespace gui
