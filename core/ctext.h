// ctext: a counted heap text grown piece by piece. One block holds a 32-bit
// capacity, a 32-bit length and capacity + 1 bytes of text; the handle points
// at the text, so it reads anywhere a plain text does. Capacity excludes the
// terminator. An absent ctext reads as "".
#pragma once

#include <cstdint>

namespace core {

class ctext {
  public:
    ctext() = default;
    ctext(const ctext&) = delete;
    ctext& operator=(const ctext&) = delete;
    ctext(ctext&& other) noexcept;
    ctext& operator=(ctext&& other) noexcept;
    ~ctext() { release(); }

    bool create(int32_t capacity);
    bool grow(int32_t capacity);
    void release();

    bool assign(const char* text);
    bool assign_n(const char* text, int32_t n);
    bool assign_until(const char* text, char ch);
    bool assign_until(const char* text, char ch, int32_t n);
    bool append(const char* text);
    bool append_n(const char* text, int32_t n);
    bool append_until(const char* text, char ch);
    // Replaces the first find by repl; false when find does not occur.
    bool replace(const char* find, const char* repl);
    void sync_length();
    // printf-style; the formatted length, or -1 when memory runs out.
    int32_t format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* text() const { return text_ != nullptr ? text_ : ""; }
    char* data() { return text_; }
    bool is_set() const { return text_ != nullptr; }
    int32_t length() const;
    int32_t capacity() const;

  private:
    bool reserve(int64_t capacity);
    void set_length(int32_t n);

    char* text_ = nullptr;
};

}  // namespace core
