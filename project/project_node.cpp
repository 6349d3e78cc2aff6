/*
 * Keeps the one project tree and every change to it: each node owns its children, the tree's top
 * vector owns the top-level nodes, and each node's row caches its index among its siblings. A
 * changing operation wraps the vector change in an about-to/done pair sent to a copy of the
 * observer list, but only when the parent is the top level or lies in the tree, so a subtree still
 * being built changes silently. After each insert, erase or move the rows are renumbered from the
 * first index that shifted. row_of trusts the cached row only after checking it, and the queries
 * read the same shared tree.
 */
#include "project/project_node.h"

#include <algorithm>
#include <iterator>

namespace project {

// Descendants are gathered into a flat list and each node's children vector is emptied before that
// node dies, so its own destructor finds nothing to free and the call stack stays flat however
// deep the tree is.
ProjectNode::~ProjectNode() {
    // Deep trees are taken apart without recursion.
    std::vector<std::unique_ptr<ProjectNode>> pending;
    for (auto& c : children) pending.push_back(std::move(c));
    children.clear();
    while (!pending.empty()) {
        std::unique_ptr<ProjectNode> n = std::move(pending.back());
        pending.pop_back();
        for (auto& c : n->children) pending.push_back(std::move(c));
        n->children.clear();
    }
}

// A function-local static, so there is one tree for the program, built on first use.
ProjectTree& project_tree() {
    static ProjectTree tree;
    return tree;
}

namespace {

using Level = std::vector<std::unique_ptr<ProjectNode>>;

// A null parent means the top-level vector.
Level& level_of(ProjectNode* parent) {
    return parent != nullptr ? parent->children : project_tree().top;
}

// Only entries from from onward shifted, so earlier rows stay as they are; inserting at 2 into
// five nodes rewrites rows 2 to 5.
void renumber(Level& level, std::size_t from) {
    for (std::size_t i = from; i < level.size(); ++i) level[i]->row = static_cast<int32_t>(i);
}

// A copy of the list: an observer may come or go while it is told.
template <typename Tell>
void announce(Tell tell) {
    const std::vector<TreeObserver*> observers = project_tree().observers;
    for (TreeObserver* o : observers) tell(*o);
}

// The top level is always watched; a parent outside the tree, such as a subtree not yet inserted,
// is not.
bool shown(const ProjectNode* parent) {
    return parent == nullptr || in_tree(parent);
}

// The removed nodes are freed once the observers heard that they went.
void remove_rows(ProjectNode* parent, int first, int last) {
    const bool tell = shown(parent);
    if (tell) announce([&](TreeObserver& o) { o.about_to_remove(parent, first, last); });
    Level& level = level_of(parent);
    // first..last are inclusive, hence last + 1; the caller must pass 0 <= first <= last < size.
    const auto from = level.begin() + first;
    const auto to = level.begin() + last + 1;
    Level gone(std::make_move_iterator(from), std::make_move_iterator(to));
    level.erase(from, to);
    // The later siblings moved up by last - first + 1.
    renumber(level, static_cast<std::size_t>(first));
    if (tell) announce([&](TreeObserver& o) { o.remove_done(parent, first, last); });
}

}  // namespace

ProjectNode* search_root() {
    ProjectTree& t = project_tree();
    // Null on an empty top level, and when the first node is not of the search root type.
    if (t.top.empty() || t.top[0]->type != kSearchRoot) return nullptr;
    return t.top[0].get();
}

void clear_tree() {
    // The reset is announced even when the tree is already empty.
    announce([](TreeObserver& o) { o.about_to_reset(); });
    project_tree().top.clear();
    announce([](TreeObserver& o) { o.reset_done(); });
}

ProjectNode* insert_search_root() {
    auto root = std::make_unique<ProjectNode>();
    root->name = "Search";
    root->type = kSearchRoot;
    root->id = kSearchRootId;
    ProjectNode* r = root.get();
    Level& top = project_tree().top;
    announce([](TreeObserver& o) { o.about_to_insert(nullptr, 0, 0); });
    top.insert(top.begin(), std::move(root));
    // Every existing top-level node moved down one, so all rows are rewritten from 0.
    renumber(top, 0);
    announce([](TreeObserver& o) { o.insert_done(nullptr, 0, 0); });
    return r;
}

ProjectNode* append_node(ProjectNode* parent, std::unique_ptr<ProjectNode> node) {
    Level& level = level_of(parent);
    // Appended at the end, so no sibling's row changes and no renumbering is needed.
    const int row = static_cast<int>(level.size());
    const bool tell = shown(parent);
    if (tell) announce([&](TreeObserver& o) { o.about_to_insert(parent, row, row); });
    ProjectNode* n = node.get();
    n->parent = parent;
    n->row = row;
    level.push_back(std::move(node));
    if (tell) announce([&](TreeObserver& o) { o.insert_done(parent, row, row); });
    return n;
}

ProjectNode* insert_node(ProjectNode* parent, int row, std::unique_ptr<ProjectNode> node) {
    Level& level = level_of(parent);
    const int size = static_cast<int>(level.size());
    // Out-of-range rows go last: row -1 or 9 among 4 children gives 4.
    int at = row < 0 || row > size ? size : row;
    // Row 0 at the top level would come before the search root, so it becomes 1.
    if (parent == nullptr && at == 0 && search_root() != nullptr) at = 1;
    const bool tell = shown(parent);
    if (tell) announce([&](TreeObserver& o) { o.about_to_insert(parent, at, at); });
    ProjectNode* n = node.get();
    n->parent = parent;
    level.insert(level.begin() + at, std::move(node));
    // This also sets the new node's own row.
    renumber(level, static_cast<std::size_t>(at));
    if (tell) announce([&](TreeObserver& o) { o.insert_done(parent, at, at); });
    return n;
}

void remove_node(ProjectNode* node) {
    // Once this returns, node has been freed, so the caller's pointer must not be used again.
    const int row = row_of(node);
    if (row < 0) return;
    remove_rows(node->parent, row, row);
}

void remove_children(ProjectNode* node) {
    // With no children there is nothing to announce; the range 0..-1 would be invalid.
    if (node == nullptr || node->children.empty()) return;
    remove_rows(node, 0, static_cast<int>(node->children.size()) - 1);
}

bool move_node(ProjectNode* node, ProjectNode* new_parent, int row) {
    if (node == nullptr || node == search_root() || !in_tree(node) || !shown(new_parent)) {
        return false;
    }
    // If node is new_parent or one of its ancestors, the move would hang node inside itself and
    // cut that subtree off the tree.
    for (const ProjectNode* p = new_parent; p != nullptr; p = p->parent) {
        if (p == node) return false;
    }
    Level& to = level_of(new_parent);
    const int size = static_cast<int>(to.size());
    int before = row < 0 || row > size ? size : row;
    if (new_parent == nullptr && before == 0 && search_root() != nullptr) before = 1;
    ProjectNode* old_parent = node->parent;
    const int from = row_of(node);
    // The node would land where it already is: at row 2, before 2 or before 3 both leave it at 2,
    // so true is returned unannounced.
    if (old_parent == new_parent && (before == from || before == from + 1)) return true;
    announce([&](TreeObserver& o) { o.about_to_move(old_parent, from, from, new_parent, before); });
    Level& level = level_of(old_parent);
    // The node is taken out of its slot before the erase, so it survives the erase.
    std::unique_ptr<ProjectNode> owned = std::move(level[static_cast<std::size_t>(from)]);
    level.erase(level.begin() + from);
    // Within one parent the rows after the node moved up by one.
    const int at = old_parent == new_parent && before > from ? before - 1 : before;
    // From row 1 to before 4 in the same list gives at = 3.
    to.insert(to.begin() + at, std::move(owned));
    node->parent = new_parent;
    if (&level == &to) {
        // In one list, every row between from and at shifts, so renumbering starts at the smaller
        // of the two; from 4 to 1 rewrites rows 1 to 4 onward.
        renumber(to, static_cast<std::size_t>(std::min(from, at)));
    } else {
        renumber(level, static_cast<std::size_t>(from));
        renumber(to, static_cast<std::size_t>(at));
    }
    announce([&](TreeObserver& o) { o.move_done(old_parent, from, from, new_parent, before); });
    return true;
}

void change_node(ProjectNode* node, const std::function<void(ProjectNode&)>& change) {
    if (node == nullptr) return;
    // in_tree comes first because row_of also finds rows inside a detached subtree, which must
    // change unannounced.
    const int row = in_tree(node) ? row_of(node) : -1;
    if (row < 0) {
        change(*node);
        return;
    }
    ProjectNode* parent = node->parent;
    announce([&](TreeObserver& o) { o.about_to_change(parent, row, row); });
    change(*node);
    announce([&](TreeObserver& o) { o.change_done(parent, row, row); });
}

const Level& children_of(const ProjectNode* parent) {
    return parent != nullptr ? parent->children : project_tree().top;
}

int row_of(const ProjectNode* node) {
    if (node == nullptr) return -1;
    const Level& level = children_of(node->parent);
    const auto kept = static_cast<std::size_t>(node->row);
    // row >= 0 is tested before kept is used, and the pointer comparison catches a stale cached
    // row; otherwise a linear search decides.
    if (node->row >= 0 && kept < level.size() && level[kept].get() == node) return node->row;
    for (std::size_t i = 0; i < level.size(); ++i) {
        if (level[i].get() == node) return static_cast<int>(i);
    }
    return -1;
}

// A detached subtree's root also has a null parent but is not in the top vector, so row_of gives
// -1 for it.
bool in_tree(const ProjectNode* node) {
    if (node == nullptr) return false;
    while (node->parent != nullptr) node = node->parent;
    return row_of(node) >= 0;
}

bool within_rows(const ProjectNode& node, const ProjectNode* parent, int first, int last) {
    // The node itself or the first ancestor whose parent is parent decides; with a null parent
    // that is the node's topmost ancestor.
    for (const ProjectNode* n = &node; n != nullptr; n = n->parent) {
        if (n->parent == parent) {
            const int row = row_of(n);
            return row >= first && row <= last;
        }
    }
    return false;
}

std::vector<ProjectNode*> marked_from(ProjectNode* first) {
    std::vector<ProjectNode*> marked;
    if (first == nullptr) return marked;
    const Level& level = children_of(first->parent);
    bool reached = false;
    for (const auto& node : level) {
        // Once first is met, reached stays true, so earlier siblings are skipped; if first is not
        // in its parent's list, the result is empty.
        reached = reached || node.get() == first;
        if (reached && node->marked != 0) marked.push_back(node.get());
    }
    return marked;
}

ProjectNode* find_by_path(std::string_view path) {
    const std::vector<std::unique_ptr<ProjectNode>>* level = &project_tree().top;
    ProjectNode* found = nullptr;
    while (true) {
        // Each segment is matched at one level; "Rock/Live" finds "Rock" at the top, then "Live"
        // among its children. An empty segment, as in "Rock/", matches only a node with an empty
        // name.
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        found = nullptr;
        for (const auto& n : *level) {
            if (n->name == name) {
                found = n.get();
                break;
            }
        }
        if (found == nullptr || slash == std::string_view::npos) return found;
        path.remove_prefix(slash + 1);
        level = &found->children;
    }
}

// Duplicates are not checked: an observer added twice is told twice, and std::erase removes every
// copy.
void add_observer(TreeObserver* observer) {
    project_tree().observers.push_back(observer);
}

void remove_observer(TreeObserver* observer) {
    std::erase(project_tree().observers, observer);
}

}  // namespace project
