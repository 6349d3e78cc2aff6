/*
 * Builds the RTF text of the About box. The text is the about file, or the built-in template when
 * that file is missing or empty, and its $-placeholders are replaced with the product texts,
 * memory figures parsed from /proc/meminfo, and the uname system name. Values from settings or the
 * system pass through rtf_escaped, so braces, backslashes and non-ASCII characters stay valid RTF.
 */
#include "app/about_text.h"

#include <sys/utsname.h>

#include <array>
#include <cstdio>
#include <utility>

#include "core/text_file.h"
#include "project/settings_tables.h"

namespace app {

namespace {

// $HOME and $SUPPORT each appear twice, as hyperlink target and as shown text, and every
// occurrence is filled; $MESSAGE is always filled with nothing.
constexpr std::string_view kBuiltInAbout =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0"
    "{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}"
    "{\\colortbl;\\red40\\green70\\blue120;\\red90\\green90\\blue90;}\n"
    "\\pard\\sa120\\cf1\\b\\fs32 $PRODUCT\\b0\\fs20\\cf0\\par\n"
    "\\pard\\sa60 Version $VERSION2\\par\n"
    "A media search spider for the Linux desktop: it asks search engines and walks web sites "
    "for the music and other media files you are looking for.\\par\n"
    "\\pard\\sb120\\sa60\\cf2 $COPYRIGHT\\cf0\\par\n"
    "\\pard\\sa60 Home page: {\\field{\\*\\fldinst HYPERLINK \"$HOME\"}{\\fldrslt $HOME}}\\par\n"
    "Support: {\\field{\\*\\fldinst HYPERLINK \"$SUPPORT\"}{\\fldrslt $SUPPORT}}\\par\n"
    "\\pard\\sb120\\sa60\\b System\\b0\\par\n"
    "\\pard\\sa40 Operating system: $OS\\par\n"
    "Physical memory: $MEMORY, $FREE free\\par\n"
    "$MESSAGE}\n";

std::string rtf_escaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x80) {
            if (c >= 0x20) out += static_cast<char>(c);
        } else {
            // A UTF-8 sequence as one \u escape with "?" for older readers.
            uint32_t cp = 0;
            int more = 0;
            if ((c & 0xE0) == 0xC0) {
                cp = c & 0x1F;
                more = 1;
            } else if ((c & 0xF0) == 0xE0) {
                cp = c & 0x0F;
                more = 2;
            } else if ((c & 0xF8) == 0xF0) {
                cp = c & 0x07;
                more = 3;
            } else {
                // A stray continuation byte or an invalid lead byte is dropped, and the next byte
                // is read as a new character.
                continue;
            }
            for (; more > 0 && i + 1 < value.size(); --more) {
                cp = (cp << 6) | (static_cast<unsigned char>(value[++i]) & 0x3F);
            }
            if (cp > 0xFFFF) cp = 0xFFFD;
            out +=
                "\\u" +
                std::to_string(cp > 0x7FFF ? static_cast<int>(cp) - 65536 : static_cast<int>(cp)) +
                "?";
        }
    }
    return out;
}

// The search resumes after the inserted text, so a value that contains its own key is not replaced
// again.
void replace_all(std::string& text, std::string_view from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string setting(const project::TextSetting& value) {
    return value.value_or("");
}

// The number of kB on the line of the key, or nothing.
std::optional<std::uint64_t> meminfo_value(std::string_view text, std::string_view key) {
    // A line matches only when the key is followed directly by ":", and the first run of digits
    // after it is the value: "MemTotal:  16384000 kB" gives 16384000. A matching line without
    // digits is passed over.
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':')
            continue;
        std::uint64_t value = 0;
        bool digits = false;
        for (char c : line.substr(key.size() + 1)) {
            if (c >= '0' && c <= '9') {
                // Near the top of the range, further digits are ignored, so the value saturates
                // instead of wrapping.
                if (value < (UINT64_MAX - 9) / 10)
                    value = value * 10 + static_cast<unsigned>(c - '0');
                digits = true;
            } else if (digits) {
                break;
            }
        }
        if (digits) return value;
    }
    return std::nullopt;
}

}  // namespace

// version2 adds the title setting in parentheses when it has text; unset addresses become empty
// strings.
ProductTexts product_texts() {
    const project::ProductSettings& s = project::product_settings();
    ProductTexts t;
    t.product = "Dravonel";
    t.version = DRAVONEL_VERSION;
    t.version2 = t.version;
    if (project::has_text(s.title)) t.version2 += " (" + *s.title + ")";
    t.copyright = "Copyright \xC2\xA9 2026 the Dravonel developers";
    t.home = setting(s.url_home);
    t.faq = setting(s.url_faq);
    t.support = setting(s.url_support);
    return t;
}

// A missing or zero total gives nothing, which also guards the division. Available memory falls
// back to MemFree, then to 0, and is capped at the total. Example: total 16384000 and available
// 4096000 give 16777216000 bytes and a load of 100 - 25 = 75.
std::optional<MemoryInfo> parse_meminfo(std::string_view text) {
    const std::optional<std::uint64_t> total = meminfo_value(text, "MemTotal");
    if (!total || *total == 0) return std::nullopt;
    std::optional<std::uint64_t> available = meminfo_value(text, "MemAvailable");
    if (!available) available = meminfo_value(text, "MemFree");
    MemoryInfo m;
    m.total_bytes = *total > UINT64_MAX / 1024 ? UINT64_MAX : *total * 1024;
    const std::uint64_t free_kb = std::min(available.value_or(0), *total);
    m.load_percent = static_cast<int>(100 - (free_kb * 100) / *total);
    return m;
}

MemoryInfo system_memory() {
    std::string text;
    if (!core::read_whole_file("/proc/meminfo", text)) return {};
    return parse_meminfo(text).value_or(MemoryInfo{});
}

std::string system_name() {
    struct utsname u {};
    if (::uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

std::string fill_about_placeholders(std::string text, const ProductTexts& product,
                                    const MemoryInfo& memory, const std::string& os) {
    // Whole MiB plus one, capped below INT32_MAX: 16777216000 >> 20 = 16000 is shown as "16001
    // MB", and a load of 75 is shown as "25%" free.
    char number[32];
    std::snprintf(
        number, sizeof number, "%d MB",
        static_cast<int>(std::min<std::uint64_t>(memory.total_bytes >> 20, INT32_MAX - 1)) + 1);
    const std::string memory_text = number;
    std::snprintf(number, sizeof number, "%d%%", 100 - memory.load_percent);
    const std::string free_text = number;
    // $VERSION2 before $VERSION, which is a part of it.
    const std::array<std::pair<std::string_view, std::string>, 11> values = {{
        {"$MEMORY", memory_text},
        {"$OS", rtf_escaped(os)},
        {"$FREE", free_text},
        {"$COPYRIGHT", rtf_escaped(product.copyright)},
        {"$MESSAGE", ""},
        {"$PRODUCT", rtf_escaped(product.product)},
        {"$HOME", rtf_escaped(product.home)},
        {"$FAQ", rtf_escaped(product.faq)},
        {"$SUPPORT", rtf_escaped(product.support)},
        {"$VERSION2", rtf_escaped(product.version2)},
        {"$VERSION", rtf_escaped(product.version)},
    }};
    for (const auto& [key, value] : values) replace_all(text, key, value);
    return text;
}

std::string_view built_in_about() {
    return kBuiltInAbout;
}

std::string about_document() {
    std::string text;
    // The file name is resolved against the current directory.
    if (!core::read_whole_file(kAboutFile, text) || text.empty()) text = built_in_about();
    return fill_about_placeholders(std::move(text), product_texts(), system_memory(),
                                   system_name());
}

}  // namespace app
