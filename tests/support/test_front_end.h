// A front end for tests: it installs itself while it lives, remembers how
// jobs started and ended, and hands each announcement to a slot the test
// may fill.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/front_end.h"

namespace test_support {

// Records calls instead of showing anything. Job and dialog calls fill the public fields.
// Announcement calls go to the matching std::function when a test has set it, and are otherwise
// dropped.
class TestFrontEnd : public app::FrontEnd {
  public:
    // The destructor installs nullptr, so an instance must outlive every call made through the
    // installed front end. With two instances alive, destroying either one leaves none installed.
    TestFrontEnd() { app::install_front_end(this); }
    ~TestFrontEnd() override { app::install_front_end(nullptr); }

    void connection_row(std::size_t slot, const std::string& text) override {
        if (on_connection_row) on_connection_row(slot, text);
    }
    void job_started(app::JobKind kind) override {
        started.push_back(kind);
        // running shows only the latest call: a job_ended for any job sets it to false, even when
        // another started job has not ended.
        running = true;
    }
    void job_ended(app::JobKind kind, app::JobOutcome outcome) override {
        ended.emplace_back(kind, outcome);
        running = false;
    }
    void link_finished(const app::LinkReport& report) override {
        if (on_link_finished) on_link_finished(report);
    }
    void result_added(const project::ProjectNode& node) override {
        if (on_result) on_result(node);
    }
    void spider_file_added(const project::SpiderEntry& entry) override {
        if (on_spider_file) on_spider_file(entry);
    }
    bool ask(const std::string& question) override {
        asked.push_back(question);
        // Every question is recorded, and all of them get the same reply: answer, which is true
        // unless the test changes it.
        return answer;
    }
    std::optional<std::string> choose_directory(const std::string& start) override {
        // With no slot set, the start directory comes back as the choice, as if the user had
        // confirmed it.
        return on_choose_directory ? on_choose_directory(start) : std::optional(start);
    }
    void message_box(const std::string& caption, const std::string& text) override {
        messages.emplace_back(caption, text);
    }
    // These two only count their calls, so a test can check how often each happened.
    void create_help_viewer() override { ++help_viewers; }
    void database_too_large() override { ++database_warnings; }

    std::function<void(std::size_t, const std::string&)> on_connection_row;
    std::function<void(const app::LinkReport&)> on_link_finished;
    std::function<void(const project::ProjectNode&)> on_result;
    std::function<void(const project::SpiderEntry&)> on_spider_file;
    std::function<std::optional<std::string>(const std::string&)> on_choose_directory;

    bool running = false;
    std::vector<app::JobKind> started;
    std::vector<std::pair<app::JobKind, app::JobOutcome>> ended;
    bool answer = true;
    std::vector<std::string> asked;
    std::vector<std::pair<std::string, std::string>> messages;  // caption, text
    int help_viewers = 0;
    int database_warnings = 0;
};

}  // namespace test_support
