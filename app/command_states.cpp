/*
 * Decides, from the selected project node and a few flags, whether main-window commands and
 * context-menu entries are usable. Each function is a stateless check: greyed answers for the tree
 * and results menus, and spider_greyed for the spider window's lists.
 */
#include "app/command_states.h"

namespace app {

namespace {

using project::ProjectNode;

// Expects a non-null node and climbs parent links to its tree's top.
const ProjectNode* top_ancestor(const ProjectNode* n) {
    while (n->parent != nullptr) n = n->parent;
    return n;
}

bool empty_folder(const ProjectNode* n) {
    return n->type == project::kFolder && n->children.empty();
}

}  // namespace

// Example: a folder with children under a top-level folder is enabled; the same folder under the
// search root, or a childless folder, is not.
bool new_nodes_enabled(const ProjectNode* selected) {
    if (selected == nullptr || selected->type != project::kFolder) return false;
    const ProjectNode* top = top_ancestor(selected);
    if (top->type == project::kSearchRoot || top->type == project::kUrlLink) return false;
    return !selected->children.empty();
}

bool refresh_enabled(const ProjectNode* selected) {
    return new_nodes_enabled(selected) &&
           (selected->type == project::kUrlLink || selected->type == project::kFolder);
}

bool verify_enabled(const ProjectNode* selected, bool results_focus, bool rows_selected) {
    if (selected == nullptr || empty_folder(selected)) return false;
    return !results_focus || rows_selected;
}

bool file_link_selected(const ProjectNode* selected) {
    return selected != nullptr && selected->type == project::kFileLink;
}

bool greyed(MenuItem item, const MenuContext& c) {
    const ProjectNode* on = c.item;
    // root is true only for the search root node itself.
    const bool root = on != nullptr && on->type == project::kSearchRoot;
    switch (item) {
        case MenuItem::kOpen:
            return on == nullptr || root || on->type == project::kFolder ||
                   on->type == project::kUrlLink;
        case MenuItem::kOpenSource:
            return on == nullptr;
        case MenuItem::kCopy:
        case MenuItem::kDelete:
            return on == nullptr || root;
        case MenuItem::kPaste:
            return c.paste_empty;
        case MenuItem::kRefresh:
            return c.job_running || (on != nullptr && empty_folder(on));
        case MenuItem::kDownload:
        case MenuItem::kVerify:
            return c.job_running;
        // New is greyed only in the results menu, when the selected node is a URL link or the
        // search root.
        case MenuItem::kNew:
            return c.in_results && c.selected != nullptr &&
                   (c.selected->type == project::kUrlLink ||
                    c.selected->type == project::kSearchRoot);
        // These four entries are never greyed here.
        case MenuItem::kSelectAll:
        case MenuItem::kSelectNone:
        case MenuItem::kSpider:
        case MenuItem::kVerifyAll:
            return false;
    }
    return false;
}

bool spider_greyed(MenuItem item, const SpiderMenuContext& c) {
    switch (item) {
        case MenuItem::kOpen:
        case MenuItem::kOpenSource:
            return !c.on_row;
        case MenuItem::kCopy:
            return !c.rows_chosen;
        case MenuItem::kPaste:
            return c.copy_empty || c.job_running;
        case MenuItem::kDelete:
        case MenuItem::kSpider:
        case MenuItem::kVerify:
        case MenuItem::kDownload:
            return !c.rows_chosen || c.job_running;
        case MenuItem::kVerifyAll:
            return !c.rows_held || c.job_running;
        case MenuItem::kSelectAll:
            return !c.rows_held;
        // Always greyed in the spider lists.
        case MenuItem::kNew:
        case MenuItem::kRefresh:
        case MenuItem::kSelectNone:
            return true;
    }
    // Reached only for a value outside the enumeration.
    return true;
}

}  // namespace app
