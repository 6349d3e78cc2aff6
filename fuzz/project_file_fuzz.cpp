// Project and favourite files are the user's own and travel between users.
#include <cstdint>
#include <string>

#include "fuzz/scratch_dir.h"
#include "project/project_file.h"
#include "project/spider_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch_dir();
    fuzz::write_input("fuzz.mws", data, size);
    project::clear_tree();
    project::insert_search_root();
    project::reset_project_parameters(std::nullopt);
    project::clear_list(project::link_list());
    project::clear_list(project::file_list());
    {
        core::LineReader reader("fuzz.mws", project::kProjectLine);
        project::read_records(reader, project::search_root());
    }
    // Whatever was read under the search root writes back and reads back
    // to as many nodes (top-level ones go to favorite.dat instead).
    project::project_file_name() = "again.mws";
    if (!project::save_project_files()) __builtin_trap();
    int before = 0;
    project::walk(project::search_root()->children,
                  [&](const project::ProjectNode&, int) { ++before; });
    project::clear_tree();
    project::insert_search_root();
    {
        core::LineReader reader("again.mws", project::kProjectLine);
        project::read_records(reader, project::search_root());
    }
    int after = 0;
    project::walk(project::search_root()->children,
                  [&](const project::ProjectNode&, int) { ++after; });
    if (after != before) __builtin_trap();
    project::clear_tree();
    return 0;
}
