// The application's process-wide state has one reset: everything start-up
// loads and every job leaves behind (the network client and the crawl, the
// job, its counters and status texts, the owners, the settings, profiles,
// project tree, spider lists and stores) goes back to how a fresh process
// finds it. Nothing is written. The close sequence ends with it, and a test
// starts from it instead of resetting globals one by one.
#pragma once

namespace app {

void reset_app_state();

}  // namespace app
