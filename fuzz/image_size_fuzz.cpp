// Images come from any server, and a partial fetch cuts them anywhere: the
// header reading must hold for any bytes whatever kind it is told, and
// measuring through the image libraries must fall back to it without harm.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "crawl/media_types.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void read_header(const unsigned char* data, int32_t length, int kind) {
    int32_t width = -1;
    int32_t height = -1;
    const bool found = crawl::tImageUtil::Header_Size(data, length, kind, width, height);
    check(width >= 0 && width <= 0xFFFF && height >= 0 && height <= 0xFFFF);
    if (kind == crawl::kImageGif) {
        check(found ? width <= crawl::kMaxGifSide && height <= crawl::kMaxGifSide
                    : width == 0 && height == 0);
    } else {
        check(found);  // a JPEG always yields an answer, 0 by 0 at worst
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto length = static_cast<int32_t>(
        std::min<size_t>(size, static_cast<size_t>(std::numeric_limits<int32_t>::max())));
    const int kind = crawl::Image_Kind(data, size);
    check(kind == crawl::kImageUnknown || kind == crawl::kImageJpeg || kind == crawl::kImageGif);
    read_header(data, length, crawl::kImageGif);
    read_header(data, length, crawl::kImageJpeg);
    int32_t width = -1;
    int32_t height = -1;
    if (crawl::tImageUtil::Image_Size(data, length, width, height)) {
        check(width >= 0 && height >= 0);
    }
    return 0;
}
