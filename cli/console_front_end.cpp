/*
 * Front end for the command line. The application calls the overridden hooks, which either forward
 * to callbacks a command set, redraw a single progress line on a terminal's stderr, or record
 * whether a job is running. run pumps the application's loop one turn at a time while a predicate
 * holds, turning the first Ctrl+C into a single cancel call; run_job takes job_started and
 * job_ended as that predicate. A found file is printed between clearing and redrawing the progress
 * line, so the two never share a line.
 */
#include "cli/console_front_end.h"

#include <unistd.h>

#include <chrono>
#include <ostream>

#include "app/job_control.h"
#include "app/network.h"
#include "app/status.h"
#include "cli/interrupt.h"
#include "cli/json.h"
#include "project/project_node.h"
#include "project/spider_lists.h"

namespace cli {

namespace {

// Asked once: the line is redrawn on every byte count that arrives.
bool on_terminal() {
    // The static fixes the answer at the first call.
    static const bool terminal = isatty(STDERR_FILENO) != 0;
    return terminal;
}

// A terminal is redrawn at most this often; more is flicker, and costs.
constexpr auto kRedrawInterval = std::chrono::milliseconds(50);

// The client's texts as lines on stderr; the request sent as its header
// lines, indented.
void print_client_text(Invocation& call, const app::ClientText& t) {
    if (call.json) {
        call.err << "{\"event\":" << json_string(t.event) << ",\"text\":" << json_string(t.text)
                 << "}\n";
        return;
    }
    // Other events print on one line; a space goes after the colon unless the text starts with
    // one.
    if (t.event != "NE_REQUEST_SENT") {
        call.err << t.event << ':' << (t.text.starts_with(' ') ? "" : " ") << t.text << '\n';
        return;
    }
    call.err << t.event << ":\n";
    std::size_t at = 0;
    // Splits the request at '\n', drops a trailing '\r' so CRLF headers print cleanly, and skips
    // empty lines such as the blank line that ends the header block.
    while (at < t.text.size()) {
        std::size_t end = t.text.find('\n', at);
        if (end == std::string_view::npos) end = t.text.size();
        std::string_view line = t.text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) call.err << "  " << line << '\n';
        at = end + 1;
    }
}

}  // namespace

// busy_field_ starts as kBusyWidth spaces, so the brackets have their full width before the first
// busy call. Construction installs this object as the front end and destruction removes it, so its
// lifetime must cover the command.
ConsoleFrontEnd::ConsoleFrontEnd(Invocation& call)
    : call_(call), busy_field_(app::kBusyWidth, ' ') {
    app::install_front_end(this);
}

ConsoleFrontEnd::~ConsoleFrontEnd() {
    app::install_front_end(nullptr);
}

void ConsoleFrontEnd::clear_progress() {
    // Carriage return, then erase to the end of the line.
    if (on_terminal()) call_.err << "\r\033[K";
}

void ConsoleFrontEnd::show_progress() {
    if (!on_terminal()) return;
    // A function static, shared by every instance; it starts at the clock's epoch, so the first
    // call always draws. A call within 50 ms of the last drawn one draws nothing.
    static std::chrono::steady_clock::time_point last;
    const auto now = std::chrono::steady_clock::now();
    if (now - last < kRedrawInterval) return;
    last = now;
    const app::CounterView c = app::counter_view();
    // Starts with '\r' and ends with no newline, so each draw overwrites the last; the flush is
    // needed because the line is never ended.
    call_.err << "\rFiles " << c.files << "  Visited " << c.visited << "  Links " << c.links
              << "  Bad " << c.bad << "  Skipped " << c.skipped << "  Bytes " << c.bytes << "  ["
              << busy_field_ << "]" << std::flush;
}

void ConsoleFrontEnd::print_found_file(const project::ProjectNode& n) {
    clear_progress();
    if (call_.json) {
        call_.out << "{\"name\":" << json_string(n.name) << ",\"url\":" << json_string(n.url)
                  << ",\"source\":" << json_string(n.source) << "}\n";
    } else {
        call_.out << one_line(n.name) << '\t' << n.url << '\t' << n.source << '\n';
    }
    // Flushed per file, so a program reading the pipe sees each result at once.
    call_.out.flush();
    show_progress();
}

bool ConsoleFrontEnd::run(const std::function<void()>& start, const std::function<bool()>& running,
                          const std::function<void()>& cancel) {
    InterruptGuard guard;
    start();
    bool cancelled = false;
    while (running()) {
        // Only the first interrupt calls cancel; later ones are ignored while the loop waits for
        // running() to turn false, so the job can finish cancelling.
        if (InterruptGuard::raised() && !cancelled) {
            cancelled = true;
            cancel();
            continue;
        }
        // A signal ends the wait as well as any message does.
        app::run_one_turn(-1);
    }
    // Says whether an interrupt came, not whether the job completed.
    return InterruptGuard::raised();
}

bool ConsoleFrontEnd::run_job(const std::function<bool()>& start) {
    // start's return value is dropped. The predicate reads job_running_, which only job_started
    // and job_ended change, so a job must have started by the time start returns, or the loop does
    // not run at all.
    const bool interrupted =
        run([&start] { start(); }, [this] { return job_running_; }, app::cancel_pressed);
    clear_progress();
    call_.err << std::flush;
    return interrupted;
}

void ConsoleFrontEnd::counters(const app::CounterView& /*counters*/) {
    show_progress();
}

void ConsoleFrontEnd::busy(const std::string& field) {
    busy_field_ = field;
    show_progress();
}

void ConsoleFrontEnd::job_started(app::JobKind /*kind*/) {
    job_running_ = true;
}

void ConsoleFrontEnd::job_ended(app::JobKind /*kind*/, app::JobOutcome outcome) {
    job_running_ = false;
    outcome_ = outcome;
}

void ConsoleFrontEnd::link_finished(const app::LinkReport& report) {
    if (on_link_finished) on_link_finished(report);
}

void ConsoleFrontEnd::client_text(const app::ClientText& text) {
    if (show_client_texts) print_client_text(call_, text);
}

void ConsoleFrontEnd::result_added(const project::ProjectNode& node) {
    if (on_result) on_result(node);
}

void ConsoleFrontEnd::spider_link_added(const project::SpiderEntry& entry, bool /*at_head*/) {
    if (on_spider_link) on_spider_link(entry.node);
}

void ConsoleFrontEnd::page_skipped(const std::string& url, const char* reason) {
    if (on_page_skipped) on_page_skipped(url, reason);
}

void ConsoleFrontEnd::spider_file_added(const project::SpiderEntry& entry) {
    if (on_spider_file) on_spider_file(entry.node);
}

// Every question is answered yes.
bool ConsoleFrontEnd::ask(const std::string& /*question*/) {
    return true;
}

}  // namespace cli
