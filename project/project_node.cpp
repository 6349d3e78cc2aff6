#include "project/project_node.h"

#include <algorithm>

namespace project {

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

ProjectTree& project_tree() {
    static ProjectTree tree;
    return tree;
}

ProjectNode* search_root() {
    ProjectTree& t = project_tree();
    if (t.top.empty() || t.top[0]->type != kSearchRoot) return nullptr;
    return t.top[0].get();
}

void clear_tree() {
    ProjectTree& t = project_tree();
    t.top.clear();
    for (TreeObserver* o : t.observers) o->tree_cleared();
}

ProjectNode* insert_search_root() {
    auto root = std::make_unique<ProjectNode>();
    root->name = "Search";
    root->type = kSearchRoot;
    root->id = kSearchRootId;
    ProjectTree& t = project_tree();
    t.top.insert(t.top.begin(), std::move(root));
    ProjectNode* r = t.top.front().get();
    for (TreeObserver* o : t.observers) o->node_inserted(*r);
    return r;
}

ProjectNode* append_node(ProjectNode* parent, std::unique_ptr<ProjectNode> node) {
    ProjectTree& t = project_tree();
    node->parent = parent;
    auto& level = parent != nullptr ? parent->children : t.top;
    level.push_back(std::move(node));
    ProjectNode* n = level.back().get();
    for (TreeObserver* o : t.observers) o->node_inserted(*n);
    return n;
}

void remove_node(ProjectNode* node) {
    if (node == nullptr) return;
    ProjectTree& t = project_tree();
    for (TreeObserver* o : t.observers) o->node_removing(*node);
    auto& level = node->parent != nullptr ? node->parent->children : t.top;
    std::erase_if(level, [&](const auto& n) { return n.get() == node; });
}

void remove_children(ProjectNode* node) {
    if (node == nullptr) return;
    while (!node->children.empty()) remove_node(node->children.back().get());
}

void node_changed(ProjectNode* node) {
    if (node == nullptr) return;
    for (TreeObserver* o : project_tree().observers) o->node_changed(*node);
}

std::vector<ProjectNode*> marked_from(ProjectNode* first) {
    std::vector<ProjectNode*> marked;
    if (first == nullptr) return marked;
    const auto& level = first->parent != nullptr ? first->parent->children : project_tree().top;
    bool reached = false;
    for (const auto& node : level) {
        reached = reached || node.get() == first;
        if (reached && node->marked != 0) marked.push_back(node.get());
    }
    return marked;
}

ProjectNode* find_by_path(std::string_view path) {
    const std::vector<std::unique_ptr<ProjectNode>>* level = &project_tree().top;
    ProjectNode* found = nullptr;
    while (true) {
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

void add_observer(TreeObserver* observer) {
    project_tree().observers.push_back(observer);
}

void remove_observer(TreeObserver* observer) {
    std::erase(project_tree().observers, observer);
}

}  // namespace project
