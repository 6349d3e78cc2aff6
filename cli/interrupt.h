// Ctrl+C as the Cancel button: while a guard lives, SIGINT and SIGTERM only
// raise a flag that the running job polls between messages; the job then
// cancels its work and the close sequence still runs.
#pragma once

#include <csignal>

namespace cli {

class InterruptGuard {
  public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // True once a signal came while the guard lived.
    static bool raised();

  private:
    struct sigaction old_int_ {};
    struct sigaction old_term_ {};
};

}  // namespace cli
