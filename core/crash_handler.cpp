#include "core/crash_handler.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/exc.h"
#include "core/log.h"

namespace core {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kMaxFrames = 64;
// Seconds a report may take before the process gives up on it (a fault inside
// the heap can leave the symbol lookup waiting on a lock forever).
constexpr unsigned kReportDeadline = 10;

bool installed = false;
char install_error[100] = "";
int guard_depth = 0;
Dwfl* dwfl = nullptr;
Dwfl_Callbacks dwfl_callbacks{};
char* debuginfo_path = nullptr;
bool in_report = false;
// Stack overflows need a stack of their own to be reported on, and the
// symbol lookup needs a generous one.
alignas(16) char alt_stack[1024 * 1024];

// The report is written whatever the logging switch says: start-up always
// turns logging off, and a crash must still leave a trace.
void report(const char* text) {
    int fd = ::open(kDefaultLogFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = ::write(fd, text, left);
        if (n <= 0) break;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void report_frame(std::uintptr_t address, bool is_return_address) {
    const char* symbol = "?";
    const char* file = "?";
    int line = 0;
    char* demangled = nullptr;
    if (dwfl != nullptr) {
        // A return address points after the call; its line is that of the call.
        Dwarf_Addr lookup = is_return_address ? address - 1 : address;
        Dwfl_Module* module = dwfl_addrmodule(dwfl, lookup);
        if (module != nullptr) {
            if (const char* name = dwfl_module_addrname(module, lookup)) {
                int status = 0;
                demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
                symbol = status == 0 && demangled != nullptr ? demangled : name;
            }
            if (Dwfl_Line* dl = dwfl_module_getsrc(module, lookup)) {
                int lineno = 0;
                if (const char* src =
                        dwfl_lineinfo(dl, nullptr, &lineno, nullptr, nullptr, nullptr)) {
                    file = src;
                    line = lineno;
                }
            }
        }
    }
    char text[1024];
    std::snprintf(text, sizeof text, "0x%lx,%s:%d %s\n", static_cast<unsigned long>(address), file,
                  line, symbol);
    report(text);
    std::free(demangled);
}

std::uintptr_t fault_pc(void* context) {
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(
        static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(static_cast<ucontext_t*>(context)->uc_mcontext.pc);
#else
    (void)context;
    return 0;
#endif
}

void write_stack_trace(std::uintptr_t pc) {
    report("==================================\n");
    report("Stack trace:\n");
    void* frames[kMaxFrames];
    int count = ::backtrace(frames, kMaxFrames);
    // The first frames are this handler and the signal trampoline; the walk
    // of the faulting program starts at the faulting instruction.
    int first = 0;
    while (first < count && reinterpret_cast<std::uintptr_t>(frames[first]) != pc) ++first;
    if (first == count) {
        report_frame(pc, false);
        first = 0;
        count = 0;
    } else {
        report_frame(pc, false);
        ++first;
    }
    for (int i = first; i < count; ++i) {
        report_frame(reinterpret_cast<std::uintptr_t>(frames[i]), true);
    }
    report("==================================\n");
}

[[noreturn]] void die_with(int sig) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    ::_exit(128 + sig);
}

void on_fault(int sig, siginfo_t* /*info*/, void* context) {
    if (in_report) {
        // A fault while reporting one: the report itself cannot be trusted.
        report("Fault while writing the stack trace.\n");
        die_with(sig);
    }
    in_report = true;
    ::alarm(kReportDeadline);
    std::uintptr_t pc = fault_pc(context);
    write_stack_trace(pc);
    in_report = false;
    if (guard_depth > 0) {
        ::alarm(0);
        throw tExc::Format(kExcFault, "C exception at 0x%lx", static_cast<unsigned long>(pc));
    }
    // Outside every guard: end with the signal itself, under its default
    // action (NODEFER keeps it deliverable from inside this handler).
    die_with(sig);
}

void keep_error(const tExc& e) {
    std::snprintf(install_error, sizeof install_error, "%s", e.message());
}

}  // namespace

bool install_crash_handler() {
    try {
        if (installed) throw tExc("Exception handler already initialized.", kExcCrashSetup);
        installed = true;

        // backtrace() loads the unwinder on first use; do it now, not in a
        // handler.
        void* warm[2];
        ::backtrace(warm, 2);

        stack_t ss{};
        ss.ss_sp = alt_stack;
        ss.ss_size = sizeof alt_stack;
        if (::sigaltstack(&ss, nullptr) != 0)
            throw tExc("Alternate signal stack not set.", kExcCrashSetup);

        struct sigaction action {};
        action.sa_sigaction = on_fault;
        sigemptyset(&action.sa_mask);
        // NODEFER: a fault thrown out of the handler never returns through it,
        // so the signal must not stay blocked.
        action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
        for (int sig : kSignals) {
            if (::sigaction(sig, &action, nullptr) != 0)
                throw tExc("Signal handler not set.", kExcCrashSetup);
        }

        // Symbols and lines come from the program's own debug information.
        dwfl_callbacks.find_elf = dwfl_linux_proc_find_elf;
        dwfl_callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
        dwfl_callbacks.debuginfo_path = &debuginfo_path;
        dwfl = dwfl_begin(&dwfl_callbacks);
        if (dwfl == nullptr) throw tExc("Symbol handler not initialized.", kExcCrashSetup);
        if (dwfl_linux_proc_report(dwfl, ::getpid()) != 0 ||
            dwfl_report_end(dwfl, nullptr, nullptr) != 0) {
            dwfl_end(dwfl);
            dwfl = nullptr;
            throw tExc("Symbol handler not initialized.", kExcCrashSetup);
        }
        std::atexit([] {
            if (dwfl != nullptr) dwfl_end(dwfl);
            dwfl = nullptr;
        });
        return true;
    } catch (const tExc& e) {
        keep_error(e);
        return false;
    }
}

const char* crash_handler_error() {
    return install_error;
}

FaultGuard::FaultGuard() noexcept {
    ++guard_depth;
}

FaultGuard::~FaultGuard() {
    --guard_depth;
}

}  // namespace core
