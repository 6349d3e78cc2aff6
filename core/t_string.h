// t_string: the one string type. A growable byte buffer with a read and a
// write cursor and 4 bytes of inline storage, used as a text, as a sequence
// of terminated texts, and as a serialisation stream. Sizes count the
// terminating 0 ("abc" has size 4); stored file formats depend on these
// byte semantics, so they are kept exactly.
//
// Safety beyond the byte semantics: one hidden 0 byte always follows the
// logical size, so a text read from any position ends inside the buffer,
// every position or length argument is clamped to the buffer, and a text or
// bytes taken from the buffer itself may be written back into it.
#pragma once

#include <cstdint>
#include <string_view>

namespace core {

// The plain byte buffer: every operation of t_string, without the live count
// and the auxiliary block.
class ByteBuffer {
  public:
    static constexpr int32_t kDefaultGrowth = 256;

    explicit ByteBuffer(int32_t initial_size = 0, int32_t growth_step = kDefaultGrowth);
    ByteBuffer(const ByteBuffer& other);             // Copy_From: every byte
    ByteBuffer& operator=(const ByteBuffer& other);  // Copy_From
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ~ByteBuffer();

    // Storage -----------------------------------------------------------
    void Resize(int32_t n, bool shrink = false);
    void Reset();
    void Copy_From(const ByteBuffer& other);

    // Texts --------------------------------------------------------------
    void Append(const char* text);
    void Append(std::string_view text);  // the bytes, then a terminator
    void Assign(const char* text);
    void Assign(std::string_view text);
    void Append_Char(char ch);
    bool Sub_String(ByteBuffer& destination, int32_t from, int32_t to) const;
    void Insert(int32_t position, const char* text);
    void Erase(int32_t position, int32_t n);

    // Stream -------------------------------------------------------------
    void Write_Int(int32_t v);
    int32_t Read_Int();
    const char* Read_Text();
    void Write_Bytes(const void* bytes, int32_t n);
    void Write_Block(ByteBuffer& stream) const;
    bool Read_Block(ByteBuffer& stream);

    // Access -------------------------------------------------------------
    // The text; "" (never null) while nothing is stored.
    const char* Text() const { return data_ != nullptr ? data_ : ""; }
    // The storage for in-place edits; null while nothing is stored.
    char* Data() { return data_; }
    const char* Data() const { return data_; }
    bool Is_Set() const { return data_ != nullptr; }
    std::string_view View() const { return Text(); }
    int32_t Length() const;  // length of the visible text
    bool Empty() const { return data_ == nullptr || data_[0] == 0; }

    int32_t Size() const { return size_; }
    int32_t Capacity() const { return capacity_; }
    int32_t Growth_Step() const { return growth_; }
    int32_t Read_Pos() const { return read_; }
    int32_t Write_Pos() const { return write_; }
    void Set_Read_Pos(int32_t pos);
    void Set_Write_Pos(int32_t pos);
    bool Uses_Inline() const { return data_ == inline_; }

  private:
    // The bytes lie in our storage (the hidden terminator included).
    bool stores(const void* bytes) const;
    void release_heap();
    void take_from(ByteBuffer& other) noexcept;

    char* data_ = nullptr;
    int32_t size_ = 0;
    int32_t read_ = 0;
    int32_t write_ = 0;
    int32_t capacity_ = 0;
    int32_t growth_ = kDefaultGrowth;
    char inline_[4] = {};
};

class t_string : public ByteBuffer {
  public:
    static constexpr int kFormatPrintf = 0;
    static constexpr int kFormatLiteral = 1;

    t_string() : t_string(0, kDefaultGrowth) {}
    t_string(int32_t initial_size, int32_t growth_step);
    t_string(const char* text);       // NOLINT(google-explicit-constructor): texts read as strings
    t_string(std::string_view text);  // NOLINT(google-explicit-constructor)
    // Copies the source's text only, not stream contents beyond it.
    t_string(const t_string& other);
    t_string(t_string&& other) noexcept;
    t_string& operator=(const t_string& other);
    t_string& operator=(t_string&& other) noexcept;
    t_string& operator=(const char* text);
    ~t_string();

    // Mode 0: printf-style; mode 1: the format taken literally (so no
    // compile-time format check here). An absent format leaves it empty.
    static t_string Format(const char* format, int mode, ...);

    // a's text immediately followed by b's text.
    static t_string Concat(const t_string& a, const char* b);

    // Number of t_string objects alive.
    static int32_t Live_Count();
    // Bytes held by the shared formatting buffer (0 once no string is left).
    static int32_t Format_Buffer_Size();

    bool operator==(const t_string& other) const { return View() == other.View(); }
    bool operator<(const t_string& other) const { return View() < other.View(); }

  private:
    void* aux_ = nullptr;  // owned scratch block, released with the string
};

}  // namespace core
