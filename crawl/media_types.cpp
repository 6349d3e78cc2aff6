/*
 * Keeps one process-wide table of wanted media extensions, reads Content-Length from a header
 * block, and tells an image's kind from its first bytes. media_type_list builds the list text that
 * set_media_types parses into entries, plus link-type patterns that view those entries' texts.
 * media_types and media_type_patterns read the installed table; they give null or empty until
 * set_media_types has been given a list.
 */
#include "crawl/media_types.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/text.h"

namespace crawl {

namespace {

// Each pattern views an entry's text, so entries must stay unchanged while the patterns exist; the
// two are always replaced together.
struct MediaTable {
    std::vector<MediaType> entries;
    std::vector<net::LinkTypePattern> patterns;
};

std::unique_ptr<MediaTable>& media_table() {
    static std::unique_ptr<MediaTable> table;
    return table;
}

}  // namespace

std::string media_type_list(const std::optional<std::string>& extra,
                            const MediaTypeFlags& enabled) {
    std::string list = extra.value_or("");
    // Erasing the "*" leaves "." at the same index, so the next search starts there; "*.gif,*.png"
    // becomes ".gif,.png".
    for (std::size_t at = list.find("*."); at != std::string::npos; at = list.find("*.", at)) {
        list.erase(at, 1);
    }
    for (std::size_t i = 0; i < kBuiltinMediaExtensions.size(); ++i) {
        if (!enabled[i]) continue;
        list += ',';
        list += kBuiltinMediaExtensions[i];
    }
    return list;
}

void set_media_types(const std::optional<std::string>& list) {
    if (!list) {
        media_table().reset();
        return;
    }
    auto table = std::make_unique<MediaTable>();
    const std::string& text = *list;
    // Text before the first dot is dropped; ".mp3,a.tar.gz" yields ".mp3", ".tar" and ".gz".
    for (std::size_t at = text.find('.'); at != std::string::npos; at = text.find('.', at + 1)) {
        std::size_t end = text.find_first_of(",.", at + 1);
        if (end == std::string::npos) end = text.size();
        table->entries.push_back(
            {core::t_string(std::string_view(text).substr(at, end - at)), kMediaKind});
    }
    table->entries.push_back({core::t_string(""), kMediaKind});
    // The patterns view the entries' texts, which no longer move.
    for (const MediaType& m : table->entries) {
        // The empty entry that ends the table gets no pattern of its own; the pattern list gets
        // its own end entry instead.
        if (m.extension.Empty()) break;
        table->patterns.push_back({m.extension.View(), m.kind});
    }
    table->patterns.push_back({"", 0});
    // The old table is released only once the new one is fully built.
    media_table() = std::move(table);
}

const std::vector<MediaType>* media_types() {
    return media_table() ? &media_table()->entries : nullptr;
}

std::span<const net::LinkTypePattern> media_type_patterns() {
    if (!media_table()) return {};
    return media_table()->patterns;
}

const char* Header_Content_Length(const char* headers, int32_t& size) {
    static constexpr char kField[] = "Content-Length:";
    const char* p = headers;
    for (; *p != 0; ++p) {
        if (*p == 'C' && std::strncmp(p, kField, sizeof kField - 1) == 0) {
            size = std::atoi(p + sizeof kField - 1);
        } else if (*p == '\n') {
            const char* q = p + 1;
            if (*q == '\r') ++q;
            if (*q == '\n') {
                ++q;
                if (*q == '\r') ++q;
                return q;
            }
        }
    }
    return p;
}

int Image_Kind(const unsigned char* data, std::size_t length) {
    // Zero bytes become spaces so that strstr searches all 99 bytes; byte 99 stays the terminator.
    char window[100] = {};
    const std::size_t n = length < 99 ? length : 99;
    if (data != nullptr && n > 0) std::memcpy(window, data, n);
    for (std::size_t i = 0; i < 99; ++i) {
        if (window[i] == 0) window[i] = ' ';
    }
    window[99] = 0;
    // A JPEG begins with its start marker and the first segment's marker;
    // "JFIF" names only one kind of first segment (cameras write Exif).
    if (length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return kImageJpeg;
    if (std::strstr(window, "GIF") != nullptr) return kImageGif;
    if (std::strstr(window, "JFIF") != nullptr) return kImageJpeg;
    return kImageUnknown;
}

}  // namespace crawl
