// Reading and writing the line-oriented text files of the data directory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace core {

// Reads text files in line pieces: a piece ends after its line feed or when
// it reaches the reader's limit, in which case the rest of the line is the
// next piece. Every data file format caps its lines this way.
class LineReader {
  public:
    LineReader(const char* path, std::size_t max_piece);
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader();

    bool is_open() const { return file_ != nullptr; }
    // The next piece, line feed included; false at the end of the file.
    bool next(std::string& piece);

  private:
    std::FILE* file_ = nullptr;
    std::size_t max_piece_;
};

// Trailing spaces, CR and LF removed.
void trim_line_end(std::string& line);

// Writes a file by way of a temporary file in the same directory that is
// renamed over the old one only when everything was written and flushed, so
// a failed or interrupted write leaves the old file whole.
// Who may read a file written: everybody as the umask allows, or its owner
// alone (a file that holds a password).
enum class FileAccess { kShared, kOwnerOnly };

class AtomicFile {
  public:
    // The new file keeps the old one's permissions; an owner-only file is
    // never more open than 0600, and a stricter old mode stays.
    explicit AtomicFile(const std::string& path, FileAccess access = FileAccess::kShared);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();  // an uncommitted temporary file is removed

    bool is_open() const { return file_ != nullptr; }
    std::FILE* file() { return file_; }
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void write(const std::string& bytes);
    // Flushes, syncs and renames; false (and the old file untouched) when
    // anything went wrong on the way.
    bool commit();

  private:
    std::string path_;
    std::string temp_path_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

// The whole file, or false when it cannot be read.
bool read_whole_file(const std::string& path, std::string& bytes);

}  // namespace core
