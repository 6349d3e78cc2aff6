/*
 * Carries out the File menu's project commands on the shared project state: the file name held by
 * project_file_name, the search root, and the link and file lists. Open and New save the current
 * project, empty the root and lists, then load the named file. Save As, and Open on a failed load,
 * restore the previous name. Every command that changes the name tells the title hook.
 */
#include "app/project_commands.h"

#include <filesystem>

#include "app/front_end.h"
#include "platform/notifier.h"
#include "project/project_file.h"
#include "project/spider_lists.h"

namespace app {

namespace {

void title_changed() {
    // The hook is optional; without one the title is simply not refreshed.
    if (project::project_hooks().title_changed != nullptr) project::project_hooks().title_changed();
}

// The search root emptied (or made when missing); the favourite folders stay.
void empty_search_root() {
    project::ProjectNode* root = project::search_root();
    if (root == nullptr) {
        project::insert_search_root();
    } else {
        project::remove_children(root);
    }
    project::clear_list(project::link_list());
    project::clear_list(project::file_list());
}

}  // namespace

std::string project_path_for(const std::string& name) {
    return name.find('.') == std::string::npos ? name + ".mws" : name;
}

bool open_project(const std::string& name, bool must_exist) {
    std::string path = project_path_for(name);
    std::error_code ec;
    // New skips this check, so a name with no file yet still becomes the current project.
    if (must_exist && !std::filesystem::is_regular_file(path, ec)) return false;
    std::string previous = project::project_file_name();
    if (!previous.empty()) project::save_project_files();
    empty_search_root();
    project::project_file_name() = path;
    bool loaded = project::load_project();
    if (!loaded && must_exist) project::project_file_name() = previous;
    title_changed();
    // New reports success even when the file could not be loaded, for example because it does not
    // exist yet.
    return loaded || !must_exist;
}

bool save_project() {
    return project::save_project_files();
}

bool save_project_as(const std::string& name) {
    std::string previous = project::project_file_name();
    project::project_file_name() = project_path_for(name);
    bool saved = project::save_project_files();
    if (!saved) project::project_file_name() = previous;
    title_changed();
    return saved;
}

const std::string& current_project() {
    return project::project_file_name();
}

bool delete_project() {
    if (project::project_file_name().empty()) {
        platform::show_message("Error", "No project to delete.");
        return false;
    }
    if (!front_end().ask("Do you wish to delete the current Project?")) return false;
    project::project_file_name().clear();
    title_changed();
    empty_search_root();
    return true;
}

}  // namespace app
