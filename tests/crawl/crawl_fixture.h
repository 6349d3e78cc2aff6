// A test that runs crawls: the network client on a loop of its own, a
// recording owner, and the session left empty and unstopped afterwards.
#pragma once

#include "crawl/crawl_session.h"
#include "net/http_client.h"
#include "platform/message_loop.h"
#include "tests/crawl/recording_owner.h"
#include "tests/support/data_dir_test.h"

namespace crawl_test {

class CrawlTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        net::http_init(&loop_, "Test", nullptr);
        crawl::set_crawl_stop(false);
    }
    void TearDown() override {
        net::http_shutdown();
        crawl::CrawlClass::instance().Finish_Crawl();
        crawl::CrawlClass::instance().Clear_Sets();
        crawl::set_crawl_stop(false);
        DataDirTest::TearDown();
    }

    platform::MessageLoop loop_;
    RecordingOwner owner_;
};

}  // namespace crawl_test
