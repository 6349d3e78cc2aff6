/*
 * Builds tExc values that hold a copy of the message in a fixed array. The public constructor
 * copies and then logs, and Format renders into a 100-byte buffer first.
 */
#include "core/exc.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/log.h"

namespace core {

tExc::tExc(NoLog, const char* message, int level) noexcept : message_{}, level_(level) {
    // At most 99 bytes are copied, which always leaves room for the terminator.
    std::size_t n = message != nullptr ? strnlen(message, sizeof message_ - 1) : 0;
    if (n > 0) std::memcpy(message_, message, n);
    message_[n] = 0;
}

tExc::tExc(const char* message, int level) : tExc(NoLog{}, message, level) {
    log_message("Exception thrown: <%s>\n", message_);
}

tExc tExc::Format(int level, const char* format, ...) {
    char text[100] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return {text, level};
}

}  // namespace core
