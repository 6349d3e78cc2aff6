/*
 * Reads text in bounded pieces through stdio, trims line ends, reads whole files through an
 * ifstream, and writes files by renaming a finished temporary over the target. AtomicFile's
 * constructor creates the temporary beside the target and settles its mode first. printf and write
 * then record any failure in failed_ and carry on. commit flushes, syncs, closes and renames only
 * when nothing failed. The destructor unlinks any temporary that was not renamed, and after commit
 * file_ is null, so further writes do nothing.
 */
#include "core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace core {

LineReader::LineReader(const char* path, std::size_t max_piece)
    : file_(path != nullptr ? std::fopen(path, "rb") : nullptr),
      max_piece_(max_piece < 1 ? 1 : max_piece) {}

LineReader::~LineReader() {
    if (file_ != nullptr) std::fclose(file_);
}

bool LineReader::next(std::string& piece) {
    piece.clear();
    if (file_ == nullptr) return false;
    int c = 0;
    // The size is tested before getc, so no byte is read and dropped at the limit: with a limit of
    // 4, "abcdef\n" comes back as "abcd", then "ef\n".
    while (piece.size() < max_piece_ && (c = std::getc(file_)) != EOF) {
        piece.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    // A last line without a line feed still comes back; an error and the end of the file both end
    // reading the same way.
    return !piece.empty();
}

void trim_line_end(std::string& line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
}

AtomicFile::AtomicFile(const std::string& path, FileAccess access) : path_(path) {
    temp_path_ = path + ".tmp-XXXXXX";
    // mkstemp makes the temporary 0600, so nothing is readable by others
    // before its mode is settled.
    int fd = ::mkstemp(temp_path_.data());
    if (fd < 0) {
        temp_path_.clear();
        return;
    }
    // 07777 lets the old or umask mode through unchanged; owner-only masks it: old 0644 gives
    // 0600, old 0400 stays 0400.
    const mode_t limit = access == FileAccess::kOwnerOnly ? 0600 : 07777;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777 & limit);
    } else {
        // The umask can only be read by setting it, so it is set and put straight back; with 022 a
        // new shared file gets 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask & limit);
    }
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        ::close(fd);
        ::unlink(temp_path_.c_str());
        temp_path_.clear();
    }
}

AtomicFile::~AtomicFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
}

void AtomicFile::printf(const char* format, ...) {
    if (file_ == nullptr) return;
    va_list args;
    va_start(args, format);
    if (std::vfprintf(file_, format, args) < 0) failed_ = true;
    va_end(args);
}

void AtomicFile::write(const std::string& bytes) {
    if (file_ == nullptr) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
}

bool AtomicFile::commit() {
    if (file_ == nullptr) return false;
    bool ok = !failed_ && std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    // fclose runs even when ok is already false, so the stream is always released; its own failure
    // also fails the commit.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok) return false;
    // temp_path_ stays set here, so the destructor unlinks the temporary and the old file stays as
    // it was.
    if (std::rename(temp_path_.c_str(), path_.c_str()) != 0) return false;
    temp_path_.clear();
    return true;
}

bool read_whole_file(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end sets eof and fail as expected; only bad marks a read error.
    return !in.bad();
}

}  // namespace core
