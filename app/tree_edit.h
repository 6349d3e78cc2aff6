// Editing the project tree from the main window: new nodes with their ids,
// delete with its question and the changed marks, the copy buffer and
// paste, moving a dragged node, and the detail fields written back into a
// node. Every change goes through the tree's announced operations, so the
// views follow.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "project/project_node.h"

namespace app {

// New nodes ------------------------------------------------------------------
// A URL link "New URL" with the next id. current is the tree's current
// item; on_item: the command came from a context menu opened on it. Under
// current when it is a folder (from its menu) or absent, the top level
// otherwise; under current's parent when it is any other node (the top
// level unless from its menu).
project::ProjectNode* new_url_link(project::ProjectNode* current, bool on_item);
// A folder "New Folder" with the next id, at the end of the top level.
project::ProjectNode* new_folder();
// A file link "New File", id 0, at the end of the top level.
project::ProjectNode* new_file_link();
// The preference maxid raised by one: the id of the next folder or URL link.
int32_t next_node_id();

// Delete --------------------------------------------------------------------
inline constexpr const char* kDeleteFolderQuestion =
    "You are about to delete an entire Folder, and its contents. Do you wish to proceed?";
// The parent of node and every node at its level get the changed mark.
void mark_level_changed(project::ProjectNode& node);
// The tree's current node: never the search root; a folder only when the
// front end agrees to the question. False when nothing was deleted.
bool delete_tree_node(project::ProjectNode* node);
// The results list's rows (its selected node is selected): asks when
// selected is a folder; without rows the selected node itself goes.
bool delete_rows(project::ProjectNode* selected, const std::vector<project::ProjectNode*>& rows);

// Copy and paste ------------------------------------------------------------
// The nodes copied last (fields only, no children).
const std::vector<std::unique_ptr<project::ProjectNode>>& copy_buffer();
void copy_nodes(const std::vector<const project::ProjectNode*>& nodes);
void clear_copy_buffer();
// The spider window's chosen found files, offered to Paste when the copy
// buffer is empty. The spider window installs it; null: none.
using FoundFileSelection = std::function<std::vector<const project::ProjectNode*>()>;
void set_found_file_selection(FoundFileSelection selection);
std::vector<const project::ProjectNode*> found_file_selection();
// A found file as a node of the tree: its fields, a URL link when its
// address is a page, else a file link.
std::unique_ptr<project::ProjectNode> node_from_found_file(const project::ProjectNode& found);
// Nothing to paste: the copy buffer and the found-file selection are empty.
bool paste_source_empty();
// Copies of the buffer (or of the found-file selection) at target: before
// the first child of target's parent when target is a file link or both
// are URL links, else before the first child of target. The folder that
// received them; null when nothing was pasted (no target, nothing to paste).
struct Pasted {
    project::ProjectNode* into = nullptr;  // the receiving parent (null: the top level)
    bool any = false;
};
Pasted paste_at(project::ProjectNode* target);

// Moving ----------------------------------------------------------------------
// A dragged node dropped on target: into a folder or the root at its end;
// beside a file or URL link, directly after it; null: the end of the top
// level. The search root never moves. False when nothing moved.
bool drop_node(project::ProjectNode* dragged, project::ProjectNode* target);

// Detail fields ------------------------------------------------------------
enum class DetailField { kName, kUrl, kSource, kSize };
// The field's text written into the node; a url that differs from the node's
// resets its status to 0, the same url leaves it.
void write_detail(project::ProjectNode* node, DetailField field, const std::string& text);

// The url and status a node had when the fields were filled from it.
struct UrlBaseline {
    std::string url;
    uint16_t status = 0;
};
// The URL field's text, as it is typed: while it differs from the address
// the node had when chosen its status is 0; typed back to that address the
// node has its status again, so retyping the same address changes nothing.
void write_url(project::ProjectNode* node, const std::string& text, const UrlBaseline& chosen);

// Forgets the copy buffer and the found-file selection.
void reset_tree_edit();

}  // namespace app
