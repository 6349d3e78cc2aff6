#include "crawl/harvest_worker.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>
#include <utility>

#include "crawl/page_harvest.h"
#include "html/html_tokenizer.h"

namespace crawl {

namespace {

constexpr uint32_t kHarvestedMessage = 20101;
constexpr int kWorkerNice = 19;

}  // namespace

HarvestJob::HarvestJob() : stream(kHarvestStreamStep, kHarvestStreamStep) {}

HarvestWorker::HarvestWorker(Done done) : done_(std::move(done)) {
    wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd_ < 0) return;
    try {
        thread_ = std::thread([this] { run(); });
        running_ = true;
    } catch (const std::system_error&) {
        running_ = false;
    }
}

bool HarvestWorker::watch(platform::MessageLoop& loop) {
    return running_ && loop.async_select(wake_fd_, this, kHarvestedMessage, platform::FD_READ);
}

HarvestWorker::~HarvestWorker() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    work_.notify_one();
    if (thread_.joinable()) thread_.join();
    // The loop forgets the descriptor with this handler; closed, it leaves
    // the loop's epoll set by itself.
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

void HarvestWorker::submit(std::unique_ptr<HarvestJob> job) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        todo_.push_back(std::move(job));
    }
    work_.notify_one();
}

void HarvestWorker::forget_links() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        forget_ = true;
    }
    work_.notify_one();
}

void HarvestWorker::run() {
    ::pthread_setname_np(::pthread_self(), "harvest");
    // The loop's thread and the servers it talks to are the crawl's critical
    // path: the worker takes what they leave of the processors. Should it
    // fall behind, the loop's thread harvests pages itself.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNice);
    html::HtmlTokenizer tokenizer;
    for (;;) {
        std::unique_ptr<HarvestJob> job;
        bool forget = false;
        {
            std::unique_lock<std::mutex> hold(lock_);
            work_.wait(hold, [this] { return stopping_ || forget_ || !todo_.empty(); });
            if (stopping_) return;
            forget = std::exchange(forget_, false);
            if (!todo_.empty()) {
                job = std::move(todo_.front());
                todo_.pop_front();
            }
        }
        if (forget || (job != nullptr && job->crawl != seen_crawl_)) seen_ = SeenLinks{};
        if (job == nullptr) continue;
        seen_crawl_ = job->crawl;
        seen_.bits = job->bits;
        try {
            tokenizer.set_text(job->body);
            job->harvested =
                Process_Page(job->page, job->stream, tokenizer,
                             static_cast<int64_t>(job->body.size()), false, nullptr, &seen_);
        } catch (...) {
            job->harvested = false;  // out of memory: the page yields no links
        }
        bool wake = false;
        {
            std::lock_guard<std::mutex> hold(lock_);
            wake = back_.empty();
            back_.push_back(std::move(job));
        }
        // Only the first page of a batch needs to wake the loop: it takes
        // every page waiting when it comes.
        if (wake) {
            const uint64_t one = 1;
            (void)!::write(wake_fd_, &one, sizeof one);
        }
    }
}

void HarvestWorker::on_message(uint32_t id, uintptr_t /*wparam*/, intptr_t /*lparam*/) {
    if (id != kHarvestedMessage) return;
    uint64_t count = 0;
    (void)!::read(wake_fd_, &count, sizeof count);
    std::deque<std::unique_ptr<HarvestJob>> back;
    {
        std::lock_guard<std::mutex> hold(lock_);
        back.swap(back_);
    }
    for (std::unique_ptr<HarvestJob>& job : back) done_(*job);
}

}  // namespace crawl
