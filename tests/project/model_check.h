// A view's side of the project tree and the spider's lists, for tests: it
// follows a model as a view would, from the announcements alone, keeping
// its own copy of the rows and of what each row shows. At every "about to"
// the model must still match the copy (nothing changed yet); at every
// "done" the copy takes the announced change and must match again (the
// change happened, at exactly the announced rows). Whatever does not match
// is what a view would show wrong; it is noted in faults.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "project/project_node.h"
#include "project/spider_lists.h"

namespace test_support {

// What a view shows of a node.
inline std::string shown_fields(const project::ProjectNode& n) {
    // Every shown field is joined into one string, so any changed field shows as a changed string.
    return std::to_string(n.type) + ":" + n.name + "|" + n.url + "|" + n.source + "|" + n.date +
           "|" + n.order + "|" + std::to_string(n.status) + "|" + std::to_string(n.marked) + "|" +
           std::to_string(n.genre) + "|" + std::to_string(n.id) + "|" +
           std::to_string(n.has_children) + "|" + std::to_string(n.size) + "|" +
           std::to_string(n.value_v) + "|" + std::to_string(n.value_0);
}

// Announcements come in pairs, one pair at a time.
class PairCheck {
  public:
    std::vector<std::string> heard;  // each pair once, as "remove Search 0-2"
    // One sentence for each mismatch found.
    std::vector<std::string> faults;

  protected:
    // The model must still be as the copy has it.
    void about(const std::string& what, const std::string& differs) {
        // A new "about to" while a pair is still open means the announcements nest.
        if (!pending_.empty()) faults.push_back(what + " announced inside " + pending_);
        // The caller passes what already differed before anything changed.
        if (!differs.empty()) faults.push_back("before " + what + ": " + differs);
        // The text names the operation and its rows, so the matching "done" must be given the same
        // arguments.
        pending_ = what;
        heard.push_back(what);
    }
    void done(const std::string& what) {
        // The pending pair ends here even on a mismatch, so the next pair starts clean.
        if (pending_ != what) faults.push_back(what + " done after " + pending_ + " began");
        pending_.clear();
    }
    void after(const std::string& what, const std::string& differs) {
        if (!differs.empty()) faults.push_back("after " + what + ": " + differs);
    }

  private:
    // The open announcement, empty between pairs.
    std::string pending_;
};

// Follows the global project tree through project::add_observer. It keeps, for each parent, the
// list of its child nodes and, for each node, the text it shows.
class TreeCheck : public project::TreeObserver, public PairCheck {
  public:
    using Node = project::ProjectNode;

    // The copy is taken before registering, so it is ready for the first announcement.
    TreeCheck() {
        copy_tree(rows_, fields_);
        project::add_observer(this);
    }
    ~TreeCheck() override { project::remove_observer(this); }
    // Not copyable, since the registration holds this object's address.
    TreeCheck(const TreeCheck&) = delete;
    TreeCheck& operator=(const TreeCheck&) = delete;

    // Empty when the tree is as the announcements told; for the end of a
    // test, where a change made around them shows.
    std::string differs() const {
        // A fresh copy from the model, compared with the copy kept from the announcements.
        Rows rows;
        Fields fields;
        copy_tree(rows, fields);
        // Every node has an entry in rows whether or not it has children, so a node added or lost
        // without an announcement shows here.
        if (rows != rows_) return "the rows differ";
        for (const auto& [node, shown] : fields) {
            auto it = fields_.find(node);
            if (it == fields_.end() || it->second != shown) return "a row shows " + shown;
        }
        // Each node's row_of must also equal its place among its parent's children.
        for (const auto& [parent, level] : rows) {
            for (std::size_t i = 0; i < level.size(); ++i) {
                if (project::row_of(level[i]) != static_cast<int>(i)) {
                    return "row_of(" + level[i]->name + ") is not " + std::to_string(i);
                }
            }
        }
        return {};
    }

    void about_to_insert(Node* parent, int first, int last) override {
        about(text("insert", parent, first, last), differs());
    }
    void insert_done(Node* parent, int first, int last) override {
        const std::string what = text("insert", parent, first, last);
        done(what);
        std::vector<const Node*>& level = rows_[parent];
        const auto& now = project::children_of(parent);
        // The first row may be one past the end of the copy, to append. The last row is checked
        // against the model, where the new rows already are.
        if (first < 0 || first > static_cast<int>(level.size()) || last < first ||
            last >= static_cast<int>(now.size())) {
            faults.push_back(what + ": no such rows");
            return;
        }
        // Rows are inserted in ascending order, each at its own row: inserting rows 2-3 into A,B,C
        // gives A,B,N1,N2,C.
        for (int row = first; row <= last; ++row) {
            const Node* n = now[static_cast<std::size_t>(row)].get();
            level.insert(level.begin() + row, n);
            // An inserted node may come with children of its own, and all of them are copied.
            add_subtree(*n);
        }
        after(what, differs());
    }
    void about_to_remove(Node* parent, int first, int last) override {
        about(text("remove", parent, first, last), differs());
    }
    void remove_done(Node* parent, int first, int last) override {
        const std::string what = text("remove", parent, first, last);
        done(what);
        std::vector<const Node*>& level = rows_[parent];
        // Rows are checked against the copy, since the model no longer has them.
        if (!valid(level, first, last)) {
            faults.push_back(what + ": no such rows");
            return;
        }
        // Each removed node's whole subtree leaves the copy before its row does.
        for (int row = first; row <= last; ++row)
            drop_subtree(level[static_cast<std::size_t>(row)]);
        level.erase(level.begin() + first, level.begin() + last + 1);
        after(what, differs());
    }
    void about_to_move(Node* parent, int first, int last, Node* to_parent, int to_row) override {
        about(move_text(parent, first, last, to_parent, to_row), differs());
    }
    void move_done(Node* parent, int first, int last, Node* to_parent, int to_row) override {
        const std::string what = move_text(parent, first, last, to_parent, to_row);
        done(what);
        std::vector<const Node*>& level = rows_[parent];
        if (!valid(level, first, last)) {
            faults.push_back(what + ": no such rows");
            return;
        }
        // The moving nodes are taken before the erase.
        const std::vector<const Node*> moving(level.begin() + first, level.begin() + last + 1);
        const int count = last - first + 1;
        // Counted before the move, as a view counts it.
        if (to_parent == parent && to_row >= first && to_row <= last + 1) {
            faults.push_back(what + ": moved onto itself");
            return;
        }
        // Within one parent, a destination past the range drops by the count once the range is
        // out. Moving rows 1-2 of A,B,C,D,E to row 5 puts them at 3, giving A,D,E,B,C.
        const int at = to_parent == parent && to_row > last ? to_row - count : to_row;
        level.erase(level.begin() + first, level.begin() + last + 1);
        std::vector<const Node*>& to = rows_[to_parent];
        // The destination may be one past the end of its level.
        if (at < 0 || at > static_cast<int>(to.size())) {
            faults.push_back(what + ": no such destination row");
            return;
        }
        // The moved nodes keep their own child lists, so their subtrees move with them.
        to.insert(to.begin() + at, moving.begin(), moving.end());
        after(what, differs());
    }
    void about_to_change(Node* parent, int first, int last) override {
        about(text("change", parent, first, last), differs());
    }
    void change_done(Node* parent, int first, int last) override {
        const std::string what = text("change", parent, first, last);
        done(what);
        const std::vector<const Node*>& level = rows_[parent];
        if (!valid(level, first, last)) {
            faults.push_back(what + ": no such rows");
            return;
        }
        for (int row = first; row <= last; ++row) {
            const Node* n = level[static_cast<std::size_t>(row)];
            const std::string now = shown_fields(*n);
            // A row announced as changed must show something new.
            if (now == fields_[n])
                faults.push_back(what + ": row " + std::to_string(row) + " is as it was");
            fields_[n] = now;
        }
        after(what, differs());
    }
    void about_to_reset() override { about("reset", differs()); }
    // After a reset the copy is retaken from the model, so there is nothing left to compare.
    void reset_done() override {
        done("reset");
        rows_.clear();
        fields_.clear();
        copy_tree(rows_, fields_);
    }

  private:
    using Rows = std::map<const Node*, std::vector<const Node*>>;  // by parent; null: the top
    using Fields = std::map<const Node*, std::string>;

    // The range must lie within the rows the copy already has.
    static bool valid(const std::vector<const Node*>& level, int first, int last) {
        return first >= 0 && last >= first && last < static_cast<int>(level.size());
    }
    static std::string name_of(const Node* parent) {
        return parent != nullptr ? parent->name : "top";
    }
    // Builds the text that both halves of a pair compare; a null parent prints as "top".
    static std::string text(const char* op, const Node* parent, int first, int last) {
        return std::string(op) + " " + name_of(parent) + " " + std::to_string(first) + "-" +
               std::to_string(last);
    }
    static std::string move_text(const Node* parent, int first, int last, const Node* to_parent,
                                 int to_row) {
        return text("move", parent, first, last) + " to " + name_of(to_parent) + " " +
               std::to_string(to_row);
    }

    // Clearing first makes a node taken again replace its old child list rather than add to it.
    static void add_node(const Node& n, Rows& rows, Fields& fields) {
        fields[&n] = shown_fields(n);
        std::vector<const Node*>& level = rows[&n];
        level.clear();
        for (const auto& c : n.children) level.push_back(c.get());
    }
    // The top list is appended to, not cleared, so callers pass empty maps. walk's visitor then
    // records each node it reaches along with its children.
    static void copy_tree(Rows& rows, Fields& fields) {
        std::vector<const Node*>& top = rows[nullptr];
        for (const auto& n : project::project_tree().top) top.push_back(n.get());
        project::walk(project::project_tree().top,
                      [&](const Node& n, int /*depth*/) { add_node(n, rows, fields); });
    }
    void add_subtree(const Node& n) {
        add_node(n, rows_, fields_);
        project::walk(n.children,
                      [this](const Node& c, int /*depth*/) { add_node(c, rows_, fields_); });
    }
    // By the copy alone: the nodes may be freed already.
    void drop_subtree(const Node* n) {
        // Uses a stack instead of recursion, and children found in the copy are pushed so the
        // whole subtree goes.
        std::vector<const Node*> pending{n};
        while (!pending.empty()) {
            const Node* next = pending.back();
            pending.pop_back();
            auto it = rows_.find(next);
            if (it != rows_.end()) {
                pending.insert(pending.end(), it->second.begin(), it->second.end());
                rows_.erase(it);
            }
            fields_.erase(next);
        }
    }

    // Keyed by parent, with null for the top. Every copied node has its own entry, even when it is
    // empty.
    Rows rows_;
    Fields fields_;
};

// The same check for one spider list. Rows are the entries' addresses in order, and fields hold
// the text of each row by position.
class ListCheck : public project::ListObserver, public PairCheck {
  public:
    using List = project::SpiderList;

    // The list is held by reference and must outlive the check.
    explicit ListCheck(List& list) : list_(list) {
        copy_list(rows_, fields_);
        project::add_observer(list_, this);
    }
    ~ListCheck() override { project::remove_observer(list_, this); }
    ListCheck(const ListCheck&) = delete;
    ListCheck& operator=(const ListCheck&) = delete;

    // Empty when the list is as the announcements told.
    std::string differs() const {
        Rows rows;
        std::vector<std::string> fields;
        copy_list(rows, fields);
        // Same entries in the same order, so the field lists line up by index.
        if (rows != rows_) return "the rows differ";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i] != fields_[i]) return "row " + std::to_string(i) + " shows " + fields[i];
        }
        return {};
    }

    void about_to_insert(const List& list, int first, int last) override {
        about(text(list, "insert", first, last), differs());
    }
    void insert_done(const List& list, int first, int last) override {
        const std::string what = text(list, "insert", first, last);
        done(what);
        // As for the tree, the first row may append to the copy, and the last must exist in the
        // list now.
        if (first < 0 || first > static_cast<int>(rows_.size()) || last < first ||
            last >= static_cast<int>(list_.size())) {
            faults.push_back(what + ": no such rows");
            return;
        }
        for (int row = first; row <= last; ++row) {
            const auto r = static_cast<std::size_t>(row);
            // Later changes are read through this entry's address.
            rows_.insert(rows_.begin() + row, list_.entries[r].get());
            fields_.insert(fields_.begin() + row, shown(list_[r]));
        }
        after(what, differs());
    }
    void about_to_remove(const List& list, int first, int last) override {
        about(text(list, "remove", first, last), differs());
    }
    void remove_done(const List& list, int first, int last) override {
        const std::string what = text(list, "remove", first, last);
        done(what);
        if (!valid(first, last)) {
            faults.push_back(what + ": no such rows");
            return;
        }
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        fields_.erase(fields_.begin() + first, fields_.begin() + last + 1);
        after(what, differs());
    }
    void about_to_change(const List& list, int first, int last) override {
        about(text(list, "change", first, last), differs());
    }
    void change_done(const List& list, int first, int last) override {
        const std::string what = text(list, "change", first, last);
        done(what);
        if (!valid(first, last)) {
            faults.push_back(what + ": no such rows");
            return;
        }
        for (int row = first; row <= last; ++row) {
            const auto r = static_cast<std::size_t>(row);
            // The entry is read through the address kept at insertion, so it shows its present
            // values.
            const std::string now = shown(*rows_[r]);
            if (now == fields_[r])
                faults.push_back(what + ": row " + std::to_string(row) + " is as it was");
            fields_[r] = now;
        }
        after(what, differs());
    }
    // A reset announcement carries no rows.
    void about_to_reset(const List& list) override { about(text(list, "reset"), differs()); }
    void reset_done(const List& list) override {
        done(text(list, "reset"));
        rows_.clear();
        fields_.clear();
        copy_list(rows_, fields_);
    }

  private:
    using Rows = std::vector<const project::SpiderEntry*>;

    // A spider row shows its node's fields and how many files were found.
    static std::string shown(const project::SpiderEntry& e) {
        return shown_fields(e.node) + "|" + std::to_string(e.files_found);
    }
    // Only this check's list may tell it anything.
    std::string text(const List& list, const char* op, int first = -1, int last = -1) const {
        // An announcement from any other list gets its own text, so it never matches a pair of
        // this list and stands out in heard.
        std::string out = &list == &list_ ? op : std::string("another list's ") + op;
        // A range left at -1 is not printed.
        if (first >= 0) out += " " + std::to_string(first) + "-" + std::to_string(last);
        return out;
    }
    bool valid(int first, int last) const {
        return first >= 0 && last >= first && last < static_cast<int>(rows_.size());
    }
    // Appends, so callers pass empty containers.
    void copy_list(Rows& rows, std::vector<std::string>& fields) const {
        for (const auto& e : list_.entries) {
            rows.push_back(e.get());
            fields.push_back(shown(*e));
        }
    }

    List& list_;
    // Entry addresses in the order the list showed them.
    Rows rows_;
    // What each row showed, by position alongside rows_.
    std::vector<std::string> fields_;
};

}  // namespace test_support
