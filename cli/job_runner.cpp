/*
 * Runs one job from the command line. drive_job points the status display's counter and busy hooks
 * at the progress line. It then starts the job under an InterruptGuard and pumps the message loop
 * until app::job_kind() reports no job, turning a raised signal into cancel_pressed. The progress
 * line is drawn only when stderr is a terminal, and redraws are throttled. print_found_file clears
 * the line, prints the file, then draws the line again.
 */
#include "cli/job_runner.h"

#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>

#include "app/search_control.h"
#include "app/spider_owner.h"
#include "cli/interrupt.h"
#include "cli/json.h"
#include "platform/message_loop.h"
#include "project/project_node.h"

namespace cli {

namespace {

// Shared by the busy hook and show_progress. It starts as kBusyWidth spaces, so the bracketed
// field has its width before the first busy update.
std::string& busy_field() {
    static std::string field(app::kBusyWidth, ' ');
    return field;
}

// Asked once: the line is redrawn on every byte count that arrives.
bool on_terminal() {
    static const bool terminal = isatty(STDERR_FILENO) != 0;
    return terminal;
}

// A terminal is redrawn at most this often; more is flicker, and costs.
constexpr auto kRedrawInterval = std::chrono::milliseconds(50);

}  // namespace

void clear_progress(Invocation& call) {
    if (on_terminal()) call.err << "\r\033[K";
}

void show_progress(Invocation& call) {
    if (!on_terminal()) return;
    // The time is static, so the throttle holds across every caller. It starts at the clock's
    // epoch, so the first call draws.
    static std::chrono::steady_clock::time_point last;
    const auto now = std::chrono::steady_clock::now();
    // A redraw inside the interval is dropped, not deferred. The next counter or busy update draws
    // the current values.
    if (now - last < kRedrawInterval) return;
    last = now;
    const app::CounterView c = app::counter_view();
    call.err << "\rFiles " << c.files << "  Visited " << c.visited << "  Links " << c.links
             << "  Bad " << c.bad << "  Bytes " << c.bytes << "  [" << busy_field() << "]"
             << std::flush;
}

void print_found_file(Invocation& call, const project::ProjectNode& n) {
    clear_progress(call);
    if (call.json) {
        call.out << "{\"name\":" << json_string(n.name) << ",\"url\":" << json_string(n.url)
                 << ",\"source\":" << json_string(n.source) << "}\n";
    } else {
        call.out << one_line(n.name) << '\t' << n.url << '\t' << n.source << '\n';
    }
    call.out.flush();
    show_progress(call);
}

bool drive_job(Invocation& call, const std::function<bool()>& start) {
    app::StatusDisplay& display = app::status_display();
    // The hooks capture call by reference. They are reset below, before call can go out of scope.
    display.counters = [&](const app::CounterView&) { show_progress(call); };
    display.busy = [&](const std::string& field) {
        busy_field() = field;
        show_progress(call);
    };
    InterruptGuard guard;
    start();
    platform::MessageLoop& loop = platform::MessageLoop::instance();
    while (app::job_kind() != app::kJobNone) {
        // The flag stays raised once set, so cancel_pressed is called on every loop turn until the
        // job ends.
        if (InterruptGuard::raised()) app::cancel_pressed();
        loop.pump(50);
    }
    clear_progress(call);
    call.err << std::flush;
    // Resetting both displays clears the hooks installed here and any the caller filled.
    display = {};
    app::spider_display() = {};
    // The guard is still alive here. The result reflects any signal that came during the job.
    return InterruptGuard::raised();
}

}  // namespace cli
