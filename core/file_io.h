// Files as owned descriptors: opened, read and written at explicit positions,
// closed when the owner goes. Writes either complete or report failure, so a
// caller always knows how much of its record reached the file.
#pragma once

#include <cstdint>

#include "core/t_string.h"

namespace core {

class File {
  public:
    enum class Mode {
        kUpdate,  // an existing file, read and write ("rb+")
        kCreate,  // created or emptied, read and write ("wb+")
    };

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const char* path, Mode mode);
    void Close();
    bool Is_Open() const { return fd_ >= 0; }

    // Current size in bytes, -1 on failure.
    int64_t Size() const;
    // Exactly n bytes at pos, or false (a short file included).
    bool Read_At(int64_t pos, void* bytes, int64_t n) const;
    // Up to n bytes at pos; the count read, -1 on failure.
    int64_t Read_Some_At(int64_t pos, void* bytes, int64_t n) const;
    // All n bytes at pos, or false.
    bool Write_At(int64_t pos, const void* bytes, int64_t n);
    bool Truncate(int64_t size);
    // Data on the device, not just handed to the system.
    bool Sync();

  private:
    int fd_ = -1;
};

// Forward reading through a window of the file, for scanning records one
// after the other without a system call each.
class FileWindow {
  public:
    explicit FileWindow(const File& file, int64_t file_end);

    // n bytes at pos, valid until the next call; nullptr when they do not lie
    // inside the file.
    const char* Bytes(int64_t pos, int64_t n);
    // The terminated text at pos, with its length; nullptr when no 0 byte
    // follows before the file end.
    const char* Text(int64_t pos, int64_t& length);
    bool Int(int64_t pos, int32_t& value);

  private:
    bool fill(int64_t pos, int64_t n);

    const File& file_;
    int64_t end_;
    int64_t start_ = 0;  // file position of the window's first byte
    ByteBuffer window_;
};

// Sequential writing through a buffer; the first failure sticks.
class FileAppender {
  public:
    FileAppender(File& file, int64_t pos) : file_(file), pos_(pos) {}

    bool Append(const void* bytes, int64_t n);
    bool Flush();
    int64_t Position() const { return pos_ + pending_; }
    bool Failed() const { return failed_; }

  private:
    static constexpr int64_t kBuffer = 1 << 18;

    File& file_;
    int64_t pos_;  // file position of the buffer's first byte
    int64_t pending_ = 0;
    bool failed_ = false;
    ByteBuffer buffer_;
};

// Little-endian 32-bit integers inside byte buffers.
int32_t read_le32(const char* bytes);
void write_le32(char* bytes, int32_t value);

// Makes a rename inside the directory of path durable; best effort.
void sync_directory_of(const char* path);

}  // namespace core
