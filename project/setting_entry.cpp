/*
 * Reads and writes key=value settings files through a table whose entries point at the variables.
 * Each line read goes to apply_setting_line, which stores its value in the first entry with that
 * key, and writing turns the entries back into lines with settings_text. Reading releases the text
 * variables first, so a text the file does not name ends absent.
 */
#include "project/setting_entry.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "core/text_file.h"
#include "project/packed_text_file.h"

namespace project {

namespace {

// No digits gives 0, and values past the int32 range are cut to its ends. Example: "12abc" gives
// 12 and "99999999999" gives 2147483647.
int32_t leading_integer(const char* text) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (end == text) return 0;
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

template <class... Ts>
struct overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
overloaded(Ts...) -> overloaded<Ts...>;

void release_texts(const SettingTable& table) {
    for (const SettingEntry& e : table) {
        if (auto* text = std::get_if<TextSetting*>(&e.variable)) (*text)->reset();
    }
}

}  // namespace

SettingKind SettingEntry::kind() const {
    // Follows the order of the variant's alternatives, so reordering them changes the kinds.
    switch (variable.index()) {
        case 0:
            return SettingKind::Text;
        case 1:
            return SettingKind::Integer;
        default:
            return SettingKind::Placement;
    }
}

bool apply_setting_line(const std::string& line, const SettingTable& table) {
    for (const SettingEntry& e : table) {
        std::size_t n = std::char_traits<char>::length(e.key);
        // The key must be followed directly by "=": against the key "version", "VERSION=3" matches
        // but "version2=3" does not, since its eighth character is "2".
        if (line.size() <= n || line[n] != '=' || strncasecmp(line.c_str(), e.key, n) != 0)
            continue;
        const char* value = line.c_str() + n + 1;
        // An empty value makes a text present but empty, a non-number makes an integer 0, and a
        // placement keeps the fields its text leaves out.
        std::visit(overloaded{
                       [&](TextSetting* t) { *t = std::string(value); },
                       [&](int32_t* i) { *i = leading_integer(value); },
                       [&](WindowPlacement* p) { placement_from_text(*p, value); },
                   },
                   e.variable);
        return true;
    }
    return false;
}

int read_settings_file(const char* name, const SettingTable& table, bool allow_packed) {
    release_texts(table);
    int matched = 0;
    // A file that is not packed is read again below as plain lines.
    if (allow_packed) {
        std::string bytes;
        if (!core::read_whole_file(name, bytes)) return 0;
        if (is_packed(bytes)) {
            std::optional<std::string> text = unpack_text(bytes);
            if (!text) return 0;  // a damaged packed file is unreadable
            for (std::string& line : packed_lines(*text)) {
                core::trim_line_end(line);
                if (apply_setting_line(line, table)) ++matched;
            }
            return matched;
        }
    }
    // Each line counts once per match, so a key given twice counts twice.
    core::LineReader reader(name, kSettingsLine);
    if (!reader.is_open()) return 0;
    std::string line;
    while (reader.next(line)) {
        core::trim_line_end(line);
        if (apply_setting_line(line, table)) ++matched;
    }
    return matched;
}

std::string settings_text(const SettingTable& table) {
    std::string out;
    for (const SettingEntry& e : table) {
        std::visit(
            overloaded{
                [&](TextSetting* t) {
                    if (t->has_value() && !(*t)->empty())
                        out += std::string(e.key) + "=" + **t + "\n";
                },
                [&](int32_t* i) { out += std::string(e.key) + "=" + std::to_string(*i) + "\n"; },
                [&](WindowPlacement* p) {
                    out += std::string(e.key) + "=" + placement_to_text(*p) + "\n";
                },
            },
            e.variable);
    }
    return out;
}

int write_settings_file(const char* name, const SettingTable& table) {
    // config.ini holds the proxy passwords: its owner alone may read it.
    core::AtomicFile file(name, core::FileAccess::kOwnerOnly);
    if (!file.is_open()) return -1;
    int written = 0;
    // A one-entry table per entry lets settings_text drop an unset or empty text, which is then
    // neither written nor counted.
    for (const SettingEntry& e : table) {
        SettingTable one{e};
        std::string line = settings_text(one);
        if (line.empty()) continue;
        file.write(line);
        ++written;
    }
    return file.commit() ? written : -1;
}

}  // namespace project
