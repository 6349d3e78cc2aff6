/*
 * Builds and reads the help file's slot index. build_help_index streams the help file through
 * for_each_help_line, asks topic_marks for the marks on each line, records each mark's absolute
 * offset in its slot, then writes the slots little-endian through an atomic file. read_help_slot
 * seeks to slot n and decodes its four bytes.
 */
#include "app/help_index.h"

#include <array>
#include <fstream>

#include "core/text_file.h"

namespace app {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string help_index_name(const std::string& help_file) {
    const std::size_t slash = help_file.find_last_of('/');
    const std::size_t dot = help_file.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return help_file + ".idx";
    }
    return help_file.substr(0, dot) + ".idx";
}

bool for_each_help_line(const std::string& file, std::uint64_t start,
                        const std::function<bool(std::string_view, std::uint64_t)>& each) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg(static_cast<std::streamoff>(start));
    if (!in) return false;
    std::array<char, 65536> buffer{};
    std::string line;
    std::uint64_t offset = start;
    std::uint64_t line_start = start;
    for (;;) {
        in.read(buffer.data(), buffer.size());
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        for (std::streamsize i = 0; i < got; ++i) {
            const char c = buffer[static_cast<std::size_t>(i)];
            line += c;
            ++offset;
            // Breaking at the limit keeps a line without a newline bounded; a 2,500-character run
            // gives lines of 999, 999 and 502.
            if (c == '\n' || line.size() >= kHelpLineLimit) {
                if (!each(line, line_start)) return true;
                line.clear();
                line_start = offset;
            }
        }
    }
    // A final line without "\n" is still passed on; its result is ignored.
    if (!line.empty()) each(line, line_start);
    return true;
}

std::vector<TopicMark> topic_marks(std::string_view line) {
    std::vector<TopicMark> marks;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i] != '#' || !is_digit(line[i + 1])) continue;
        // A quoted mark such as "#12 is not a topic start.
        if (i > 0 && line[i - 1] == '"') continue;
        long number = 0;
        for (std::size_t d = i + 1; d < line.size() && is_digit(line[d]); ++d) {
            number = number * 10 + (line[d] - '0');
            // Stopping once the number reaches the slot count keeps long digit runs from
            // overflowing; such a mark is dropped below.
            if (number >= kHelpSlots) break;
        }
        if (number < kHelpSlots) marks.push_back({static_cast<int>(number), i});
    }
    return marks;
}

bool build_help_index(const std::string& help_file, const std::string& index_file) {
    std::array<std::uint32_t, kHelpSlots> slots{};
    const bool read =
        for_each_help_line(help_file, 0, [&](std::string_view line, std::uint64_t at) {
            // A later mark with the same number overwrites an earlier one, so the slot keeps the
            // last occurrence.
            for (const TopicMark& m : topic_marks(line)) {
                const std::uint64_t offset = at + m.position;
                // Offsets beyond what a slot holds cannot be indexed.
                if (offset <= UINT32_MAX)
                    slots[static_cast<std::size_t>(m.number)] = static_cast<std::uint32_t>(offset);
            }
            return true;
        });
    if (!read) return false;
    std::array<unsigned char, static_cast<std::size_t>(kHelpSlots) * 4> bytes{};
    for (std::size_t n = 0; n < slots.size(); ++n) {
        // Byte b of slot n goes to position n*4+b, low byte first: offset 0x01020304 is stored as
        // 04 03 02 01.
        for (std::size_t b = 0; b < 4; ++b) bytes[n * 4 + b] = (slots[n] >> (8 * b)) & 0xFF;
    }
    core::AtomicFile out(index_file);
    if (!out.is_open()) return false;
    out.write(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return out.commit();
}

std::optional<std::uint32_t> read_help_slot(const std::string& index_file, int n) {
    if (n < 0 || n >= kHelpSlots) return std::nullopt;
    std::ifstream in(index_file, std::ios::binary);
    if (!in) return std::nullopt;
    // Slot n begins at byte n*4; slot 3 is read from bytes 12 to 15.
    in.seekg(static_cast<std::streamoff>(n) * 4);
    std::array<unsigned char, 4> b{};
    in.read(reinterpret_cast<char*>(b.data()), b.size());
    // An index that ends before the slot's fourth byte gives nothing rather than a partial value.
    if (in.gcount() != 4) return std::nullopt;
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

}  // namespace app
