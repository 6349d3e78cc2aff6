// The common ground of tests that run whole jobs against a site on
// 127.0.0.1: a fresh data directory, the client on the test's own loop, an
// empty project tree with its search root, views that follow the tree and
// the spider's lists (whatever a job changes must reach them as announced),
// and a way to run the loop until the job ends.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/job_control.h"
#include "app/link_jobs.h"
#include "app/spider_owner.h"
#include "app/startup.h"
#include "app/status.h"
#include "crawl/crawl_session.h"
#include "crawl/media_types.h"
#include "net/http_client.h"
#include "platform/message_loop.h"
#include "project/project_node.h"
#include "project/settings_tables.h"
#include "project/spider_lists.h"
#include "tests/project/model_check.h"
#include "tests/support/data_dir_test.h"
#include "tests/support/fixture_server.h"
#include "tests/support/test_front_end.h"

namespace test_support {

class JobTest : public DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        app::reset_app_state();
        // The crawl tests state every request their sites see; those of
        // robots.txt turn it on for themselves.
        project::preferences().robots = 0;
        net::http_init(&loop_, "Test", app::on_network_event);
        project::insert_search_root();
        tree_view_.emplace();
        links_view_.emplace(project::link_list());
        files_view_.emplace(project::file_list());
    }
    void TearDown() override {
        app::reset_app_state();
        const std::vector<std::string> none;
        EXPECT_EQ(tree_view_->faults, none);
        EXPECT_EQ(links_view_->faults, none);
        EXPECT_EQ(files_view_->faults, none);
        tree_view_.reset();
        links_view_.reset();
        files_view_.reset();
        DataDirTest::TearDown();
    }

    // Pumps the loop until the front end hears that the running job ended
    // (each turn calling while_running first); false when it did not end
    // within ten seconds.
    bool wait_for_job(const std::function<void()>& while_running = nullptr) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (front_.running) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (while_running) while_running();
            loop_.pump(10);
        }
        return true;
    }

    platform::MessageLoop loop_;
    FixtureServer server_;
    TestFrontEnd front_;
    std::optional<TreeCheck> tree_view_;
    std::optional<ListCheck> links_view_;
    std::optional<ListCheck> files_view_;
};

}  // namespace test_support
