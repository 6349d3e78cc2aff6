/*
 * Appends printf-formatted text to a log file by opening it in append mode, writing and closing it
 * on each call. One process-wide switch silences every write and every emptying; log_banner writes
 * separators, the local time and a two-digit-year date through log_message.
 */
#include "core/log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace core {

namespace {

// Starts false, so logging is on until set_logging_off(true).
bool off_switch = false;

void append_v(const char* file_name, const char* format, va_list args) {
    if (off_switch || file_name == nullptr || format == nullptr) return;
    std::FILE* f = std::fopen(file_name, "a");
    if (f == nullptr) return;  // a log that cannot be opened is skipped silently
    std::vfprintf(f, format, args);
    std::fclose(f);
}

}  // namespace

void log_message(const char* format, ...) {
    va_list args;
    va_start(args, format);
    append_v(kDefaultLogFile, format, args);
    va_end(args);
}

void log_to_file(const char* file_name, const char* format, ...) {
    va_list args;
    va_start(args, format);
    append_v(file_name, format, args);
    va_end(args);
}

void log_empty_file(const char* file_name) {
    if (off_switch || file_name == nullptr) return;
    std::FILE* f = std::fopen(file_name, "w");
    if (f != nullptr) std::fclose(f);
}

void set_logging_off(bool off) {
    off_switch = off;
}

bool logging_off() {
    return off_switch;
}

void log_banner() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the local struct rather than a shared static buffer.
    localtime_r(&now, &local);
    log_message("\n================================\n");
    log_message("Log begun\n");
    log_message("%02d:%02d:%02d\n", local.tm_hour, local.tm_min, local.tm_sec);
    // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and the % 100.
    log_message("%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
    log_message("\n================================\n");
}

}  // namespace core
