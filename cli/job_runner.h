// Running one job from the command line: the loop is pumped until the job
// ends, the counters and the busy indicator are kept on one progress line
// of a terminal's stderr, and Ctrl+C presses Cancel.
#pragma once

#include <functional>

#include "cli/cli.h"

namespace project {
struct ProjectNode;
}

namespace cli {

// Starts the job with start and runs it to its end. The status display's
// result and list hooks are the caller's to fill before and are reset
// after. True when the user interrupted it.
bool drive_job(Invocation& call, const std::function<bool()>& start);

// Clears the progress line before a result is printed, and draws it again
// afterwards; no-ops when stderr is no terminal.
void clear_progress(Invocation& call);
void show_progress(Invocation& call);

// One found file as it is found: name, url, source (a JSON object with
// --json), between the progress lines.
void print_found_file(Invocation& call, const project::ProjectNode& node);

}  // namespace cli
