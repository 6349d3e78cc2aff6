// When the main window's commands can be used: the buttons and menu
// entries that follow the selected node, and the greying of the context
// menus of the tree, the results list and the engine list.
#pragma once

#include "project/project_node.h"

namespace app {

// New Folder, New File and New URL: a folder with children whose top-level
// ancestor is neither the search root nor a URL link.
bool new_nodes_enabled(const project::ProjectNode* selected);
// Refresh: as New, and the node is a folder or a URL link.
bool refresh_enabled(const project::ProjectNode* selected);
// Verify: a node that is not an empty folder; with the focus on the results
// list, only while rows of it are selected.
bool verify_enabled(const project::ProjectNode* selected, bool results_focus, bool rows_selected);
// Play It and Buy It: the selected node is a file link.
bool file_link_selected(const project::ProjectNode* selected);

enum class MenuItem {
    kOpen,
    kOpenSource,
    kNew,
    kCopy,
    kPaste,
    kDelete,
    kRefresh,
    kDownload,
    kVerify,
    kSelectAll,
    kSelectNone,
    kSpider,     // the spider from the chosen page links
    kVerifyAll,  // every found file
};

// What a context menu is opened over.
struct MenuContext {
    const project::ProjectNode* item = nullptr;      // the row or item under it; null: none
    const project::ProjectNode* selected = nullptr;  // the selected node
    bool in_results = false;                         // the results list's menu
    bool job_running = false;
    bool paste_empty = false;  // nothing copied and no found file chosen
};

bool greyed(MenuItem item, const MenuContext& context);

// What a menu of the spider window's link list or file list is opened
// over. The entries that start a job, and Delete (a job may be working
// through the rows), wait while a job runs.
struct SpiderMenuContext {
    bool on_row = false;       // opened over a row
    bool rows_chosen = false;  // rows of the list are selected
    bool rows_held = false;    // the list has rows
    bool job_running = false;
    bool copy_empty = false;  // the copy buffer is empty
};

bool spider_greyed(MenuItem item, const SpiderMenuContext& context);

}  // namespace app
