// Jobs over the links of the results list and of the spider's file list:
// marking the rows a job works on, starting verify, refresh and download
// jobs from the tree or the lists, and what a refresh makes of a fetched
// page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/download_jobs.h"
#include "app/job_control.h"
#include "app/job_kind.h"
#include "project/project_node.h"
#include "project/spider_lists.h"

namespace app {

// Marking: every row loses its mark, then each chosen row is marked as
// the job kind wants it (verify and download clear status bit 7, refresh
// resets the status, the fresh download queue notes whether the node has a
// date text).
void mark_rows(const std::vector<project::ProjectNode*>& rows,
               const std::vector<project::ProjectNode*>& chosen, JobKind kind);
// The rows of a list: the children of a node, the entries of a spider list.
std::vector<project::ProjectNode*> rows_of(project::ProjectNode& parent);
std::vector<project::ProjectNode*> rows_of(project::SpiderList& list);

// A job over the rows of a folder, with those rows chosen that the kind
// takes: file and URL links to verify, file links to download, URL links
// to refresh.
JobRequest folder_job(JobKind kind, project::ProjectNode& folder);

// The tree's commands on one node.
bool verify_node(project::ProjectNode& node);    // a file or URL link
bool refresh_node(project::ProjectNode& node);   // a URL link (children go) or a folder
bool download_node(project::ProjectNode& node);  // a file link

// The download engine's part of a job of the kind (refresh, downloads, the
// verification of found files, the download queue): it works through the
// marked items; downloads go to directory. False when it started nothing.
bool start_link_job(JobKind kind, const std::string& directory);
// The job ends: the download engine forgets its items.
void stop_link_jobs();

// A refreshed URL link: the media files linked from its page become its
// children (an address it already has is not added again). The number
// added.
int take_page_files(project::ProjectNode& link, std::string_view page_url, std::string_view answer);

}  // namespace app
