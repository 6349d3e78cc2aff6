/*
 * Tests the media-type list and table, header parsing and image identification used by the
 * crawler. The list text is built from extra extensions plus flagged built-ins, then installed as
 * a table whose link patterns classify addresses. Content-Length is read from raw headers, and an
 * image's kind is taken from its first bytes. Real JPEG and GIF files made with libjpeg and giflib
 * are measured through the image utility. TMPDIR is pointed into the test directory, so each test
 * can check that no identification file is left behind.
 */
#include "crawl/media_types.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "net/link_url.h"
#include "tests/support/data_dir_test.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The table ends at the first entry with an empty extension. Every entry before it must carry the
// same kind value that classification returns below.
std::vector<std::string> extensions() {
    std::vector<std::string> out;
    for (const crawl::MediaType& m : *crawl::media_types()) {
        if (m.extension.Empty()) break;
        EXPECT_EQ(m.kind, 7);
        out.emplace_back(m.extension.View());
    }
    return out;
}

TEST(MediaTypesTest, ListTextAndTable) {
    struct Row {
        std::optional<std::string> extra;
        crawl::MediaTypeFlags flags;
        std::string list;
        std::vector<std::string> table;
    };
    // The flag positions follow the built-in order seen in the all-true row: mp3, mp2, mid, wav,
    // ra, ram, m3u, voc. This value sets the first and fourth.
    const crawl::MediaTypeFlags mp3_wav = {true, false, false, true, false, false, false, false};
    const crawl::MediaTypeFlags none = {};
    // Extra text comes first with "*." cut to ".", and flagged built-ins follow after a comma.
    // With no extra or an empty one, the list starts with a bare comma, which adds no table entry.
    // ".tar.gz" becomes two entries, one per dot.
    const Row rows[] = {
        {".ogg", mp3_wav, ".ogg,.mp3,.wav", {".ogg", ".mp3", ".wav"}},
        {"*.wma,*.asf", none, ".wma,.asf", {".wma", ".asf"}},
        {std::nullopt, mp3_wav, ",.mp3,.wav", {".mp3", ".wav"}},
        {".tar.gz", none, ".tar.gz", {".tar", ".gz"}},
        {"",
         {true, true, true, true, true, true, true, true},
         ",.mp3,.mp2,.mid,.wav,.ra,.ram,.m3u,.voc",
         {".mp3", ".mp2", ".mid", ".wav", ".ra", ".ram", ".m3u", ".voc"}},
    };
    for (const Row& r : rows) {
        std::string list = crawl::media_type_list(r.extra, r.flags);
        EXPECT_EQ(list, r.list);
        crawl::set_media_types(list);
        ASSERT_NE(crawl::media_types(), nullptr);
        EXPECT_EQ(extensions(), r.table) << list;
        // There is one more pattern than table entries.
        EXPECT_EQ(crawl::media_type_patterns().size(), r.table.size() + 1);
    }
    // The table classifies links as media files.
    crawl::set_media_types(".ogg,.mp3");
    // ".OGG" matches the ".ogg" entry regardless of case, while ".wav" is not in this table and
    // falls to the other-link kind.
    EXPECT_EQ(net::LinkUrl("http://h/x/song.OGG").classify(crawl::media_type_patterns(), true), 7);
    EXPECT_EQ(net::LinkUrl("http://h/x/song.wav").classify(crawl::media_type_patterns(), true),
              net::kLinkOther);
    // With no list the table is removed and no patterns remain.
    crawl::set_media_types(std::nullopt);
    EXPECT_EQ(crawl::media_types(), nullptr);
    EXPECT_TRUE(crawl::media_type_patterns().empty());
}

TEST(MediaTypesTest, HeaderContentLength) {
    struct Row {
        const char* headers;
        int32_t size;      // after the call, starting from -1
        const char* body;  // where the result points
    };
    // The header name must match with its case, so "content-length" is ignored. A later
    // Content-Length overrides an earlier one, and a value with no space after the colon is still
    // read. Either a CRLF or a bare LF blank line ends the headers. "\n\r" is not one, so the
    // result points at the end of the text.
    const Row rows[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 1234\r\n\r\nbody", 1234, "body"},
        {"HTTP/1.0 200 OK\nServer: x\n\nbody", -1, "body"},
        {"HTTP/1.0 200 OK\r\ncontent-length: 99\r\n\r\nbody", -1, "body"},
        {"Content-Length: 5\r\nContent-Length: 7\r\n\r\nx", 7, "x"},
        {"Content-Length:12\n\rno end", 12, ""},
        {"", -1, ""},
    };
    for (const Row& r : rows) {
        int32_t size = -1;
        const char* at = crawl::Header_Content_Length(r.headers, size);
        EXPECT_EQ(size, r.size) << r.headers;
        EXPECT_STREQ(at, r.body) << r.headers;
    }
}

TEST(MediaTypesTest, ImageKindLooksAtTheFirst99Bytes) {
    struct Row {
        std::string data;
        int kind;
    };
    // The GIF rows expect 2 and the JPEG rows 1. The row holding both a JPEG start and the text
    // GIF expects the JPEG kind, so the start takes precedence. "GIF" at offset 50 still counts.
    // "JFIF" at 97 ends at byte 101 and lies past the 99-byte window.
    const Row rows[] = {
        {"GIF89a....", 2},
        {std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), 1},
        // A camera's picture: Exif, no "JFIF"; its start marker tells.
        {std::string("\xFF\xD8\xFF\xE1\x12\x34"
                     "Exif\0\0MM",
                     14),
         1},
        {std::string("\xFF\xD8\xFF\xE1\0\x20"
                     "Exif GIF",
                     14),
         1},
        {std::string("\xFF\xD8", 2), 0},
        {std::string(50, '\0') + "GIF", 2},
        {std::string(97, ' ') + "JFIF", 0},  // past the window
        {"PNG", 0},
        {"", 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(
            crawl::Image_Kind(reinterpret_cast<const unsigned char*>(r.data.data()), r.data.size()),
            r.kind);
    }
}

// Real images, written by the libraries themselves.
Bytes make_jpeg(int width, int height, bool exif = false) {
    // The output buffer is allocated by jpeg_mem_dest and filled by jpeg_finish_compress.
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    // For the camera-style picture the JFIF header is suppressed, and an Exif marker is written
    // right after the compression starts.
    info.write_JFIF_header = exif ? FALSE : TRUE;
    jpeg_start_compress(&info, TRUE);
    if (exif) {
        static constexpr JOCTET kExif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8};
        jpeg_write_marker(&info, JPEG_APP0 + 1, kExif, sizeof kExif);
    }
    // A single grey one-component row is reused for every scanline, since only the dimensions
    // matter.
    std::vector<unsigned char> row(static_cast<std::size_t>(width), 128);
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied before the compressor is destroyed and the library-allocated buffer is
    // freed with free.
    Bytes bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// giflib writes to a named file, so the image is built on disk and read back as bytes.
Bytes make_gif(const std::string& path, int width, int height) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    EXPECT_NE(gif, nullptr);
    GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    // The GIF version flag is set before the screen descriptor is written, as giflib needs.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 1, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> line(static_cast<std::size_t>(width), 1);
    for (int y = 0; y < height; ++y) EGifPutLine(gif, line.data(), width);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    std::string content = test_support::read_file(path);
    return Bytes(content.begin(), content.end());
}

class ImageSizeTest : public test_support::DataDirTest {
  protected:
    void SetUp() override {
        DataDirTest::SetUp();
        // Identification files go below the test's own directory, so that
        // their removal can be checked.
        const char* old = std::getenv("TMPDIR");
        old_tmpdir_ = old != nullptr ? old : "";
        had_tmpdir_ = old != nullptr;
        // TMPDIR is set to the new tmp directory and restored or unset in TearDown, so later tests
        // see the original environment.
        std::filesystem::create_directory("tmp");
        ::setenv("TMPDIR", (dir() + "/tmp").c_str(), 1);
    }
    void TearDown() override {
        if (had_tmpdir_) {
            ::setenv("TMPDIR", old_tmpdir_.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        DataDirTest::TearDown();
    }
    bool tmp_is_empty() const { return std::filesystem::is_empty(dir() + "/tmp"); }

    static bool size_of(const Bytes& b, int32_t& w, int32_t& h) {
        // The byte count is narrowed to int32_t because that is the type the utility takes.
        return crawl::tImageUtil::Image_Size(b.data(), static_cast<int32_t>(b.size()), w, h);
    }

    std::string old_tmpdir_;
    bool had_tmpdir_ = false;
};

TEST_F(ImageSizeTest, RealImagesAreMeasuredAndTheirFilesRemoved) {
    int32_t w = -1;
    int32_t h = -1;
    Bytes jpeg = make_jpeg(37, 21);
    ASSERT_TRUE(size_of(jpeg, w, h));
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 21);
    // An empty tmp directory shows the file written for identification was removed after
    // measuring.
    EXPECT_TRUE(tmp_is_empty());

    // A camera's picture (Exif in place of JFIF) is a JPEG too.
    Bytes exif = make_jpeg(64, 48, true);
    ASSERT_TRUE(size_of(exif, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_TRUE(tmp_is_empty());

    Bytes gif = make_gif("made.gif", 45, 16);
    ASSERT_TRUE(size_of(gif, w, h));
    EXPECT_EQ(w, 45);
    EXPECT_EQ(h, 16);
    EXPECT_TRUE(tmp_is_empty());
    // Neither name is left in the data directory either.
    EXPECT_FALSE(test_support::file_exists("File.gif"));
    EXPECT_FALSE(test_support::file_exists("File.jpg"));

    // Only the start of a file arrives with a partial fetch; the frame
    // header is near the start, so the header reading still finds it.
    // Cut inside the tables after the frame header, so the library fails.
    ASSERT_GT(jpeg.size(), 150u);
    Bytes start(jpeg.begin(), jpeg.begin() + 150);
    ASSERT_TRUE(size_of(start, w, h));
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 21);
    EXPECT_TRUE(tmp_is_empty());
}

TEST_F(ImageSizeTest, HeaderReadingLimitsAndFallbacks) {
    int32_t w = -1;
    int32_t h = -1;
    // A GIF whose width is 5000 is taken for damaged.
    Bytes wide = {'G', 'I', 'F', '8', '9', 'a', 0x88, 0x13, 0x10, 0x00, 0, 0, 0};
    // The width is rejected as too large, so the call fails and both outputs are reset to 0 rather
    // than left at -1.
    EXPECT_FALSE(size_of(wide, w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // A JPEG without a frame header: true, 0 by 0.
    std::string jfif(
        "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
        "\xFF\xD9",
        22);
    Bytes no_frame(jfif.begin(), jfif.end());
    w = h = -1;
    // With no frame header the JPEG still counts as identified, but with a size of 0 by 0.
    EXPECT_TRUE(size_of(no_frame, w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // Neither signature: false, and one more unidentified image.
    const int32_t before = crawl::tImageUtil::Unidentified_Count();
    Bytes png = {0x89, 'P', 'N', 'G', 0, 0, 0, 0};
    EXPECT_FALSE(size_of(png, w, h));
    EXPECT_EQ(crawl::tImageUtil::Unidentified_Count(), before + 1);
    // A broken segment chain: the frame header is found by scanning.
    std::string scanned =
        jfif.substr(0, 20) + std::string("\x12\x34\xFF\xC1\x00\x0B\x08\x00\x30\x00\x40", 11);
    Bytes scan(scanned.begin(), scanned.end());
    scan[4] = 0x7F;  // the first segment's length now jumps past everything
    // Header_Size is called directly with the JPEG kind, so only header reading is exercised, not
    // the library fallback.
    EXPECT_TRUE(crawl::tImageUtil::Header_Size(scan.data(), static_cast<int32_t>(scan.size()),
                                               crawl::kImageJpeg, w, h));
    EXPECT_EQ(w, 0x40);
    EXPECT_EQ(h, 0x30);
    EXPECT_TRUE(tmp_is_empty());
}

}  // namespace
