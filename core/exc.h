// tExc: the only exception type of the system, a short message and a level.
#pragma once

#include <exception>

namespace core {

// Severity levels.
inline constexpr int kExcFault = 1;       // processor fault turned into an exception
inline constexpr int kExcPool = 2;        // memory pool or allocation failure
inline constexpr int kExcStore = 3;       // flat-file store failure
inline constexpr int kExcCrashSetup = 4;  // crash handler set-up failure

class tExc : public std::exception {
  public:
    // Copies at most 99 characters of the message and logs
    // "Exception thrown: <message>".
    tExc(const char* message, int level);

    // printf-style message, cut to 99 characters.
    static tExc Format(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* what() const noexcept override { return message_; }
    const char* message() const noexcept { return message_; }
    int level() const noexcept { return level_; }

  private:
    struct NoLog {};
    tExc(NoLog, const char* message, int level) noexcept;

    char message_[100];
    int level_;
};

}  // namespace core
