// What counts as a media file, and how big found files and pages may be:
// the table of wanted media extensions, the Content-Length of an answer,
// and the dimensions of an image from its first bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/t_string.h"
#include "net/link_type.h"

namespace crawl {

// The built-in media extensions, each switched by one of the project's
// type flags in this order (MP3, MP2, MID, WAV, RA, RAM, M3U, VOC).
inline constexpr std::array<const char*, 8> kBuiltinMediaExtensions = {
    ".mp3", ".mp2", ".mid", ".wav", ".ra", ".ram", ".m3u", ".voc"};
using MediaTypeFlags = std::array<bool, 8>;

inline constexpr int32_t kMediaKind = 7;

struct MediaType {
    core::t_string extension;  // with its dot; empty in the entry that ends the table
    int32_t kind = kMediaKind;
};

// The user's extra text (every "*." reduced to ".") followed, for each
// enabled built-in extension in table order, by "," and the extension.
std::string media_type_list(const std::optional<std::string>& extra, const MediaTypeFlags& enabled);

// Builds the table from a list text and installs it in place of the old
// one; an absent text releases the table. Each "." starts an entry that
// runs up to the next ",", "." or the end.
void set_media_types(const std::optional<std::string>& list);

// The current table, ended by an entry with an empty extension; null
// before the first build and after a release.
const std::vector<MediaType>* media_types();
// The same table as link-type patterns for LinkUrl::classify (ended by an
// entry of type 0); empty while there is no table.
std::span<const net::LinkTypePattern> media_type_patterns();

// Finds the end of the header block: the position just past the blank
// line (past a further carriage return when one follows), or the text's
// terminator. Every "Content-Length:" field met on the way (exact case)
// stores its decimal value in size, the last one winning.
const char* Header_Content_Length(const char* headers, int32_t& size);

// The kind of image from the first 99 bytes: 2 GIF, 1 JPEG, 0 unknown. A
// JPEG is known by its start marker (FF D8 FF) or by "JFIF".
inline constexpr int kImageUnknown = 0;
inline constexpr int kImageJpeg = 1;
inline constexpr int kImageGif = 2;
int Image_Kind(const unsigned char* data, std::size_t length);

// GIF dimensions above this are taken for a damaged header.
inline constexpr int32_t kMaxGifSide = 4096;

class tImageUtil {
  public:
    // The width and height of a GIF or JPEG image: first through the image
    // libraries, on a copy in a private temporary directory that is always
    // removed, then by reading the header. A JPEG always yields true (0 by 0
    // when no frame header is found).
    static bool Image_Size(const unsigned char* data, int32_t length, int32_t& width,
                           int32_t& height);
    // Images whose kind could not be told, since the program started.
    static int32_t Unidentified_Count();

    // The steps on their own, for tests.
    static bool Library_Size(const unsigned char* data, int32_t length, int kind, int32_t& width,
                             int32_t& height);
    static bool Header_Size(const unsigned char* data, int32_t length, int kind, int32_t& width,
                            int32_t& height);
};

}  // namespace crawl
