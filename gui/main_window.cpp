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
#include "app/status.h"
#include "gui/about_box.h"
#include "gui/help_window.h"
#include "gui/icons.h"

namespace gui {

namespace {

constexpr int kMainMenu = 100;
constexpr int kTabControl = 1594;
constexpr int kMinimumSize = 360;

QString text_of(const char* text) {
    return QString::fromStdString(app::translated(text));
}

// A chosen file as the project's name: relative to the data directory when
// it lies there.
std::string project_name(const QString& chosen) {
    const QString relative = QDir::current().relativeFilePath(chosen);
    return (relative.startsWith("..") ? chosen : relative).toStdString();
}

}  // namespace

MainWindow::MainWindow()
    : page_(new MainPage), status_text_(new QLabel), counters_(new QLabel), busy_(new QLabel) {
    setObjectName("101");
    setMinimumSize(kMinimumSize, kMinimumSize);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QString::number(kTabControl));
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
    show_counters({});

    build_menu();
    app::install_front_end(this);
    show_title();
}

MainWindow::~MainWindow() {
    app::install_front_end(nullptr);
}

QAction* MainWindow::add_command(QMenu* menu, int id, const char* text) {
    QAction* a = menu->addAction(text_of(text));
    a->setObjectName(QString::number(id));
    return a;
}

QAction* MainWindow::command(int id) const {
    return menuBar()->findChild<QAction*>(QString::number(id));
}

void MainWindow::build_menu() {
    menuBar()->setObjectName(QString::number(kMainMenu));

    QMenu* file = menuBar()->addMenu(text_of("&File"));
    QAction* open = add_command(file, 1414, "&Open");
    open->setIcon(icon("open"));
    connect(open, &QAction::triggered, this, [this] { open_project(true); });
    QAction* made = add_command(file, 1415, "&New");
    made->setIcon(icon("new"));
    connect(made, &QAction::triggered, this, [this] { open_project(false); });
    QAction* save = add_command(file, 1419, "&Save");
    save->setIcon(icon("save"));
    connect(save, &QAction::triggered, this, [] { app::save_project(); });
    connect(add_command(file, 1417, "Save &As"), &QAction::triggered, this,
            &MainWindow::save_project_as);
    connect(add_command(file, 1416, "&Delete"), &QAction::triggered, this,
            [] { app::delete_project(); });
    // The separate upgrade program is no part of this system.
    add_command(file, 154, "&Upgrade")->setEnabled(false);
    file->addSeparator();
    connect(add_command(file, 263, "&Quit"), &QAction::triggered, this, &QWidget::close);

    // New nodes, copy and paste, delete, the link jobs over the chosen rows
    // and Select All come with the tree and list commands.
    QMenu* edit = menuBar()->addMenu(text_of("&Edit"));
    QMenu* added = edit->addMenu(text_of("&New"));
    add_command(added, 186, "&Folder")->setIcon(icon("new_folder"));
    add_command(added, 187, "Fil&e")->setIcon(icon("new_file"));
    add_command(added, 185, "&URL")->setIcon(icon("new_url"));
    add_command(edit, 1402, "&Copy");
    add_command(edit, 1403, "&Paste");
    add_command(edit, 156, "&Delete");
    edit->addSeparator();
    add_command(edit, 244, "&Refresh");
    add_command(edit, 252, "&Verify");
    add_command(edit, 253, "&Download");
    edit->addSeparator();
    add_command(edit, 259, "&Select All");
    for (QAction* a : added->actions()) a->setEnabled(false);
    for (QAction* a : edit->actions()) {
        if (a->menu() == nullptr && !a->isSeparator()) a->setEnabled(false);
    }

    // The status and spider windows come with their own windows.
    QMenu* window = menuBar()->addMenu(text_of("&Window"));
    add_command(window, 260, "&Status")->setEnabled(false);
    add_command(window, 189, "S&pider")->setEnabled(false);

    // The preferences dialog comes with the dialogs.
    QMenu* options = menuBar()->addMenu(text_of("&Options"));
    add_command(options, 261, "&Preferences")->setEnabled(false);

    QMenu* help = menuBar()->addMenu(text_of("&Help"));
    connect(add_command(help, 1423, "&About..."), &QAction::triggered, this,
            [this] { show_about(this); });
    QAction* topics = add_command(help, 1441, "&Help");
    topics->setShortcut(QKeySequence::HelpContents);
    connect(topics, &QAction::triggered, this, [this] {
        if (help_ != nullptr) help_->help_for_window(this);
    });
    help->addSeparator();
    // The web pages are the addresses of settings.dat.
    const std::pair<int, app::WebPage> pages[] = {{255, app::WebPage::kFormats},
                                                  {256, app::WebPage::kEngines},
                                                  {1412, app::WebPage::kFaq},
                                                  {257, app::WebPage::kSupport},
                                                  {258, app::WebPage::kHome}};
    const char* texts[] = {"File F&ormats", "&Search Engines", "&FAQ", "&Support", "&Home"};
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        const app::WebPage page = pages[i].second;
        connect(add_command(help, pages[i].first, texts[i]), &QAction::triggered, this,
                [page] { app::open_web_page(page); });
    }
}

void MainWindow::create_help_viewer() {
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
    if (!must_exist) how |= QFileDialog::DontConfirmOverwrite;
    const QString chosen =
        must_exist
            ? QFileDialog::getOpenFileName(this, title, QDir::currentPath(), "*.mws", nullptr, how)
            : QFileDialog::getSaveFileName(this, title, QDir::currentPath(), "*.mws", nullptr, how);
    if (chosen.isEmpty()) return;
    app::open_project(project_name(chosen), must_exist);
    page_->choose_folder(project::search_root());
}

void MainWindow::save_project_as() {
    const QString chosen =
        QFileDialog::getSaveFileName(this, text_of("Save As"), QDir::currentPath(), "*.mws",
                                     nullptr, QFileDialog::DontUseNativeDialog);
    if (!chosen.isEmpty()) app::save_project_as(project_name(chosen));
}

void MainWindow::status_text(const std::string& text) {
    status_text_->setText(QString::fromStdString(text));
}

void MainWindow::counters(const app::CounterView& c) {
    show_counters(c);
}

void MainWindow::show_counters(const app::CounterView& c) {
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
}

void MainWindow::busy(const std::string& field) {
    QString shown = QString::fromStdString(field);
    // The mark is a control character: drawn as a block it can be seen.
    shown.replace(QChar(app::kBusyMark), QChar(0x2588));
    busy_->setText(shown);
}

void MainWindow::search_buttons(bool running) {
    page_->show_search_button(running);
}

void MainWindow::job_started(app::JobKind /*kind*/) {
    page_->show_search_button(true);
}

void MainWindow::job_ended(app::JobKind /*kind*/, app::JobOutcome /*outcome*/) {
    page_->show_search_button(false);
    busy_->clear();
    emit job_ended_signal();
}

void MainWindow::profile_changed(const rules::EngineProfile& /*profile*/) {
    page_->refresh_engines();
}

void MainWindow::title_changed() {
    show_title();
}

void MainWindow::show_title() {
    setWindowTitle(QString::fromStdString(app::main_title()));
}

bool MainWindow::ask(const std::string& question) {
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
    box.exec();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!closed_) {
        closed_ = true;
        if (on_close) on_close();
    }
    event->accept();
}

}  // namespace gui
