// The About box's text: about.rtf of the data directory when there is one,
// else our own, with its placeholders filled from the product texts, the
// memory of /proc/meminfo and the system's uname.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// The product texts: the program's own, and the web addresses of
// settings.dat.
struct ProductTexts {
    std::string product;    // $PRODUCT, also the help window's caption
    std::string version;    // $VERSION
    std::string version2;   // $VERSION2: the long form
    std::string copyright;  // $COPYRIGHT
    std::string home;       // $HOME
    std::string faq;        // $FAQ
    std::string support;    // $SUPPORT
};
ProductTexts product_texts();

struct MemoryInfo {
    std::uint64_t total_bytes = 0;
    int load_percent = 0;  // the share in use
};
// MemTotal and MemAvailable (MemFree on kernels without it) of a
// /proc/meminfo text; nothing without a total.
std::optional<MemoryInfo> parse_meminfo(std::string_view text);
// The running system's; zeros when /proc/meminfo cannot be read.
MemoryInfo system_memory();
// "Linux 6.1.0-18-amd64 x86_64", from uname.
std::string system_name();

// Replaces $MEMORY ("%d MB": the total >> 20, plus 1), $OS, $FREE ("%d%%":
// 100 minus the load), $COPYRIGHT, $MESSAGE (empty), $PRODUCT, $HOME, $FAQ,
// $SUPPORT, $VERSION2 and $VERSION; the values written as RTF text.
std::string fill_about_placeholders(std::string text, const ProductTexts& product,
                                    const MemoryInfo& memory, const std::string& os);

// The RTF shown when there is no about.rtf.
std::string_view built_in_about();

// about.rtf of the working directory when it can be read, else the built-in
// text, filled for this system.
std::string about_document();

inline constexpr const char* kAboutFile = "about.rtf";

}  // namespace app
