// The index of the help file: a file of 5,000 little-endian 32-bit slots
// beside it (the help file's name with ".idx"); slot n holds the offset of
// the "#" that starts topic n, or 0. The help file is read in lines of at
// most 999 characters, and a "#" followed by a digit and not preceded by a
// double quote starts a topic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr int kHelpSlots = 5000;
inline constexpr std::size_t kHelpLineLimit = 999;

// "help.rtf" -> "help.idx"; a name without an extension gets ".idx".
std::string help_index_name(const std::string& help_file);

// Calls each(line, offset) for every line of the file in order, the line
// with its "\n" when it has one, broken after kHelpLineLimit characters.
// Stops early when each returns false. False when the file cannot be read.
bool for_each_help_line(const std::string& file, std::uint64_t start,
                        const std::function<bool(std::string_view, std::uint64_t)>& each);

// The topics a line starts: the number after each unquoted "#" followed by
// a digit, and the position of that "#" in the line. Numbers beyond the
// slots are left out.
struct TopicMark {
    int number;
    std::size_t position;
};
std::vector<TopicMark> topic_marks(std::string_view line);

// Writes the index of help_file; false when either file cannot be used.
bool build_help_index(const std::string& help_file, const std::string& index_file);

// Slot n of the index; nothing when the index is missing or too short.
std::optional<std::uint32_t> read_help_slot(const std::string& index_file, int n);

}  // namespace app
