// The project tree: the first top-level node is always the search root
// ("Search"), the others are the user's favourite folders. The model knows
// nothing of views; a view follows it through TreeObserver.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace project {

enum NodeType : int16_t {
    kFileLink = 0,
    kFolder = 1,
    kUrlLink = 3,
    kSearchRoot = 4,
};

inline constexpr uint16_t kStatusNotVerified = 0x80;
inline constexpr uint16_t kStatusSampleOnly = 0x200;
inline constexpr uint16_t kStatusUrlFailed = 0x8;
inline constexpr int32_t kSearchRootId = 4;

struct ProjectNode {
    std::string name;          // N
    std::string url;           // U
    std::string source;        // R
    std::string order;         // B
    std::string date;          // D
    uint16_t status = 0;       // S
    int16_t type = kFileLink;  // T; unknown values are kept as read
    uint8_t marked = 0;        // chosen for a job; never saved
    int8_t genre = 0;          // G
    int32_t id = 0;            // X
    uint8_t has_children = 0;  // C
    int32_t size = 0;          // Z
    int32_t value_v = 0;       // V
    int32_t value_0 = 0;       // 0: changed mark

    ProjectNode* parent = nullptr;
    std::vector<std::unique_ptr<ProjectNode>> children;
    // Its place among its siblings, kept by the tree's operations so that a
    // view finds a parent's row without searching (row_of checks it).
    int32_t row = 0;

    ProjectNode() = default;
    ProjectNode(const ProjectNode&) = delete;
    ProjectNode& operator=(const ProjectNode&) = delete;
    ~ProjectNode();
};

// What a view hears of the tree, in pairs: "about to" while the tree is
// still as it was, "done" once it is as it stays. Rows are counted from 0
// among the children of parent (null: the top level), first..last
// inclusive; a row goes and comes with its descendants. One operation is
// one pair over one range, so a view's model can pass each pair on as it
// comes. A list of one folder's children (the results list) follows the
// pairs of that parent and the resets. Members left alone do nothing.
class TreeObserver {
  public:
    virtual ~TreeObserver() = default;
    virtual void about_to_insert(ProjectNode* /*parent*/, int /*first*/, int /*last*/) {}
    virtual void insert_done(ProjectNode* /*parent*/, int /*first*/, int /*last*/) {}
    virtual void about_to_remove(ProjectNode* /*parent*/, int /*first*/, int /*last*/) {}
    virtual void remove_done(ProjectNode* /*parent*/, int /*first*/, int /*last*/) {}
    // The rows go under to_parent, before its row to_row as counted before
    // the move (to_row is its child count when they go last).
    virtual void about_to_move(ProjectNode* /*parent*/, int /*first*/, int /*last*/,
                               ProjectNode* /*to_parent*/, int /*to_row*/) {}
    virtual void move_done(ProjectNode* /*parent*/, int /*first*/, int /*last*/,
                           ProjectNode* /*to_parent*/, int /*to_row*/) {}
    // Fields of the rows change; their children and places do not.
    virtual void about_to_change(ProjectNode* /*parent*/, int /*first*/, int /*last*/) {}
    virtual void change_done(ProjectNode* /*parent*/, int /*first*/, int /*last*/) {}
    // Every node goes; what the tree holds at reset_done is all new.
    virtual void about_to_reset() {}
    virtual void reset_done() {}
};

struct ProjectTree {
    std::vector<std::unique_ptr<ProjectNode>> top;  // top[0]: the search root
    std::vector<TreeObserver*> observers;
};

ProjectTree& project_tree();

// The first top-level node when it is the search root, else null.
ProjectNode* search_root();

// Changing the tree: every operation is announced to the observers, and
// nothing else may change what they see. Nodes outside the tree (a
// subtree not inserted yet) change unannounced.

// Removes every node (a reset).
void clear_tree();
// A new search root, first at the top level.
ProjectNode* insert_search_root();
// Appends node, with whatever children it has, as the last child of parent
// (null: the top level).
ProjectNode* append_node(ProjectNode* parent, std::unique_ptr<ProjectNode> node);
// Inserts node, with whatever children it has, under parent (null: the top
// level) before the child now at row; a row past the end or negative: last.
// Nothing goes before the search root at the top level.
ProjectNode* insert_node(ProjectNode* parent, int row, std::unique_ptr<ProjectNode> node);
// Removes the node with its descendants.
void remove_node(ProjectNode* node);
// Removes every child of node, as one range.
void remove_children(ProjectNode* node);
// Moves node under new_parent (null: the top level), before the child that
// is at row there now; a row past the end or negative: last. Nothing goes
// before the search root at the top level. A node already there stays
// unannounced. False when the move is not possible: the search root itself,
// a node or parent outside the tree, or a parent inside the node.
bool move_node(ProjectNode* node, ProjectNode* new_parent, int row);
// Changes the node's fields (not its children) through change.
void change_node(ProjectNode* node, const std::function<void(ProjectNode&)>& change);

// The rows under parent; null: the top level.
const std::vector<std::unique_ptr<ProjectNode>>& children_of(const ProjectNode* parent);
// The node's row under its parent (or at the top level); -1 when it is not
// there.
int row_of(const ProjectNode* node);
// The node hangs from a top-level node of the tree.
bool in_tree(const ProjectNode* node);
// The node is one of rows first..last of parent, or below one of them.
bool within_rows(const ProjectNode& node, const ProjectNode* parent, int first, int last);

// The marked nodes from first over its following siblings, in list order
// (the nodes a job over a list works through); none for null.
std::vector<ProjectNode*> marked_from(ProjectNode* first);

// The node named by its names from the top level joined with "/"
// ("Search", "Rock/Live"); the first of equal names. Null when none.
ProjectNode* find_by_path(std::string_view path);

void add_observer(TreeObserver* observer);
void remove_observer(TreeObserver* observer);

// Nodes in tree order (depth first), each with its depth; no recursion.
template <typename Visit>
void walk(const std::vector<std::unique_ptr<ProjectNode>>& level, Visit visit) {
    struct Frame {
        const std::vector<std::unique_ptr<ProjectNode>>* nodes;
        std::size_t next;
    };
    std::vector<Frame> stack{{&level, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.nodes->size()) {
            stack.pop_back();
            continue;
        }
        ProjectNode& node = *(*f.nodes)[f.next++];
        visit(node, static_cast<int>(stack.size()) - 1);
        if (!node.children.empty()) stack.push_back({&node.children, 0});
    }
}

}  // namespace project
