// The command line's front end: results on stdout as they come, the
// counters and the busy indicator on one progress line of a terminal's
// stderr, Ctrl+C as the Cancel button, message boxes as "Caption: text" on
// stderr, and every question answered yes (the command line itself is the
// user's yes). One is installed while a command runs.
#pragma once

#include <functional>
#include <string>

#include "app/front_end.h"
#include "cli/cli.h"

namespace cli {

class ConsoleFrontEnd : public app::FrontEnd {
  public:
    explicit ConsoleFrontEnd(Invocation& call);
    ~ConsoleFrontEnd() override;

    // What a command prints as things arrive; unset: nothing.
    std::function<void(const project::ProjectNode& node)> on_result;
    std::function<void(const project::ProjectNode& node)> on_spider_link;
    std::function<void(const project::ProjectNode& node)> on_spider_file;
    std::function<void(const app::LinkReport& report)> on_link_finished;
    std::function<void(const std::string& url, const char* reason)> on_page_skipped;
    // The network client's texts as lines on stderr (the fetch command).
    bool show_client_texts = false;

    // Starts a job with start and runs the loop until the job has ended.
    // True when the user interrupted it.
    bool run_job(const std::function<bool()>& start);
    // Calls start, then runs the loop while running() says so; Ctrl+C calls
    // cancel once. True when the user interrupted it.
    bool run(const std::function<void()>& start, const std::function<bool()>& running,
             const std::function<void()>& cancel);
    const app::JobOutcome& last_outcome() const { return outcome_; }

    // One found file as it is found: name, url, source (a JSON object with
    // --json), between the progress lines.
    void print_found_file(const project::ProjectNode& node);
    // Clears the progress line before a result is printed, and draws it
    // again afterwards; no-ops when stderr is no terminal.
    void clear_progress();
    void show_progress();

    void counters(const app::CounterView& counters) override;
    void busy(const std::string& field) override;
    void job_started(app::JobKind kind) override;
    void job_ended(app::JobKind kind, app::JobOutcome outcome) override;
    void link_finished(const app::LinkReport& report) override;
    void page_skipped(const std::string& url, const char* reason) override;
    void client_text(const app::ClientText& text) override;
    void result_added(const project::ProjectNode& node) override;
    void spider_link_added(const project::SpiderEntry& entry, bool at_head) override;
    void spider_file_added(const project::SpiderEntry& entry) override;
    bool ask(const std::string& question) override;

  private:
    Invocation& call_;
    std::string busy_field_;
    bool job_running_ = false;
    app::JobOutcome outcome_ = app::JobOutcome::kCompleted;
};

}  // namespace cli
