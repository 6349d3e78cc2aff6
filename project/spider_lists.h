// The site spider's two lists: the page links it met (LinkList) and the
// media files it found (FileList). Entries are project nodes that live in
// no tree; list nodes never move, so a pointer to an entry's node stays
// valid until the entry is removed.
#pragma once

#include <cstdint>
#include <list>

#include "project/project_node.h"
#include "project/result_line.h"

namespace project {

struct SpiderEntry {
    ProjectNode node;
    uint32_t files_found = 0;  // media files found on this page (page links only)
};

using SpiderList = std::list<SpiderEntry>;

SpiderList& link_list();
SpiderList& file_list();

// A stored result line as a node: name, url, source, kind as type, status,
// size, date text and number as id.
void fill_node(ProjectNode& node, const ResultLine& line);

}  // namespace project
