// Image dimensions. The image libraries read files, so the data is copied
// into a private temporary directory that is removed again whatever
// happens; the libraries' answer is preferred, and reading the header is
// the fallback when they fail (a cut-off image, a damaged table).
#include <gif_lib.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "core/crash_handler.h"
#include "crawl/media_types.h"
#include "platform/notifier.h"

namespace crawl {

namespace {

int32_t unidentified = 0;

uint16_t be16(const unsigned char* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// A directory of our own for the identification file, removed with it.
class TempImageFile {
  public:
    TempImageFile(const unsigned char* data, int32_t length, const char* extension) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/dravonel-image-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) return;
        dir_ = pattern;
        path_ = dir_ + "/File" + extension;
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        if (f == nullptr) return;
        written_ = length <= 0 || std::fwrite(data, 1, static_cast<std::size_t>(length), f) ==
                                      static_cast<std::size_t>(length);
        written_ = std::fclose(f) == 0 && written_;
    }
    ~TempImageFile() {
        if (!path_.empty()) std::remove(path_.c_str());
        if (!dir_.empty()) ::rmdir(dir_.c_str());
    }
    TempImageFile(const TempImageFile&) = delete;
    TempImageFile& operator=(const TempImageFile&) = delete;

    bool ready() const { return written_; }
    const char* path() const { return path_.c_str(); }

  private:
    std::string dir_;
    std::string path_;
    bool written_ = false;
};

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpeg_fail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpeg_quiet(j_common_ptr /*info*/, int /*level*/) {}

// Only plain C objects live in this frame, since a library error returns
// here by longjmp.
bool jpeg_file_size(std::FILE* f, int32_t& width, int32_t& height) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_fail;
    error.manager.emit_message = jpeg_quiet;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    bool ok = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
    if (ok) {
        width = static_cast<int32_t>(info.image_width);
        height = static_cast<int32_t>(info.image_height);
    }
    jpeg_destroy_decompress(&info);
    return ok;
}

bool gif_file_size(const char* path, int32_t& width, int32_t& height) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path, &error);
    if (gif == nullptr) return false;
    width = gif->SWidth;
    height = gif->SHeight;
    DGifCloseFile(gif, &error);
    return true;
}

bool jpeg_frame_at(const unsigned char* data, int32_t length, int32_t at, int32_t& width,
                   int32_t& height) {
    if (at + 9 > length) return false;
    height = be16(data + at + 5);
    width = be16(data + at + 7);
    return true;
}

}  // namespace

int32_t tImageUtil::Unidentified_Count() {
    return unidentified;
}

bool tImageUtil::Library_Size(const unsigned char* data, int32_t length, int kind, int32_t& width,
                              int32_t& height) {
    TempImageFile file(data, length, kind == kImageGif ? ".gif" : ".jpg");
    if (!file.ready()) return false;
    int32_t w = 0;
    int32_t h = 0;
    bool ok = false;
    if (kind == kImageGif) {
        ok = gif_file_size(file.path(), w, h);
    } else {
        std::FILE* f = std::fopen(file.path(), "rb");
        if (f != nullptr) {
            ok = jpeg_file_size(f, w, h);
            std::fclose(f);
        }
    }
    if (!ok || w == 0 || h == 0) return false;
    // The GIF library reads no more than the header does, so the same
    // plausibility limit applies to its answer.
    if (kind == kImageGif && (w > kMaxGifSide || h > kMaxGifSide)) return false;
    width = w;
    height = h;
    return true;
}

bool tImageUtil::Header_Size(const unsigned char* data, int32_t length, int kind, int32_t& width,
                             int32_t& height) {
    width = 0;
    height = 0;
    if (kind == kImageGif) {
        if (length < 10 || data[0] != 'G' || data[1] != 'I' || data[2] != 'F') return false;
        width = le16(data + 6);
        height = le16(data + 8);
        if (width > kMaxGifSide || height > kMaxGifSide) {
            width = 0;
            height = 0;
            return false;
        }
        return true;
    }
    // JPEG: walk the marker segments by their lengths.
    int32_t at = 2;
    while (at + 4 <= length && data[at] == 0xFF) {
        const unsigned char marker = data[at + 1];
        if (marker == 0xD9) break;
        if (marker == 0xC0 || marker == 0xC1) {
            if (jpeg_frame_at(data, length, at, width, height)) return true;
            break;
        }
        at += 2 + be16(data + at + 2);
    }
    // A broken chain: look for a frame header anywhere.
    for (int32_t i = 0; i + 1 < length; ++i) {
        if (data[i] == 0xFF && (data[i + 1] == 0xC0 || data[i + 1] == 0xC1) &&
            jpeg_frame_at(data, length, i, width, height)) {
            return true;
        }
    }
    width = 0;
    height = 0;
    return true;
}

bool tImageUtil::Image_Size(const unsigned char* data, int32_t length, int32_t& width,
                            int32_t& height) {
    try {
        core::FaultGuard guard;
        const int kind = data != nullptr && length > 0
                             ? Image_Kind(data, static_cast<std::size_t>(length))
                             : kImageUnknown;
        if (kind == kImageUnknown) {
            ++unidentified;
            return false;
        }
        bool found = Library_Size(data, length, kind, width, height);
        if (!found) found = Header_Size(data, length, kind, width, height);
        if (width < 0 || height < 0) {
            width = 0;
            height = 0;
            return false;
        }
        return found;
    } catch (...) {
        platform::show_message("Error", "tImageUtil::Image_Size exception.");
        return false;
    }
}

}  // namespace crawl
