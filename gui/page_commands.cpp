// The main page's commands: new nodes, copy, paste, delete, the link jobs,
// Select All, and opening nodes in the browser.
#include <QItemSelectionModel>

#include "app/job_control.h"
#include "app/link_jobs.h"
#include "app/open_url.h"
#include "app/order_pages.h"
#include "app/tree_edit.h"
#include "gui/main_page.h"

namespace gui {

// Null means the application made no node. Otherwise the node is chosen as the folder, scrolled
// into view and, when asked, its name opened in the tree's in-place editor.
void MainPage::show_new(project::ProjectNode* node, bool edit_name) {
    if (node == nullptr) return;
    choose_folder(node);
    tree_view_->scrollTo(tree_.index_of(node));
    if (edit_name) tree_view_->edit(tree_.index_of(node));
}

void MainPage::new_folder() {
    show_new(app::new_folder(), true);
}

// File links are made without opening a name editor.
void MainPage::new_file() {
    show_new(app::new_file_link(), false);
}

void MainPage::new_url(bool on_item) {
    show_new(app::new_url_link(tree_current(), on_item), true);
}

void MainPage::copy(Focus on) {
    // Copies the rows chosen in the results list, or the tree's current node. Any other focus
    // copies nothing, and app::copy_nodes is then not called.
    std::vector<const project::ProjectNode*> nodes;
    if (on == Focus::kResults) {
        for (const project::ProjectNode* n : chosen_rows()) nodes.push_back(n);
    } else if (on == Focus::kTree && tree_current() != nullptr) {
        nodes.push_back(tree_current());
    }
    if (!nodes.empty()) app::copy_nodes(nodes);
}

void MainPage::paste(Focus on) {
    // The target stays null when the focus is on neither list, and app::paste_at decides what that
    // means.
    project::ProjectNode* target = nullptr;
    if (on == Focus::kResults) target = selected_;
    if (on == Focus::kTree) target = tree_current();
    const app::Pasted pasted = app::paste_at(target);
    if (!pasted.any) return;
    // The tree model takes in the pasted nodes before the node pasted into is looked up and
    // expanded.
    tree_.flush();
    if (pasted.into != nullptr) tree_view_->expand(tree_.index_of(pasted.into));
}

void MainPage::remove(Focus on) {
    if (on == Focus::kResults) {
        app::delete_rows(selected_, chosen_rows());
    } else {
        app::delete_tree_node(tree_current());
    }
    // What was deleted took the selection with it; the tree's current item
    // is the one to show.
    if (selected_ == nullptr) {
        if (project::ProjectNode* now = tree_current()) tree_chosen(tree_.index_of(now));
    }
    show_details();
}

void MainPage::link_job(app::JobKind kind, Focus on) {
    // On the results list the job covers all rows of the shown folder, with the chosen rows passed
    // beside them. Without a folder nothing starts.
    if (on == Focus::kResults) {
        project::ProjectNode* folder = results_.folder();
        if (folder == nullptr) return;
        app::start_job(app::job_request(kind, app::rows_of(*folder), chosen_rows()));
        return;
    }
    // Download acts on the node chosen in the results; every other job acts on the tree's current
    // node.
    project::ProjectNode* node = kind == app::JobKind::kDownload ? selected_ : tree_current();
    if (node == nullptr) return;
    // Folders and the search root run as folder jobs, except Refresh, which refreshes the node
    // itself.
    if (node->type == project::kFolder || node->type == project::kSearchRoot) {
        if (kind == app::JobKind::kRefresh) {
            app::refresh_node(*node);
        } else {
            app::start_job(app::folder_job(kind, *node));
        }
        return;
    }
    switch (kind) {
        case app::JobKind::kVerify:
            app::verify_node(*node);
            break;
        case app::JobKind::kRefresh:
            app::refresh_node(*node);
            break;
        case app::JobKind::kDownload:
            app::download_node(*node);
            break;
        // Any other kind does nothing on a single node.
        default:
            break;
    }
}

void MainPage::verify_all() {
    project::ProjectNode* folder = results_.folder();
    if (folder == nullptr) return;
    const std::vector<project::ProjectNode*> rows = app::rows_of(*folder);
    // All rows are passed both as the rows and as the chosen ones, so every row is verified.
    app::start_job(app::job_request(app::JobKind::kVerify, rows, rows));
}

void MainPage::select_all(Focus on) {
    if (on == Focus::kEngines) {
        app::select_all_engines(true);
        engines_.refresh();
        return;
    }
    // Any focus except the engine list selects every row of the results list, which takes the
    // focus first.
    results_view_->setFocus();
    results_view_->selectAll();
}

void MainPage::open(const project::ProjectNode* node, bool source) {
    if (node == nullptr) return;
    app::open_url_or_report(source ? node->source : node->url);
}

void MainPage::play_it() {
    if (selected_ == nullptr) return;
    for (const app::Opening& o : app::play_it(*selected_)) {
        // Stops at the first opening that fails, leaving the later ones unopened.
        if (!app::open_url_or_report(o.address, o.new_window)) return;
    }
}

void MainPage::buy_it() {
    if (selected_ == nullptr) return;
    const std::string page = app::buy_it(*selected_);
    // An empty page means there is nothing to open for this node.
    if (!page.empty()) app::open_url_or_report(page);
}

}  // namespace gui
