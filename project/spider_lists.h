// The site spider's two lists: the page links it met (LinkList, keyword
// matches at its head) and the media files it found (FileList). Entries are
// project nodes that live in no tree. Each entry has its own allocation, so
// a pointer to an entry or its node stays valid until the entry is removed,
// while a view still reaches row i directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "project/project_node.h"
#include "project/result_line.h"

namespace project {

struct SpiderEntry {
    ProjectNode node;
    uint32_t files_found = 0;  // media files found on this page (page links only)
};

struct SpiderList;

// What a view hears of a list, in pairs as the tree's observers do: "about
// to" while the list is still as it was, "done" once it is as it stays.
// Rows first..last, inclusive, counted from 0. Members left alone do
// nothing.
class ListObserver {
  public:
    virtual ~ListObserver() = default;
    virtual void about_to_insert(const SpiderList& /*list*/, int /*first*/, int /*last*/) {}
    virtual void insert_done(const SpiderList& /*list*/, int /*first*/, int /*last*/) {}
    virtual void about_to_remove(const SpiderList& /*list*/, int /*first*/, int /*last*/) {}
    virtual void remove_done(const SpiderList& /*list*/, int /*first*/, int /*last*/) {}
    virtual void about_to_change(const SpiderList& /*list*/, int /*first*/, int /*last*/) {}
    virtual void change_done(const SpiderList& /*list*/, int /*first*/, int /*last*/) {}
    // Every entry goes; what the list holds at reset_done is all new.
    virtual void about_to_reset(const SpiderList& /*list*/) {}
    virtual void reset_done(const SpiderList& /*list*/) {}
};

// Entries in row order. Read it freely; change it only through the
// operations below, which its observers hear of.
struct SpiderList {
    std::vector<std::unique_ptr<SpiderEntry>> entries;
    std::vector<ListObserver*> observers;

    std::size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    SpiderEntry& operator[](std::size_t row) { return *entries[row]; }
    const SpiderEntry& operator[](std::size_t row) const { return *entries[row]; }
    SpiderEntry& front() { return *entries.front(); }
    const SpiderEntry& front() const { return *entries.front(); }
    SpiderEntry& back() { return *entries.back(); }
    const SpiderEntry& back() const { return *entries.back(); }
};

SpiderList& link_list();
SpiderList& file_list();

// Adds the entry as row 0 (at_head) or as the last row.
SpiderEntry& add_entry(SpiderList& list, std::unique_ptr<SpiderEntry> entry, bool at_head);
// Removes rows first..last as one range; rows not all there: nothing.
void remove_entries(SpiderList& list, int first, int last);
// Changes the entry of the row through change; no row: nothing.
void change_entry(SpiderList& list, int row, const std::function<void(SpiderEntry&)>& change);
// Removes every entry (a reset).
void clear_list(SpiderList& list);
// The row of the entry holding node; -1 when none does.
int row_of(const SpiderList& list, const ProjectNode* node);

void add_observer(SpiderList& list, ListObserver* observer);
void remove_observer(SpiderList& list, ListObserver* observer);

// Changes a node of the tree or of either list through change, announced
// where it lives; a node of neither changes unannounced.
void change_any_node(ProjectNode& node, const std::function<void(ProjectNode&)>& change);

// A stored result line as a node: name, url, source, kind as type, status,
// size, date text and number as id.
void fill_node(ProjectNode& node, const ResultLine& line);

}  // namespace project
