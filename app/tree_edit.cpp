/*
 * Edits the project tree only through the project's change, append, insert, move and remove calls,
 * so observers see each step. Ids for folders and URL links come from the preference last_id. A
 * module-wide copy buffer holds detached field copies; paste_at copies them again, so one copy can
 * be pasted many times, and it falls back to the found-file selection callback when the buffer is
 * empty. Deletes ask only for folders and set the changed mark on the node's level before the node
 * goes.
 */
#include "app/tree_edit.h"

#include <cstdlib>
#include <utility>

#include "app/front_end.h"
#include "app/interface_texts.h"
#include "net/link_url.h"
#include "project/settings_tables.h"

namespace app {

namespace {

using project::ProjectNode;

std::vector<std::unique_ptr<ProjectNode>>& buffer() {
    static std::vector<std::unique_ptr<ProjectNode>> nodes;
    return nodes;
}

FoundFileSelection& selection_source() {
    static FoundFileSelection source;
    return source;
}

// Only the listed fields are copied; the new node has no parent and no children until a tree call
// places it.
std::unique_ptr<ProjectNode> copy_fields(const ProjectNode& from) {
    auto n = std::make_unique<ProjectNode>();
    n->name = from.name;
    n->url = from.url;
    n->source = from.source;
    n->order = from.order;
    n->date = from.date;
    n->status = from.status;
    n->type = from.type;
    n->marked = from.marked;
    n->genre = from.genre;
    n->id = from.id;
    n->has_children = from.has_children;
    n->size = from.size;
    n->value_v = from.value_v;
    n->value_0 = from.value_0;
    return n;
}

std::unique_ptr<ProjectNode> made(const char* name, project::NodeType type, int32_t id) {
    auto n = std::make_unique<ProjectNode>();
    n->name = translated(name);
    n->type = type;
    n->id = id;
    return n;
}

// The level a delete asks about: a folder takes its contents with it.
bool agreed_to_delete(const ProjectNode& node) {
    // Nodes other than folders are deleted without asking.
    return node.type != project::kFolder || front_end().ask(translated(kDeleteFolderQuestion));
}

void set_changed(ProjectNode* node) {
    // A node already marked is left alone, so no change is announced for it a second time.
    if (node->value_0 == 1) return;
    project::change_node(node, [](ProjectNode& n) { n.value_0 = 1; });
}

}  // namespace

int32_t next_node_id() {
    // Pre-increment: with last_id 41 the new node gets 42, and 42 is what stays stored.
    return ++project::preferences().last_id;
}

ProjectNode* new_url_link(ProjectNode* current, bool on_item) {
    ProjectNode* parent = nullptr;
    // Trace: for a file link inside folder F with on_item true, parent becomes F; with on_item
    // false it stays null, the top level, as it does for a null current.
    if (current == nullptr || current->type == project::kFolder) {
        if (on_item) parent = current;
    } else if (on_item) {
        parent = current->parent;
    }
    return project::append_node(parent, made("New URL", project::kUrlLink, next_node_id()));
}

ProjectNode* new_folder() {
    return project::append_node(nullptr, made("New Folder", project::kFolder, next_node_id()));
}

ProjectNode* new_file_link() {
    return project::append_node(nullptr, made("New File", project::kFileLink, 0));
}

void mark_level_changed(ProjectNode& node) {
    if (node.parent != nullptr) set_changed(node.parent);
    // Copied first: a change may be heard by views that read the level.
    std::vector<ProjectNode*> level;
    for (const auto& n : project::children_of(node.parent)) level.push_back(n.get());
    for (ProjectNode* n : level) set_changed(n);
}

bool delete_tree_node(ProjectNode* node) {
    if (node == nullptr || node == project::search_root() || !project::in_tree(node)) return false;
    // The question comes before any change, so declining leaves the marks and the tree as they
    // were.
    if (!agreed_to_delete(*node)) return false;
    // Marked while the node is still in its level, so the parent and the siblings, the node
    // included, get the mark.
    mark_level_changed(*node);
    project::remove_node(node);
    return true;
}

bool delete_rows(ProjectNode* selected, const std::vector<ProjectNode*>& rows) {
    if (selected == nullptr || !project::in_tree(selected)) return false;
    if (!agreed_to_delete(*selected)) return false;
    mark_level_changed(*selected);
    if (rows.empty()) {
        // The search root is never removed, even when it is the selected node.
        if (selected == project::search_root()) return false;
        project::remove_node(selected);
        return true;
    }
    bool any = false;
    for (ProjectNode* n : rows) {
        // A row may have gone with one before it (it was below it).
        if (n == project::search_root() || !project::in_tree(n)) continue;
        project::remove_node(n);
        any = true;
    }
    return any;
}

const std::vector<std::unique_ptr<ProjectNode>>& copy_buffer() {
    return buffer();
}

void copy_nodes(const std::vector<const ProjectNode*>& nodes) {
    std::vector<std::unique_ptr<ProjectNode>> copies;
    for (const ProjectNode* n : nodes) {
        if (n != nullptr) copies.push_back(copy_fields(*n));
    }
    buffer() = std::move(copies);
}

void clear_copy_buffer() {
    buffer().clear();
}

void set_found_file_selection(FoundFileSelection selection) {
    selection_source() = std::move(selection);
}

std::vector<const ProjectNode*> found_file_selection() {
    return selection_source() ? selection_source()() : std::vector<const ProjectNode*>{};
}

std::unique_ptr<ProjectNode> node_from_found_file(const ProjectNode& found) {
    // The spider's lists set only the fields a tree node has too; their
    // types are their own.
    auto n = copy_fields(found);
    n->type = net::LinkUrl(found.url).classify() == net::kLinkPage ? project::kUrlLink
                                                                   : project::kFileLink;
    return n;
}

bool paste_source_empty() {
    return buffer().empty() && found_file_selection().empty();
}

Pasted paste_at(ProjectNode* target) {
    Pasted pasted;
    if (target == nullptr || !project::in_tree(target)) return pasted;
    std::vector<std::unique_ptr<ProjectNode>> nodes;
    // Fresh copies on every paste: the buffer keeps its own nodes for later pastes.
    if (!buffer().empty()) {
        for (const auto& b : buffer()) nodes.push_back(copy_fields(*b));
    } else {
        for (const ProjectNode* f : found_file_selection())
            nodes.push_back(node_from_found_file(*f));
    }
    // At the head of the receiving level, in the order they were copied.
    int row_in_parent = 0;
    // Each destination has its own counter from 0, so nodes keep their copy order at the head of
    // each level: A and B pasted into a folder land at rows 0 and 1.
    int row_in_target = 0;
    for (auto& n : nodes) {
        // Decided per node: on a URL link target, copied URL links go beside it while copied file
        // links and folders go into it; into ends up as the last node's destination.
        const bool beside = target->type == project::kFileLink ||
                            (target->type == project::kUrlLink && n->type == project::kUrlLink);
        if (beside) {
            pasted.into = target->parent;
            project::insert_node(target->parent, row_in_parent++, std::move(n));
        } else {
            pasted.into = target;
            project::insert_node(target, row_in_target++, std::move(n));
        }
        pasted.any = true;
    }
    return pasted;
}

bool drop_node(ProjectNode* dragged, ProjectNode* target) {
    if (dragged == nullptr || dragged == project::search_root() || !project::in_tree(dragged)) {
        return false;
    }
    // Row -1 asks move_node for the end of the level.
    if (target == nullptr) return project::move_node(dragged, nullptr, -1);
    if (target == dragged) return false;
    if (target->type == project::kFileLink || target->type == project::kUrlLink) {
        // After the link: counted before the move, so a node from above it in
        // the same parent lands right after it all the same.
        return project::move_node(dragged, target->parent, project::row_of(target) + 1);
    }
    return project::move_node(dragged, target, -1);
}

void write_url(ProjectNode* node, const std::string& text, const UrlBaseline& chosen) {
    if (node == nullptr) return;
    project::change_node(node, [&](ProjectNode& n) {
        n.url = text;
        // The baseline status comes back only when the text matches the baseline url exactly; any
        // other text gives 0.
        n.status = text == chosen.url ? chosen.status : 0;
    });
}

void write_detail(ProjectNode* node, DetailField field, const std::string& text) {
    if (node == nullptr) return;
    if (field == DetailField::kUrl) {
        // The baseline is the node itself, so writing its current url keeps the status and any
        // other text sets it to 0.
        write_url(node, text, {node->url, node->status});
        return;
    }
    project::change_node(node, [&](ProjectNode& n) {
        switch (field) {
            case DetailField::kName:
                n.name = text;
                break;
            case DetailField::kUrl:  // above
                break;
            case DetailField::kSource:
                n.source = text;
                break;
            case DetailField::kSize:
                // Only leading digits count: "12kb" gives 12 and "abc" gives 0.
                n.size = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
                break;
        }
    });
}

void reset_tree_edit() {
    buffer().clear();
    // Emptying the callback makes found_file_selection return an empty list.
    selection_source() = nullptr;
}

}  // namespace app
