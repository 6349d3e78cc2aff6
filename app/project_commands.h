// The project operations of the File menu, as operations on application
// state that take a path; the file choosers and questions are the front
// end's.
#pragma once

#include <string>

namespace app {

// name with ".mws" appended when it has no ".".
std::string project_path_for(const std::string& name);

// Open (the file must exist) and New (it need not): the current project is
// saved first, then the search root's children are replaced by the file's.
// False when Open finds no such file (the previous project stays current).
bool open_project(const std::string& name, bool must_exist);

bool save_project();
// The name becomes the project's and the project is saved; on failure the
// previous name is restored.
bool save_project_as(const std::string& name);

// The current project's file name; empty when there is none.
const std::string& current_project();

// Forgets the current project (the file stays on disk) after the front end
// agreed to "Do you wish to delete the current Project?". False when there
// is none ("No project to delete.") or the answer was no.
bool delete_project();

}  // namespace app
