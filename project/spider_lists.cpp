/*
 * Keeps the spider's link and file lists as process-wide records and changes them only through
 * operations that tell each observer before and after. Each change runs "about to", then the
 * change, then "done", with the same rows, so a view can follow its rows. change_any_node sends a
 * node change to the tree or to whichever list holds the node.
 */
#include "project/spider_lists.h"

#include <algorithm>
#include <iterator>

namespace project {

namespace {

// A copy of the list: an observer may come or go while it is told.
template <typename Tell>
void announce(const SpiderList& list, Tell tell) {
    const std::vector<ListObserver*> observers = list.observers;
    for (ListObserver* o : observers) tell(*o);
}

}  // namespace

SpiderList& link_list() {
    static SpiderList list;
    return list;
}

SpiderList& file_list() {
    static SpiderList list;
    return list;
}

SpiderEntry& add_entry(SpiderList& list, std::unique_ptr<SpiderEntry> entry, bool at_head) {
    const int row = at_head ? 0 : static_cast<int>(list.entries.size());
    // The reference is taken before the pointer moves into the list; the entry itself does not
    // move, so the reference stays valid until the entry is removed.
    SpiderEntry& added = *entry;
    announce(list, [&](ListObserver& o) { o.about_to_insert(list, row, row); });
    list.entries.insert(list.entries.begin() + row, std::move(entry));
    announce(list, [&](ListObserver& o) { o.insert_done(list, row, row); });
    return added;
}

// The removed entries are freed once the observers heard that they went.
void remove_entries(SpiderList& list, int first, int last) {
    if (first < 0 || last < first || last >= static_cast<int>(list.entries.size())) return;
    announce(list, [&](ListObserver& o) { o.about_to_remove(list, first, last); });
    const auto from = list.entries.begin() + first;
    const auto to = list.entries.begin() + last + 1;
    // Example: of 5 rows, first 1 and last 3 removes three, and the old row 4 becomes row 1.
    std::vector<std::unique_ptr<SpiderEntry>> gone(std::make_move_iterator(from),
                                                   std::make_move_iterator(to));
    list.entries.erase(from, to);
    announce(list, [&](ListObserver& o) { o.remove_done(list, first, last); });
}

void change_entry(SpiderList& list, int row, const std::function<void(SpiderEntry&)>& change) {
    if (row < 0 || row >= static_cast<int>(list.entries.size())) return;
    announce(list, [&](ListObserver& o) { o.about_to_change(list, row, row); });
    change(*list.entries[static_cast<std::size_t>(row)]);
    announce(list, [&](ListObserver& o) { o.change_done(list, row, row); });
}

void clear_list(SpiderList& list) {
    announce(list, [&](ListObserver& o) { o.about_to_reset(list); });
    list.entries.clear();
    announce(list, [&](ListObserver& o) { o.reset_done(list); });
}

int row_of(const SpiderList& list, const ProjectNode* node) {
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        // Compares addresses, not contents, so only the very node inside an entry is found, in a
        // scan of every row.
        if (&list.entries[i]->node == node) return static_cast<int>(i);
    }
    return -1;
}

void add_observer(SpiderList& list, ListObserver* observer) {
    // A pointer added twice is told twice; remove_observer drops every copy.
    list.observers.push_back(observer);
}

void remove_observer(SpiderList& list, ListObserver* observer) {
    std::erase(list.observers, observer);
}

void change_any_node(ProjectNode& node, const std::function<void(ProjectNode&)>& change) {
    // The tree is tried first, then the link list, then the file list; the first that holds the
    // node announces the change.
    if (in_tree(&node)) {
        change_node(&node, change);
        return;
    }
    for (SpiderList* list : {&link_list(), &file_list()}) {
        const int row = row_of(*list, &node);
        if (row >= 0) {
            change_entry(*list, row, [&](SpiderEntry& e) { change(e.node); });
            return;
        }
    }
    change(node);
}

void fill_node(ProjectNode& node, const ResultLine& line) {
    node.name = line.name;
    node.url = line.url;
    node.source = line.source;
    node.type = line.kind;
    node.status = line.status;
    node.size = line.size;
    node.date = line.date;
    node.id = line.number;
}

}  // namespace project
