// Plain text log lines appended to "Default.log" (or another named file),
// all behind one process-wide off switch. Every write opens, appends and
// closes the file, so a crash never loses lines already written.
#pragma once

namespace core {

inline constexpr const char* kDefaultLogFile = "Default.log";

// printf-style line(s) appended to "Default.log" unless logging is off.
void log_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same for any named file (the rule trace writes "SearchRules.log").
void log_to_file(const char* file_name, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Empties the named file, unless logging is off (then the file stays as it is).
void log_empty_file(const char* file_name);

// The off switch. Start-up sets it; only tests and the command line's --log
// ever clear it.
void set_logging_off(bool off);
bool logging_off();

// "Log begun" with the time and date, framed by separators.
void log_banner();

}  // namespace core
