// Crash report: processor faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) write a
// symbolic stack trace to "Default.log" whatever the logging switch says.
// Inside an operation that guards itself the fault then becomes a tExc
// "C exception at 0x..." of level 1, thrown at the faulting instruction, for
// the operation's catch-all handler; anywhere else the process ends with the
// signal after the report, because its memory can no longer be trusted.
#pragma once

namespace core {

// Installs the handlers once. A second call, or a set-up step that fails,
// leaves a tExc message behind (crash_handler_error) and returns false.
bool install_crash_handler();

// The message of the last failed installation, "" when there was none.
const char* crash_handler_error();

// While at least one FaultGuard lives, faults are thrown as tExc. Code that
// may fault inside a guard must be built with -fnon-call-exceptions (all of
// ours is).
class FaultGuard {
  public:
    FaultGuard() noexcept;
    ~FaultGuard();
    FaultGuard(const FaultGuard&) = delete;
    FaultGuard& operator=(const FaultGuard&) = delete;
};

}  // namespace core
