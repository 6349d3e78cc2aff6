// Jobs over the links of the results list and of the spider's file list:
// marking the rows a job works on, starting verify, refresh and download
// jobs from the tree or the lists, and what a refresh makes of a fetched
// page.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "app/download_jobs.h"
#include "project/project_node.h"
#include "project/spider_lists.h"

namespace app {

// Marking: every row loses its mark, then each selected row is marked as
// the job kind wants it (verify and download clear status bit 7, refresh
// resets the status, the fresh download queue notes whether the node has a
// date text).
void mark_rows(const std::vector<project::ProjectNode*>& rows,
               const std::vector<project::ProjectNode*>& selected, int kind);
// The same for the spider's lists (the found files of jobs 25 and 26, the
// page links a crawl from marked links starts from).
void mark_entries(project::SpiderList& list, const std::vector<project::ProjectNode*>& selected,
                  int kind);
// The rows of a list: the children of a node.
std::vector<project::ProjectNode*> rows_of(project::ProjectNode& parent);

// The tree's commands on one node.
bool verify_node(project::ProjectNode& node);    // a file or URL link
bool refresh_node(project::ProjectNode& node);   // a URL link (children go) or a folder
bool download_node(project::ProjectNode& node);  // a file link

// The front end hears of each item a download-engine job finished (after
// its row was redrawn); unset: nothing.
std::function<void(const DownloadResult& result)>& link_job_report();

// Kinds 21, 22, 23, 25, 26 and 27: the download engine works through the
// marked items; a download directory that is missing is made. False when it
// started nothing.
bool start_link_job(int kind);
// The job ends: the download engine forgets its items.
void stop_link_jobs();

// A refreshed URL link: the media files linked from its page become its
// children (an address it already has is not added again). The number
// added.
int take_page_files(project::ProjectNode& link, std::string_view page_url, std::string_view answer);

}  // namespace app
