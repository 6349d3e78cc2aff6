// Project and favourite files are the user's own and travel between users.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "project/project_file.h"
#include "project/result_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool entered = false;
    if (!entered) {
        char dir[] = "/tmp/dravonel-fuzz-XXXXXX";
        if (::mkdtemp(dir) == nullptr || ::chdir(dir) != 0) std::abort();
        static std::string made = dir;
        std::atexit([] { std::filesystem::remove_all(made); });
        entered = true;
    }
    std::FILE* f = std::fopen("fuzz.mws", "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    project::clear_tree();
    project::insert_search_root();
    project::reset_project_parameters(std::nullopt);
    project::link_list().clear();
    project::file_list().clear();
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
