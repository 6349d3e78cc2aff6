// Project files: "favorite.dat" holds the favourite folders (every top-level
// node after the search root), the project file (".mws") holds the search
// root's children and the search parameters. One record syntax for both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/text_file.h"
#include "project/project_node.h"
#include "project/record_lines.h"

namespace project {

inline constexpr const char* kFavoritesFile = "favorite.dat";
// "#BRANCH" nesting deeper than this is skipped with its contents: no tree
// of ours is that deep, and a hostile file must not exhaust memory or stack.
inline constexpr int kMaxNesting = 256;

// The search parameters of the current project.
struct ProjectParameters {
    std::optional<std::string> curl;      // CURL: starting URL
    std::optional<std::string> crawl;     // CRAWL: crawl if contains
    std::optional<std::string> extract;   // EXTRACT: extract if contains
    std::optional<std::string> keywords;  // KEYWORDS
    int32_t depth = 2;                    // DEPTH
    std::optional<std::string> ignore;    // IGNORE: lines joined by CR LF in memory
    std::optional<std::string> more;      // MORE: other extensions, with their dots
    int32_t new_only = 1;                 // NEW
    int32_t limit = 0;                    // LIMIT: 0 start, 1 directory, 2 path, 3 domain, 4 none
    int32_t mp3 = 1, mp2 = 1, m3u = 1, wav = 1, mid = 1, voc = 1, ram = 1, ra = 1;
};

ProjectParameters& project_parameters();
// Back to the defaults (KEYWORDS from the product's default keywords).
void reset_project_parameters(const std::optional<std::string>& default_keywords);

// The current project file name; empty: none (kept in the preference "file").
std::string& project_file_name();

// Writing ----------------------------------------------------------------------
// The records of node and its following siblings, with their subtrees.
void write_nodes(core::AtomicFile& file, const std::vector<std::unique_ptr<ProjectNode>>& level,
                 std::size_t first);
// favorite.dat, then the project file, then custom.dat. False (after the
// message) when a file could not be written; no project name: false.
bool save_project_files();

// Reading ----------------------------------------------------------------------
// Reads records until the end of the file (or a top-level "#EOB"), inserting
// nodes under parent (null: the top level).
void read_records(core::LineReader& file, ProjectNode* parent);
// Clears the tree, inserts the search root, reads favorite.dat and the project.
void load_project_files();
// Reads the project file under the search root; false when it cannot be opened.
bool load_project();

// Hooks for the parts that take over values as a file is read (the crawl
// engine's media types and ignore list, the window title); unset: nothing.
struct ProjectHooks {
    void (*media_types)(const ProjectParameters&) = nullptr;
    void (*ignore_list)(const std::string& text) = nullptr;
    void (*title_changed)() = nullptr;
};
ProjectHooks& project_hooks();

}  // namespace project
