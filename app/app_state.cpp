/*
 * Returns every process-wide store to a fresh state in a fixed order. Running work stops first:
 * the search, the download engine, the HTTP client and the crawl. Then the owners, job control,
 * status and run choices are reset. Finally the loaded tables, settings and project tree are
 * cleared, and the default proxy reader and engine hooks are connected again.
 */
#include "app/app_state.h"

#include "app/download_jobs.h"
#include "app/job_control.h"
#include "app/preferences_form.h"
#include "app/search_owner.h"
#include "app/spider_owner.h"
#include "app/startup.h"
#include "app/status.h"
#include "app/tree_edit.h"
#include "app/verify_owner.h"
#include "crawl/crawl_session.h"
#include "crawl/found_files.h"
#include "crawl/media_types.h"
#include "net/http_client.h"
#include "project/genres.h"
#include "project/language.h"
#include "project/project_file.h"
#include "project/settings_tables.h"
#include "project/spider_lists.h"
#include "rules/engine_profile.h"
#include "rules/rule_trace.h"
#include "rules/search_request.h"
#include "rules/search_rule.h"

namespace app {

void reset_app_state() {
    // The job first: it holds transfers, crawl pages and rows of the lists.
    stop_search();
    stop_download_engine();
    // The hooks are cleared only after the engine using them has stopped.
    download_hooks() = {};
    net::http_shutdown();
    crawl::CrawlClass& session = crawl::CrawlClass::instance();
    session.Finish_Crawl();
    session.Clear_Sets();
    crawl::set_crawl_stop(false);
    crawl::set_media_types(std::nullopt);
    while (crawl::Found_Files() != nullptr) crawl::Found_Files_Close();

    search_owner() = SearchOwner{};
    verify_owner().forget_all();
    clear_spider_lists();
    spider_owner() = SpiderOwner{};
    reset_job_control();
    reset_status();
    reset_run_choices();

    ignore_list().clear();
    project::genre_table().clear();
    rules::release_profiles();
    rules::release_rule_table();
    rules::set_trace_on(false);
    rules::set_text_dump_on(false);
    rules::custom_file_switches() = {};
    rules::search_keywords() = {};
    project::release_language();
    project::preferences() = {};
    project::product_settings() = {};
    reset_tree_edit();
    project::clear_tree();
    project::reset_project_parameters(std::nullopt);
    project::project_file_name().clear();
    set_system_proxy_reader(platform_system_proxy);
    connect_engine_hooks();
}

}  // namespace app
