// Pages harvested on a thread of their own. Tokenizing a page and making
// its links asks nothing of the owner, the project or the network, and it
// is most of a crawl's work per page: the loop's thread hands the page and
// its body over and goes on with the transfers, the worker writes the
// page's links into its link stream, and the page comes back to the loop's
// thread as a message of its loop, pages in the order they were handed
// over. Everything the owners and the sets see still happens on the loop's
// thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/t_string.h"
#include "crawl/crawl_page.h"
#include "crawl/page_harvest.h"
#include "platform/message_loop.h"

namespace crawl {

// Pages handed over and not yet back beyond which the loop's thread
// harvests a page itself: the worker never falls far behind, and the
// bodies waiting for it stay few.
inline constexpr std::size_t kMaxHarvestsInFlight = 64;

struct HarvestJob {
    uint64_t crawl = 0;  // the crawl that handed it over
    CrawlPage page;
    std::string body;
    uint32_t bits = 0;  // Page_Arrived's dispatch bits
    // The page's links, written as the stream of a harvest: one block that
    // changes threads, where a list of links would hand the loop's thread
    // many small blocks of the worker's heap to free.
    core::ByteBuffer stream;
    bool harvested = false;  // false: the harvest failed, no links
    HarvestJob();
};

// The worker leaves out the links its crawl handed on before (see
// SeenLinks): its owner must treat a link met again as a no-op.
class HarvestWorker : public platform::MessageHandler {
  public:
    // Pages come back to `done` on the thread of the loop last watched.
    using Done = std::function<void(HarvestJob& job)>;

    explicit HarvestWorker(Done done);
    // Stops the thread; pages not yet back are dropped.
    ~HarvestWorker() override;
    HarvestWorker(const HarvestWorker&) = delete;
    HarvestWorker& operator=(const HarvestWorker&) = delete;

    // Pages come back through this loop from now on (again after a page
    // was handed over: a loop may have replaced the one watched before).
    // False when the worker could not be started or watched: harvest on the
    // loop's thread then.
    bool watch(platform::MessageLoop& loop);
    void submit(std::unique_ptr<HarvestJob> job);
    // The crawl is over: the links it handed on are forgotten.
    void forget_links();

    void on_message(uint32_t id, uintptr_t wparam, intptr_t lparam) override;

  private:
    void run();

    Done done_;
    int wake_fd_ = -1;  // readable while harvested pages wait
    bool running_ = false;
    std::mutex lock_;
    std::condition_variable work_;
    std::deque<std::unique_ptr<HarvestJob>> todo_;
    std::deque<std::unique_ptr<HarvestJob>> back_;
    bool stopping_ = false;
    bool forget_ = false;
    // The worker thread's own: the crawl whose links `seen_` holds.
    uint64_t seen_crawl_ = 0;
    SeenLinks seen_;
    std::thread thread_;
};

}  // namespace crawl
