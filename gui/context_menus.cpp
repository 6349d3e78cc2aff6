// The context menus of the tree (200), the results list (205, with its New
// submenu 213) and the engine list (204), greyed by the application's
// rules. A menu pops up without a loop of its own; its entries carry their
// command ids as object names.
#include <QMenu>

#include "app/command_states.h"
#include "app/job_control.h"
#include "app/open_url.h"
#include "app/tree_edit.h"
#include "gui/icons.h"
#include "gui/main_page.h"
#include "gui/texts.h"

namespace gui {

namespace {

QAction* add(QMenu* menu, int id, const char* text, bool greyed) {
    QAction* a = menu->addAction(text_of(text));
    a->setObjectName(QString::number(id));
    a->setEnabled(!greyed);
    return a;
}

}  // namespace

QMenu* MainPage::start_menu(int id) {
    if (menu_ != nullptr) menu_->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::number(id));
    // Gone once it hides; a chosen entry has run by then.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu_ = menu;
    return menu;
}

void MainPage::show_menu(const QPoint& global) {
    menu_->popup(global);
}

void MainPage::tree_menu(const QPoint& at) {
    const QModelIndex index = tree_view_->indexAt(at);
    project::ProjectNode* item = ProjectTreeModel::node(index);
    // The menu acts on the item it was opened on: it becomes the current one.
    if (item != nullptr && tree_current() != item) tree_view_->setCurrentIndex(index);
    app::MenuContext c;
    c.item = item;
    c.selected = selected_;
    c.job_running = app::job_running();
    c.paste_empty = app::paste_source_empty();
    using app::MenuItem;
    QMenu* menu = start_menu(kTreeMenu);
    connect(add(menu, 351, "&Open", app::greyed(MenuItem::kOpen, c)), &QAction::triggered, this,
            [this, item] { open(item, false); });
    QMenu* made = menu->addMenu(text_of("&New"));
    const bool on_item = item != nullptr;
    connect(add(made, 250, "&Folder", false), &QAction::triggered, this, &MainPage::new_folder);
    connect(add(made, 313, "F&ile", false), &QAction::triggered, this, &MainPage::new_file);
    connect(add(made, 181, "&URL", false), &QAction::triggered, this,
            [this, on_item] { new_url(on_item); });
    made->actions()[0]->setIcon(icon("new_folder"));
    made->actions()[1]->setIcon(icon("new_file"));
    made->actions()[2]->setIcon(icon("new_url"));
    menu->addSeparator();
    connect(add(menu, 321, "&Copy", app::greyed(MenuItem::kCopy, c)), &QAction::triggered, this,
            [this] { copy(Focus::kTree); });
    connect(add(menu, 322, "&Paste", app::greyed(MenuItem::kPaste, c)), &QAction::triggered, this,
            [this] { paste(Focus::kTree); });
    connect(add(menu, 315, "Delete", app::greyed(MenuItem::kDelete, c)), &QAction::triggered, this,
            [this] { remove(Focus::kTree); });
    menu->addSeparator();
    connect(add(menu, 212, "&Refresh", app::greyed(MenuItem::kRefresh, c)), &QAction::triggered,
            this, [this] { link_job(app::JobKind::kRefresh, Focus::kTree); });
    show_menu(tree_view_->viewport()->mapToGlobal(at));
}

void MainPage::results_menu(const QPoint& at) {
    project::ProjectNode* item = sorted_.node(results_view_->indexAt(at));
    app::MenuContext c;
    c.item = item;
    c.selected = selected_;
    c.in_results = true;
    c.job_running = app::job_running();
    c.paste_empty = app::paste_source_empty();
    using app::MenuItem;
    QMenu* menu = start_menu(kResultsMenu);
    connect(add(menu, 221, "&Open", app::greyed(MenuItem::kOpen, c)), &QAction::triggered, this,
            [this] { open(selected_, false); });
    connect(add(menu, 241, "Open Source", app::greyed(MenuItem::kOpenSource, c)),
            &QAction::triggered, this, [this] { open(selected_, true); });
    menu->addSeparator();
    connect(add(menu, 222, "&Copy", app::greyed(MenuItem::kCopy, c)), &QAction::triggered, this,
            [this] { copy(Focus::kResults); });
    connect(add(menu, 223, "&Paste", app::greyed(MenuItem::kPaste, c)), &QAction::triggered, this,
            [this] { paste(Focus::kResults); });
    connect(add(menu, 224, "Delete", app::greyed(MenuItem::kDelete, c)), &QAction::triggered, this,
            [this] { remove(Focus::kResults); });
    menu->addSeparator();
    connect(add(menu, 226, "&Refresh", app::greyed(MenuItem::kRefresh, c)), &QAction::triggered,
            this, [this] { link_job(app::JobKind::kRefresh, Focus::kResults); });
    connect(add(menu, 242, "&Download", app::greyed(MenuItem::kDownload, c)), &QAction::triggered,
            this, [this] { link_job(app::JobKind::kDownload, Focus::kResults); });
    connect(add(menu, 227, "&Verify", app::greyed(MenuItem::kVerify, c)), &QAction::triggered, this,
            [this] { link_job(app::JobKind::kVerify, Focus::kResults); });
    menu->addSeparator();
    connect(add(menu, 232, "Select &All", app::greyed(MenuItem::kSelectAll, c)),
            &QAction::triggered, this, [this] { select_all(Focus::kResults); });
    QMenu* made = menu->addMenu(text_of("&New"));
    made->setObjectName("213");
    made->setEnabled(!app::greyed(MenuItem::kNew, c));
    connect(add(made, 228, "Folder", false), &QAction::triggered, this, &MainPage::new_folder);
    connect(add(made, 229, "File", false), &QAction::triggered, this, &MainPage::new_file);
    // The listed folder is the tree's current item: the new link goes in it.
    connect(add(made, 230, "URL", false), &QAction::triggered, this, [this] { new_url(true); });
    made->actions()[0]->setIcon(icon("new_folder"));
    made->actions()[1]->setIcon(icon("new_file"));
    made->actions()[2]->setIcon(icon("new_url"));
    show_menu(results_view_->viewport()->mapToGlobal(at));
}

void MainPage::engine_menu(const QPoint& at) {
    const QModelIndex index = engine_view_->indexAt(at);
    const app::EngineRow* row = engines_.row(index.row());
    QMenu* menu = start_menu(kEngineMenu);
    const std::string home = row != nullptr ? row->home : std::string();
    connect(add(menu, 219, "&Open", row == nullptr), &QAction::triggered, this,
            [home] { app::open_url_or_report(home); });
    menu->addSeparator();
    connect(add(menu, 231, "&Select None", false), &QAction::triggered, this, [this] {
        app::select_all_engines(false);
        engines_.refresh();
    });
    connect(add(menu, 216, "Select &All", false), &QAction::triggered, this,
            [this] { select_all(Focus::kEngines); });
    show_menu(engine_view_->viewport()->mapToGlobal(at));
}

}  // namespace gui
