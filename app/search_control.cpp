/*
 * Carries the search text from the preferences into a search. set_search_text stores it;
 * search_pressed copies it into the search keywords, resets and refills the owner's found
 * addresses from matching favourites, shows the Search root's children and starts the search job.
 */
#include "app/search_control.h"

#include "app/favourite_matches.h"
#include "app/front_end.h"
#include "app/job_control.h"
#include "app/search_owner.h"
#include "project/project_file.h"
#include "project/project_node.h"
#include "project/settings_tables.h"
#include "rules/engine_profile.h"
#include "rules/search_request.h"

namespace app {

void set_search_text(const std::string& title, const std::optional<std::string>& artist,
                     const std::optional<std::string>& album) {
    project::Preferences& prefs = project::preferences();
    prefs.search_title = title;
    prefs.search_artist = artist;
    prefs.search_album = album;
}

bool search_pressed() {
    // A press while a job runs acts as Stop, so one button both starts and stops; nothing new is
    // queued.
    if (job_running()) {
        stop_search();
        return false;
    }
    const project::Preferences& prefs = project::preferences();
    // Unset and empty fields both count as no text; any one of the three is enough to search.
    if (!project::has_text(prefs.search_title) && !project::has_text(prefs.search_artist) &&
        !project::has_text(prefs.search_album))
        return false;
    rules::SearchKeywords& keywords = rules::search_keywords();
    keywords.query = prefs.search_title;
    keywords.alt_query_1 = prefs.search_artist;
    keywords.alt_query_2 = prefs.search_album;
    SearchOwner& owner = search_owner();
    // Cleared first so addresses from an earlier search can be taken again.
    owner.found_addresses().clear();
    copy_matching_favourites(prefs.search_title ? *prefs.search_title : std::string(),
                             owner.found_addresses());
    if (project::ProjectNode* root = project::search_root()) {
        // Every child currently under the Search root is announced to the front end.
        for (const auto& child : root->children) front_end().result_added(*child);
    }
    return start_job(job_request(JobKind::kSearch));
}

}  // namespace app
