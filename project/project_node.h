// The project tree: the first top-level node is always the search root
// ("Search"), the others are the user's favourite folders. The model knows
// nothing of views; a view follows it through TreeObserver.
#pragma once

#include <cstdint>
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

    ProjectNode() = default;
    ProjectNode(const ProjectNode&) = delete;
    ProjectNode& operator=(const ProjectNode&) = delete;
    ~ProjectNode();
};

// What a view hears of the tree.
class TreeObserver {
  public:
    virtual ~TreeObserver() = default;
    virtual void node_inserted(ProjectNode& node) = 0;  // with whatever children it already has
    virtual void node_removing(ProjectNode& node) = 0;
    virtual void node_changed(ProjectNode& node) = 0;
    virtual void tree_cleared() = 0;
};

struct ProjectTree {
    std::vector<std::unique_ptr<ProjectNode>> top;  // top[0]: the search root
    std::vector<TreeObserver*> observers;
};

ProjectTree& project_tree();

// The first top-level node when it is the search root, else null.
ProjectNode* search_root();

// Removes every node (observers hear tree_cleared).
void clear_tree();
// A new search root, first at the top level.
ProjectNode* insert_search_root();
// Appends node as the last child of parent (null: the top level).
ProjectNode* append_node(ProjectNode* parent, std::unique_ptr<ProjectNode> node);
void remove_node(ProjectNode* node);
void remove_children(ProjectNode* node);
void node_changed(ProjectNode* node);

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
