#include "app/search_control.h"

#include <algorithm>

#include "app/download_jobs.h"
#include "app/favourite_matches.h"
#include "app/link_jobs.h"
#include "app/search_owner.h"
#include "app/spider_owner.h"
#include "app/startup.h"
#include "app/verify_owner.h"
#include "crawl/crawl_session.h"
#include "net/http_client.h"
#include "project/project_file.h"
#include "project/project_node.h"
#include "project/settings_tables.h"
#include "rules/engine_profile.h"
#include "rules/search_request.h"

namespace app {

namespace {

int kind = kJobNone;
project::ProjectNode* job_first_node = nullptr;
bool stopping = false;
int busy_place = 0;
int busy_step = 1;

std::array<std::string, kStatusSlots>& slots() {
    static std::array<std::string, kStatusSlots> texts;
    return texts;
}

void show_row(std::size_t slot, const std::string& text) {
    if (slot >= kStatusSlots) return;
    slots()[slot] = text;
    if (status_display().connection_row) status_display().connection_row(slot, text);
}

void clear_status_texts() {
    for (std::size_t i = 0; i < kStatusSlots; ++i) show_row(i, "");
    if (status_display().status) status_display().status("");
}

void profile_changed(rules::EngineProfile& profile) {
    if (status_display().profile_changed) status_display().profile_changed(profile);
}

bool known_kind(int k) {
    return k == kJobSearch || (k >= kJobSpider && k <= kJobQuiet);
}

// Jobs whose end is the client's last connection going away.
bool ends_with_last_connection(int k) {
    return k >= kJobVerify && k <= kJobQuiet && k != kJobSpiderMarked;
}

}  // namespace

int job_kind() {
    return kind;
}

bool job_running() {
    return kind != kJobNone && kind != kJobQuiet;
}

SearchCounters& search_counters() {
    static SearchCounters counters;
    return counters;
}

CounterView counter_view() {
    const SearchCounters& c = search_counters();
    return {std::max<int64_t>(c.files, 0), c.visited, std::max<int64_t>(c.examined - c.visited, 0),
            c.bad, c.bytes};
}

StatusDisplay& status_display() {
    static StatusDisplay display;
    return display;
}

const std::array<std::string, kStatusSlots>& status_slots() {
    return slots();
}

void set_status(net::HttpConnection* connection, const std::string& text) {
    if (status_display().status) status_display().status(text);
    if (const net::HttpConnection* c = net::http_is_live(connection)) {
        show_row(c->number, text);
    } else {
        const auto rows = static_cast<std::size_t>(
            std::clamp<int32_t>(project::preferences().packcount, 1, kStatusSlots));
        for (std::size_t i = 0; i < rows; ++i) show_row(i, text);
    }
    refresh_counters();
}

void refresh_counters() {
    if (status_display().counters) status_display().counters(counter_view());
}

void update_search_buttons() {
    if (status_display().buttons) status_display().buttons(job_running());
}

std::string busy_indicator() {
    std::string field(kBusyWidth, ' ');
    field[static_cast<std::size_t>(busy_place)] = kBusyMark;
    return field;
}

void busy_tick() {
    if (busy_place + busy_step < 0 || busy_place + busy_step >= kBusyWidth) busy_step = -busy_step;
    busy_place += busy_step;
    if (status_display().busy) status_display().busy(busy_indicator());
}

void on_network_event(int code, net::HttpConnection* connection, long value, const char* text) {
    if (code == net::NE_TICK && job_running()) busy_tick();
    if (kind != kJobNone) download_event(code, connection, value, text);
    if (code == net::NE_ALL_DONE && ends_with_last_connection(kind)) stop_search();
}

void set_job_first(project::ProjectNode* node) {
    job_first_node = node;
}

project::ProjectNode* job_first() {
    return job_first_node;
}

std::string& download_directory() {
    static std::string directory;
    if (directory.empty()) {
        const project::TextSetting& set = project::preferences().directory;
        directory = project::has_text(set) ? *set : std::string(kDownloadDirectory);
    }
    return directory;
}

bool start_job(int new_kind) {
    if (!known_kind(new_kind)) return false;
    StatusDisplay& display = status_display();
    if (new_kind != kJobQuiet && display.status_window) {
        display.status_window(false);
        display.status_window(true);
    }
    kind = new_kind;
    if (new_kind == kJobSearch) {
        for (auto& profile : rules::profile_list()) {
            profile->search_status = 0;
            profile_changed(*profile);
        }
    }
    refresh_counters();
    clear_status_texts();
    update_search_buttons();
    crawl::set_crawl_stop(false);
    search_counters() = {};
    refresh_counters();
    bool started = false;
    switch (new_kind) {
        case kJobSearch: {
            // The search owner's found addresses already hold the favourites
            // copied for this search; they stay, so no engine adds one of
            // them again.
            search_owner().started_pages().clear();
            const std::optional<std::string>& title = project::preferences().title;
            return start_engine_search(title ? *title : std::string(), 0);
        }
        case kJobSpider:
        case kJobSpiderMarked:
            install_media_types(project::project_parameters());
            started = start_spider_crawl(new_kind == kJobSpiderMarked);
            break;
        case kJobVerify:
            verify_links(job_first_node);
            // Nothing to probe, or every probe over at once: no connection
            // is left to report the end.
            started = net::http_connection_count() > 0 || kind == kJobNone;
            break;
        default:
            started = start_link_job(new_kind);
            break;
    }
    if (!started && kind == new_kind) stop_search();
    return started;
}

void stop_search() {
    if (stopping) return;
    stopping = true;
    net::http_cancel_all();
    stop_link_jobs();
    kind = kJobNone;
    update_search_buttons();
    if (status_display().status) status_display().status("");
    if (status_display().status_window) status_display().status_window(false);
    if (status_display().job_ended) status_display().job_ended();
    stopping = false;
}

bool search_pressed() {
    if (job_running()) {
        stop_search();
        return false;
    }
    const project::Preferences& prefs = project::preferences();
    if (!project::has_text(prefs.title) && !project::has_text(prefs.artist) &&
        !project::has_text(prefs.album))
        return false;
    rules::SearchKeywords& keywords = rules::search_keywords();
    keywords.query = prefs.title;
    keywords.alt_query_1 = prefs.artist;
    keywords.alt_query_2 = prefs.album;
    rules::set_profile_refresh_hook(profile_changed);
    SearchOwner& owner = search_owner();
    owner.found_addresses().clear();
    copy_matching_favourites(prefs.title ? *prefs.title : std::string(), owner.found_addresses());
    if (project::ProjectNode* root = project::search_root()) {
        if (status_display().result_added) {
            for (const auto& child : root->children) status_display().result_added(*child);
        }
    }
    return start_job(kJobSearch);
}

void cancel_pressed() {
    if (job_running() && !crawl::crawl_stopped()) {
        crawl::set_crawl_stop(true);
        stop_search();
    }
    if (status_display().status_window) status_display().status_window(false);
}

}  // namespace app
