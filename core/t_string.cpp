#include "core/t_string.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>

#include "core/allocator.h"
#include "core/exc.h"
#include "platform/notifier.h"

namespace core {

namespace {

constexpr const char* kAllocCaption = "Critical error";
// A reallocation that fails is retried after each message; past this many
// tries the string gives up with a tExc instead of asking forever, since a
// headless run has nobody who could free memory in between.
constexpr int kReallocTries = 3;

int32_t clamp(int64_t v, int32_t lo, int32_t hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return static_cast<int32_t>(v);
}

int32_t text_length(const char* text) {
    if (text == nullptr) return 0;
    std::size_t n = std::strlen(text);
    return n > INT32_MAX - 16 ? INT32_MAX - 16 : static_cast<int32_t>(n);
}

}  // namespace

// ByteBuffer -------------------------------------------------------------

ByteBuffer::ByteBuffer(int32_t initial_size, int32_t growth_step)
    : growth_(growth_step < 0 ? 0 : growth_step) {
    // A string that has never stored anything has no storage at all.
    if (initial_size > 0) Resize(initial_size);
}

ByteBuffer::ByteBuffer(const ByteBuffer& other) {
    Copy_From(other);
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
    if (this != &other) Copy_From(other);
    return *this;
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept {
    take_from(other);
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        release_heap();
        take_from(other);
    }
    return *this;
}

ByteBuffer::~ByteBuffer() {
    release_heap();
}

void ByteBuffer::release_heap() {
    if (data_ != nullptr && data_ != inline_) mem_free(data_);
    data_ = nullptr;
    size_ = read_ = write_ = capacity_ = 0;
}

void ByteBuffer::take_from(ByteBuffer& other) noexcept {
    size_ = other.size_;
    read_ = other.read_;
    write_ = other.write_;
    capacity_ = other.capacity_;
    growth_ = other.growth_;
    std::memcpy(inline_, other.inline_, sizeof inline_);
    data_ = other.data_ == other.inline_ ? inline_ : other.data_;
    other.data_ = nullptr;
    other.size_ = other.read_ = other.write_ = other.capacity_ = 0;
}

void ByteBuffer::Resize(int32_t n, bool shrink) {
    if (n < 0) return;
    if (n < size_) {
        if (!shrink) return;
        size_ = n;
        data_[size_] = 0;
        return;
    }
    if (n < 4 && data_ == nullptr) {
        data_ = inline_;
        capacity_ = 4;
    } else if (n >= capacity_) {
        int64_t wanted = static_cast<int64_t>(n) + growth_;
        if (wanted > INT32_MAX - 1) wanted = INT32_MAX - 1;
        auto new_capacity = static_cast<int32_t>(wanted);
        // One byte beyond the capacity holds the hidden terminator.
        auto bytes = static_cast<std::size_t>(new_capacity) + 1;
        if (data_ == nullptr || data_ == inline_) {
            auto* block = static_cast<char*>(mem_allocate(bytes));
            if (block == nullptr) {
                platform::show_message(kAllocCaption, "Memory Allocation Error #1");
                throw tExc("Memory Allocation Error #1", kExcPool);
            }
            if (data_ == inline_) std::memcpy(block, inline_, sizeof inline_);
            data_ = block;
        } else {
            void* block = nullptr;
            for (int tries = 0; block == nullptr && tries < kReallocTries; ++tries) {
                block = mem_reallocate(data_, bytes);
                if (block == nullptr)
                    platform::show_message(kAllocCaption, "Memory Allocation Error #2");
            }
            if (block == nullptr) {
                platform::show_message(kAllocCaption, "Memory Allocation Error #3");
                throw tExc("Memory Allocation Error #3", kExcPool);
            }
            data_ = static_cast<char*>(block);
        }
        capacity_ = new_capacity;
    }
    size_ = n;
    data_[size_ > 0 ? size_ - 1 : 0] = 0;
    data_[size_] = 0;
}

void ByteBuffer::Reset() {
    size_ = read_ = write_ = 0;
    if (data_ != nullptr) data_[0] = 0;
}

void ByteBuffer::Copy_From(const ByteBuffer& other) {
    if (this == &other) return;
    release_heap();
    growth_ = other.growth_;
    Resize(other.size_);
    if (other.size_ > 0) std::memcpy(data_, other.data_, static_cast<std::size_t>(other.size_));
    write_ = size_;
}

bool ByteBuffer::stores(const void* bytes) const {
    const auto* p = static_cast<const char*>(bytes);
    return data_ != nullptr && std::greater_equal<const char*>()(p, data_) &&
           std::less_equal<const char*>()(p, data_ + capacity_);
}

void ByteBuffer::Append(std::string_view text) {
    if (!text.empty() && stores(text.data())) {
        // A piece of our own storage would be read after Resize moved it.
        ByteBuffer copy;
        copy.Write_Bytes(text.data(), static_cast<int32_t>(text.size()));
        Append(std::string_view(copy.Data(), text.size()));
        return;
    }
    auto n = static_cast<int32_t>(text.size());
    int64_t end = static_cast<int64_t>(write_) + n + 1;
    if (end > INT32_MAX - 1) return;  // a text that cannot fit a 32-bit size is refused whole
    Resize(static_cast<int32_t>(end));
    if (data_ == nullptr) return;
    if (n > 0) std::memmove(data_ + write_, text.data(), static_cast<std::size_t>(n));
    data_[write_ + n] = 0;
    write_ += n + 1;
}

void ByteBuffer::Append(const char* text) {
    if (text == nullptr) return;
    Append(std::string_view(text, static_cast<std::size_t>(text_length(text))));
}

void ByteBuffer::Assign(const char* text) {
    if (text == nullptr) {
        Reset();
        return;
    }
    Assign(std::string_view(text, static_cast<std::size_t>(text_length(text))));
}

void ByteBuffer::Assign(std::string_view text) {
    if (!text.empty() && stores(text.data())) {
        // Assigning a piece of our own text: copy it out before resetting.
        ByteBuffer copy;
        copy.Write_Bytes(text.data(), static_cast<int32_t>(text.size()));
        Reset();
        Append(std::string_view(copy.Data(), text.size()));
        return;
    }
    Reset();
    Append(text);
}

void ByteBuffer::Append_Char(char ch) {
    if (write_ > 0) --write_;
    Resize(write_ + 2);
    data_[write_] = ch;
    data_[write_ + 1] = 0;
    write_ += 2;
}

bool ByteBuffer::Sub_String(ByteBuffer& destination, int32_t from, int32_t to) const {
    if (&destination == this) {
        ByteBuffer copy(*this);
        return copy.Sub_String(destination, from, to);
    }
    destination.Assign("");
    if (from >= to) return false;
    if (from < 0) from = 0;
    if (to >= write_) to = write_ - 1;
    if (to > size_) to = size_;
    for (int32_t i = from; i < to; ++i) destination.Append_Char(data_[i]);
    return true;
}

void ByteBuffer::Insert(int32_t position, const char* text) {
    int32_t n = text_length(text);
    if (n == 0) return;
    if (stores(text)) {
        ByteBuffer copy;
        copy.Append(text);
        Insert(position, copy.Text());
        return;
    }
    int32_t old_size = size_;
    position = clamp(position, 0, old_size);
    if (static_cast<int64_t>(old_size) + n > INT32_MAX - 1) return;
    Resize(old_size + n);
    std::memmove(data_ + position + n, data_ + position,
                 static_cast<std::size_t>(old_size - position));
    std::memcpy(data_ + position, text, static_cast<std::size_t>(n));
    data_[size_] = 0;
    write_ = size_;
}

void ByteBuffer::Erase(int32_t position, int32_t n) {
    if (data_ == nullptr || n <= 0 || position < 0 || position >= size_) return;
    int32_t new_size = 0;
    if (n >= size_ - position) {
        new_size = position;
    } else {
        std::memmove(data_ + position, data_ + position + n,
                     static_cast<std::size_t>(size_ - position - n));
        new_size = size_ - n;
    }
    Resize(new_size, true);
    // A terminator goes on the end, and the write cursor lands just past the
    // first of the trailing zeros: right after the visible text.
    Resize(size_ + 1);
    data_[size_ - 1] = 0;
    int32_t first_zero = size_ - 1;
    while (first_zero > 0 && data_[first_zero - 1] == 0) --first_zero;
    write_ = first_zero + 1;
}

void ByteBuffer::Write_Bytes(const void* bytes, int32_t n) {
    if (n <= 0 || bytes == nullptr) return;
    if (stores(bytes)) {
        // Our own bytes would be read after Resize moved them.
        ByteBuffer copy;
        copy.Write_Bytes(bytes, n);
        Write_Bytes(copy.Data(), n);
        return;
    }
    if (static_cast<int64_t>(write_) + n > INT32_MAX - 1) return;
    if (write_ + n > size_) Resize(write_ + n);
    std::memcpy(data_ + write_, bytes, static_cast<std::size_t>(n));
    write_ += n;
}

void ByteBuffer::Write_Int(int32_t v) {
    auto u = static_cast<uint32_t>(v);
    unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                              static_cast<unsigned char>(u >> 16),
                              static_cast<unsigned char>(u >> 24)};
    Write_Bytes(bytes, 4);
}

int32_t ByteBuffer::Read_Int() {
    if (data_ == nullptr || read_ < 0 || read_ > size_ - 4) {
        // Not four bytes left: the stream is spent.
        read_ = size_;
        return 0;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(data_ + read_);
    uint32_t u = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    read_ += 4;
    return static_cast<int32_t>(u);
}

const char* ByteBuffer::Read_Text() {
    if (data_ == nullptr || read_ < 0 || read_ >= size_) {
        read_ = size_;
        return "";
    }
    const char* text = data_ + read_;
    const void* end = std::memchr(text, 0, static_cast<std::size_t>(size_ - read_));
    // Without a terminator inside the size, the hidden one after it ends the text.
    read_ =
        end != nullptr ? static_cast<int32_t>(static_cast<const char*>(end) - data_) + 1 : size_;
    return text;
}

void ByteBuffer::Write_Block(ByteBuffer& stream) const {
    const char mark = 'E';
    stream.Write_Bytes(&mark, 1);
    stream.Write_Int(size_);
    stream.Write_Bytes(data_, size_);
    stream.Write_Bytes(&mark, 1);
}

bool ByteBuffer::Read_Block(ByteBuffer& stream) {
    Reset();
    if (stream.data_ == nullptr || stream.read_ < 0 || stream.read_ >= stream.size_ ||
        stream.data_[stream.read_] != 'E') {
        return false;
    }
    ++stream.read_;
    if (stream.size_ - stream.read_ < 4) {
        stream.read_ = stream.size_;
        return false;
    }
    int32_t n = stream.Read_Int();
    if (n < 0 || n > stream.size_ - stream.read_) {
        // A length that runs past the stream: the stream is damaged, stop here.
        stream.read_ = stream.size_;
        return false;
    }
    Resize(n);
    if (n > 0) std::memcpy(data_, stream.data_ + stream.read_, static_cast<std::size_t>(n));
    write_ = n;
    stream.read_ += n;
    if (stream.read_ < stream.size_) ++stream.read_;  // the closing mark
    return true;
}

int32_t ByteBuffer::Length() const {
    if (data_ == nullptr) return 0;
    const void* end = std::memchr(data_, 0, static_cast<std::size_t>(size_) + 1);
    return end != nullptr ? static_cast<int32_t>(static_cast<const char*>(end) - data_) : size_;
}

void ByteBuffer::Set_Read_Pos(int32_t pos) {
    read_ = clamp(pos, 0, size_);
}

void ByteBuffer::Set_Write_Pos(int32_t pos) {
    write_ = clamp(pos, 0, size_);
}

// t_string ----------------------------------------------------------------

namespace {

// Texts are made on the harvest worker's thread too. Counted per thread: a
// count both threads wrote at every text they make would keep one cache
// line moving between the processors. The format buffer is then dropped
// when the last text of the thread that dropped to none goes, a little
// early or late when texts change threads, never while it is in use (it
// is used under its lock).
thread_local int32_t live_count = 0;
char* format_buffer = nullptr;
int32_t format_size = 0;

std::recursive_mutex& format_lock() {
    static std::recursive_mutex lock;
    return lock;
}

void drop_format_buffer() {
    mem_free(format_buffer);
    format_buffer = nullptr;
    format_size = 0;
}

}  // namespace

t_string::t_string(int32_t initial_size, int32_t growth_step)
    : ByteBuffer(initial_size, growth_step) {
    ++live_count;
}

t_string::t_string(const char* text) : t_string() {
    Append(text);
}

t_string::t_string(std::string_view text) : t_string() {
    Append(text);
}

t_string::t_string(const t_string& other) : t_string() {
    Append(other.Text());
}

t_string::t_string(t_string&& other) noexcept
    : ByteBuffer(static_cast<ByteBuffer&&>(other)), aux_(std::exchange(other.aux_, nullptr)) {
    ++live_count;
}

t_string& t_string::operator=(const t_string& other) {
    if (this != &other) Assign(other.Text());
    return *this;
}

t_string& t_string::operator=(t_string&& other) noexcept {
    if (this != &other) {
        mem_free(aux_);
        aux_ = std::exchange(other.aux_, nullptr);
        ByteBuffer::operator=(static_cast<ByteBuffer&&>(other));
    }
    return *this;
}

t_string& t_string::operator=(const char* text) {
    Assign(text);
    return *this;
}

t_string::~t_string() {
    mem_free(aux_);
    if (--live_count == 0) {
        std::lock_guard<std::recursive_mutex> hold(format_lock());
        drop_format_buffer();
    }
}

t_string t_string::Format(const char* format, int mode, ...) {
    t_string result;
    if (format == nullptr) return result;
    if (mode == kFormatLiteral) {
        result.Append(format);
        return result;
    }
    std::lock_guard<std::recursive_mutex> hold(format_lock());
    for (;;) {
        if (format_buffer == nullptr) {
            format_size += 1024;
            format_buffer = static_cast<char*>(mem_allocate(static_cast<std::size_t>(format_size)));
            if (format_buffer == nullptr) {
                format_size = 0;
                return result;  // contained: the string stays valid and empty
            }
        }
        va_list args;
        va_start(args, mode);
        int n =
            std::vsnprintf(format_buffer, static_cast<std::size_t>(format_size - 10), format, args);
        va_end(args);
        if (n < 0) return result;
        if (n < format_size - 10) break;
        // Truncated: the buffer grows in steps of 1024 until the text fits;
        // jump straight to the step that fits instead of formatting at each.
        int64_t needed = static_cast<int64_t>(n) + 11;
        if (needed > INT32_MAX / 2) return result;
        auto steps = static_cast<int32_t>((needed + 1023) / 1024);
        mem_free(format_buffer);
        format_buffer = nullptr;
        format_size = steps * 1024 - 1024;
    }
    result.Append(format_buffer);
    return result;
}

t_string t_string::Concat(const t_string& a, const char* b) {
    t_string result(a);
    int32_t w = result.Write_Pos();
    while (w > 0 && result.Data()[w - 1] == 0) --w;
    result.Set_Write_Pos(w);
    result.Append(b);
    return result;
}

int32_t t_string::Live_Count() {
    return live_count;
}

int32_t t_string::Format_Buffer_Size() {
    return format_size;
}

}  // namespace core
