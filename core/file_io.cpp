/*
 * Wraps a POSIX descriptor with positioned reads and writes that loop over partial transfers and
 * EINTR. Two helpers sit on top of a borrowed File. FileWindow caches a span of the file in a
 * ByteBuffer and refills it only when a requested range or text leaves that span. FileAppender
 * gathers small writes in a 256 KiB buffer and writes them through when it is full or flushed.
 * Neither helper owns the File, so the File must outlive both, and a pointer returned by
 * FileWindow stays valid only until its next call.
 */
#include "core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace core {

namespace {

// Smallest refill of a FileWindow (64 KiB), so short records read one after another share one
// read.
constexpr int64_t kWindow = 1 << 16;
constexpr int64_t kMaxIo = 1 << 30;  // one system call moves at most this much

}  // namespace

// File -----------------------------------------------------------------

File::~File() {
    Close();
}

// The moved-from File keeps -1, so its destructor closes nothing.
File::File(File&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool File::Open(const char* path, Mode mode) {
    // Any descriptor held before is closed first, so reopening never leaks one.
    Close();
    if (path == nullptr) return false;
    int flags = O_RDWR | O_CLOEXEC;
    if (mode == Mode::kCreate) flags |= O_CREAT | O_TRUNC;
    // open is retried when a signal interrupts it; the mode 0666 is reduced by the process umask
    // and only matters with O_CREAT.
    do {
        fd_ = ::open(path, flags, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return false;
    struct stat st {};
    // Only regular files are accepted; anything else is closed again and reported as failure.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    return true;
}

void File::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int64_t File::Size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

int64_t File::Read_Some_At(int64_t pos, void* bytes, int64_t n) const {
    if (fd_ < 0 || pos < 0 || n < 0) return -1;
    int64_t done = 0;
    while (done < n) {
        // Each call moves at most kMaxIo bytes, so a larger request becomes several calls.
        auto chunk = static_cast<std::size_t>(std::min(n - done, kMaxIo));
        ssize_t got = ::pread(fd_, static_cast<char*>(bytes) + done, chunk, pos + done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        // At end of file the short count is returned, and Read_At turns it into false.
        if (got == 0) break;
        done += got;
    }
    return done;
}

bool File::Read_At(int64_t pos, void* bytes, int64_t n) const {
    return Read_Some_At(pos, bytes, n) == n;
}

bool File::Write_At(int64_t pos, const void* bytes, int64_t n) {
    if (fd_ < 0 || pos < 0 || n < 0) return false;
    int64_t done = 0;
    while (done < n) {
        auto chunk = static_cast<std::size_t>(std::min(n - done, kMaxIo));
        ssize_t put = ::pwrite(fd_, static_cast<const char*>(bytes) + done, chunk, pos + done);
        if (put < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, since retrying it could loop forever.
        if (put <= 0) return false;
        done += put;
    }
    return true;
}

bool File::Truncate(int64_t size) {
    return fd_ >= 0 && ::ftruncate(fd_, size) == 0;
}

bool File::Sync() {
    return fd_ >= 0 && ::fdatasync(fd_) == 0;
}

// FileWindow -------------------------------------------------------------

FileWindow::FileWindow(const File& file, int64_t file_end)
    : file_(file), end_(file_end), window_(0, 0) {}

bool FileWindow::fill(int64_t pos, int64_t n) {
    // want is at least n and at least kWindow, cut at the file end: with end_ 100000, pos 90000
    // and n 8 it is min(65536, 10000) = 10000.
    int64_t want = std::min(std::max(n, kWindow), end_ - pos);
    // want < n means the range runs past the end; the upper bound keeps the size within the
    // buffer's 32-bit size.
    if (want < n || want > INT32_MAX - 1) return false;
    window_.Reset();
    window_.Resize(static_cast<int32_t>(want));
    if (!file_.Read_At(pos, window_.Data(), want)) {
        // After a failed read the window is left empty, so the next request refills instead of
        // handing out old bytes.
        window_.Reset();
        return false;
    }
    start_ = pos;
    return true;
}

const char* FileWindow::Bytes(int64_t pos, int64_t n) {
    if (pos < 0 || n < 0 || pos > end_ || n > end_ - pos) return nullptr;
    // The window is refilled only when the range does not lie wholly inside it.
    if (pos < start_ || pos + n > start_ + window_.Size()) {
        if (!fill(pos, n)) return nullptr;
    }
    return window_.Data() + (pos - start_);
}

bool FileWindow::Int(int64_t pos, int32_t& value) {
    const char* bytes = Bytes(pos, 4);
    if (bytes == nullptr) return false;
    value = read_le32(bytes);
    return true;
}

const char* FileWindow::Text(int64_t pos, int64_t& length) {
    if (pos < 0 || pos >= end_) return nullptr;
    // Search what the window holds first; refill from pos, twice as far each
    // time, only while the terminator is not found.
    if (pos < start_ || pos >= start_ + window_.Size()) {
        // fill with n 1 reads kWindow bytes, or fewer up to the file end.
        if (!fill(pos, 1)) return nullptr;
    }
    for (;;) {
        const char* bytes = window_.Data() + (pos - start_);
        int64_t avail = start_ + window_.Size() - pos;
        const void* zero = std::memchr(bytes, 0, static_cast<std::size_t>(avail));
        if (zero != nullptr) {
            length = static_cast<const char*>(zero) - bytes;
            return bytes;
        }
        if (pos + avail >= end_) return nullptr;  // the file ends inside the text
        // Each refill asks for twice what was searched: 65536 bytes without a 0 lead to a
        // 131072-byte window from pos, then 262144.
        if (!fill(pos, std::min(std::max(avail * 2, kWindow), end_ - pos))) return nullptr;
    }
}

// FileAppender -----------------------------------------------------------

bool FileAppender::Append(const void* bytes, int64_t n) {
    if (failed_) return false;
    if (n <= 0) return true;
    // A write that would not fit behind the pending bytes flushes them first, which keeps the file
    // in order.
    if (pending_ + n > kBuffer && !Flush()) return false;
    // Writes of a whole buffer's size or more go straight to the file instead of being copied.
    if (n >= kBuffer) {
        if (!file_.Write_At(pos_, bytes, n)) {
            failed_ = true;
            return false;
        }
        pos_ += n;
        return true;
    }
    // The buffer is allocated on first use only.
    if (buffer_.Size() < kBuffer) buffer_.Resize(static_cast<int32_t>(kBuffer));
    std::memcpy(buffer_.Data() + pending_, bytes, static_cast<std::size_t>(n));
    pending_ += n;
    return true;
}

bool FileAppender::Flush() {
    if (failed_) return false;
    if (pending_ == 0) return true;
    if (!file_.Write_At(pos_, buffer_.Data(), pending_)) {
        failed_ = true;
        return false;
    }
    pos_ += pending_;
    pending_ = 0;
    return true;
}

// Helpers ----------------------------------------------------------------

int32_t read_le32(const char* bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    // p[3] is widened before the shift, since shifting a byte of 128 or more left by 24 in int
    // would overflow.
    uint32_t u = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(u);
}

void write_le32(char* bytes, int32_t value) {
    auto u = static_cast<uint32_t>(value);
    bytes[0] = static_cast<char>(u);
    bytes[1] = static_cast<char>(u >> 8);
    bytes[2] = static_cast<char>(u >> 16);
    bytes[3] = static_cast<char>(u >> 24);
}

void sync_directory_of(const char* path) {
    std::string_view whole = path != nullptr ? path : "";
    std::size_t slash = whole.rfind('/');
    ByteBuffer dir;
    // The directory part: "a/b/c" gives "a/b", "/c" gives "/", and "c" gives ".".
    dir.Assign(slash == std::string_view::npos ? std::string_view(".")
                                               : whole.substr(0, slash == 0 ? 1 : slash));
    int fd = ::open(dir.Text(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failures to open or fsync the directory are ignored.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace core
