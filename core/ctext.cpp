/*
 * Manages a growable NUL-terminated text whose heap block starts with an 8-byte header: capacity
 * as int32 at offset 0 and length at offset 4, with text_ pointing just past it. The block holds
 * capacity + 1 bytes of text, so the terminator always fits. Every change goes through create,
 * grow or reserve, which keep the capacity field in step with the block, and through set_length,
 * which also writes the terminator. Sources that lie inside the text itself are handled apart,
 * because growing may move the block.
 */
#include "core/ctext.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/allocator.h"
#include "core/text.h"

namespace core {

namespace {

constexpr std::size_t kHeader = 8;

char* block_of(char* text) {
    return text - kHeader;
}

// The field is copied bytewise: which is 0 for capacity and 1 for length.
int32_t read_field(const char* text, int which) {
    int32_t v = 0;
    std::memcpy(&v, text - kHeader + 4 * static_cast<std::size_t>(which), 4);
    return v;
}

void write_field(char* text, int which, int32_t v) {
    std::memcpy(text - kHeader + 4 * static_cast<std::size_t>(which), &v, 4);
}

// Never reads past n bytes; a null text counts as length 0.
int32_t length_of(const char* text, int32_t n) {
    return text == nullptr ? 0 : static_cast<int32_t>(strnlen(text, static_cast<std::size_t>(n)));
}

}  // namespace

ctext::ctext(ctext&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}

ctext& ctext::operator=(ctext&& other) noexcept {
    if (this != &other) {
        release();
        text_ = std::exchange(other.text_, nullptr);
    }
    return *this;
}

int32_t ctext::length() const {
    return text_ != nullptr ? read_field(text_, 1) : 0;
}

int32_t ctext::capacity() const {
    return text_ != nullptr ? read_field(text_, 0) : 0;
}

// Requires n <= capacity; text_[n] is then within the capacity + 1 text bytes.
void ctext::set_length(int32_t n) {
    write_field(text_, 1, n);
    text_[n] = 0;
}

// Any old text is released first, so its contents are lost; a capacity of 10 takes a block of 19
// bytes.
bool ctext::create(int32_t capacity) {
    if (capacity < 0) capacity = 0;
    release();
    auto* block =
        static_cast<char*>(mem_allocate(static_cast<std::size_t>(capacity) + 1 + kHeader));
    if (block == nullptr) return false;
    text_ = block + kHeader;
    write_field(text_, 0, capacity);
    set_length(0);
    return true;
}

// mem_reallocate never shrinks a block, so a smaller capacity keeps the block but records the
// smaller value and cuts the length to fit.
bool ctext::grow(int32_t capacity) {
    if (text_ == nullptr) return create(capacity);
    if (capacity < 0) return false;
    auto* block = static_cast<char*>(
        mem_reallocate(block_of(text_), static_cast<std::size_t>(capacity) + 1 + kHeader));
    if (block == nullptr) return false;
    text_ = block + kHeader;
    write_field(text_, 0, capacity);
    if (length() > capacity) set_length(capacity);
    text_[capacity] = 0;
    return true;
}

bool ctext::reserve(int64_t capacity) {
    // The limit keeps the casts to int32_t exact. A negative capacity succeeds without change when
    // a text exists and gives an empty text when none does.
    if (capacity > INT32_MAX - 64) return false;
    if (text_ == nullptr) return create(static_cast<int32_t>(capacity));
    if (capacity <= this->capacity()) return true;
    return grow(static_cast<int32_t>(capacity));
}

void ctext::release() {
    if (text_ != nullptr) mem_free(block_of(text_));
    text_ = nullptr;
}

bool ctext::assign(const char* text) {
    // A null source leaves the text as it was and reports success.
    if (text == nullptr) return true;
    return assign_n(text, INT32_MAX - 64);
}

bool ctext::assign_n(const char* text, int32_t n) {
    int32_t len = n > 0 ? length_of(text, n) : 0;
    // A source inside our block must be moved before any reserve, which could reallocate it away;
    // memmove allows the overlap.
    if (text != nullptr && text_ != nullptr && text >= text_ && text <= text_ + capacity()) {
        // Our own text (or a piece of it): it is already in place.
        std::memmove(text_, text, static_cast<std::size_t>(len));
        set_length(len);
        return true;
    }
    if (!reserve(len)) return false;
    if (len > 0) std::memcpy(text_, text, static_cast<std::size_t>(len));
    set_length(len);
    return true;
}

bool ctext::assign_until(const char* text, char ch) {
    if (text == nullptr) return true;
    const char* end = std::strchr(text, ch);
    if (end == nullptr || ch == 0) return assign(text);
    return assign_n(text, static_cast<int32_t>(end - text));
}

bool ctext::assign_until(const char* text, char ch, int32_t n) {
    if (text == nullptr) return true;
    const char* end = std::strchr(text, ch);
    // The length is the smaller of the position of ch and n; for "abc;def" with ';' and n = 2 it
    // is 2, giving "ab".
    int32_t len = end != nullptr && ch != 0 ? static_cast<int32_t>(end - text) : length_of(text, n);
    return assign_n(text, len < n ? len : n);
}

bool ctext::append_n(const char* text, int32_t n) {
    // Nothing to add: the call only makes sure that some text, possibly empty, exists.
    if (text == nullptr || n <= 0) return text_ != nullptr || create(0);
    int32_t add = length_of(text, n);
    int32_t old = length();
    // Copied aside first, because reserve may move the block that the source points into.
    if (text_ != nullptr && text >= text_ && text <= text_ + capacity()) {
        ctext copy;
        if (!copy.assign_n(text, add)) return false;
        return append_n(copy.text(), add);
    }
    if (text_ == nullptr) {
        if (!create(add + 1)) return false;
    } else if (!reserve(static_cast<int64_t>(old) + add)) {
        return false;
    }
    std::memcpy(text_ + old, text, static_cast<std::size_t>(add));
    set_length(old + add);
    return true;
}

bool ctext::append(const char* text) {
    return append_n(text, INT32_MAX - 64);
}

bool ctext::append_until(const char* text, char ch) {
    if (text == nullptr) return true;
    const char* end = std::strchr(text, ch);
    if (end == nullptr || ch == 0) return append(text);
    return append_n(text, static_cast<int32_t>(end - text));
}

bool ctext::replace(const char* find, const char* repl) {
    if (text_ == nullptr || find == nullptr || *find == 0) return false;
    auto find_len = static_cast<int64_t>(std::strlen(find));
    auto repl_len = static_cast<int64_t>(repl != nullptr ? std::strlen(repl) : 0);
    // The reserve and the new length both use a single find-to-repl change of length. The buffer
    // size passed on is capacity + 1, which includes the terminator.
    if (!reserve(length() + repl_len - find_len)) return false;
    if (text_replace(text_, static_cast<std::size_t>(capacity()) + 1, find, repl) == nullptr)
        return false;
    set_length(static_cast<int32_t>(length() + repl_len - find_len));
    return true;
}

// Recounts the length up to the first NUL within capacity, for text written into the buffer
// directly.
void ctext::sync_length() {
    if (text_ != nullptr) set_length(length_of(text_, capacity()));
}

int32_t ctext::format(const char* format, ...) {
    if (format == nullptr) return -1;
    std::size_t scratch_size = 1024;
    // va_start is repeated on each try because vsnprintf consumes the list. The result is the
    // length written, or -1.
    for (;;) {
        auto* scratch = static_cast<char*>(mem_allocate(scratch_size));
        if (scratch == nullptr) return -1;
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(scratch, scratch_size, format, args);
        va_end(args);
        if (n < 0) {
            mem_free(scratch);
            return -1;
        }
        if (static_cast<std::size_t>(n) < scratch_size) {
            bool ok = assign(scratch);
            mem_free(scratch);
            return ok ? n : -1;
        }
        mem_free(scratch);
        if (n > INT32_MAX - 4096) return -1;
        // Truncated: grow by 2048 bytes per step until the text fits.
        while (scratch_size <= static_cast<std::size_t>(n)) scratch_size += 2048;
    }
}

}  // namespace core
