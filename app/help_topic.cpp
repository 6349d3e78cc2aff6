#include "app/help_topic.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "app/help_index.h"

namespace app {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the line read from a slot's offset starts with "#n" and no more
// digits.
bool starts_topic(std::string_view line, int n) {
    const std::string mark = "#" + std::to_string(n);
    return line.substr(0, mark.size()) == mark &&
           (line.size() == mark.size() || !is_digit(line[mark.size()]));
}

// A "//" that does not follow ":" makes the line a comment; "://" of an
// address does not.
bool is_comment(std::string_view line) {
    for (std::size_t at = line.find("//"); at != std::string_view::npos;
         at = line.find("//", at + 1)) {
        if (at == 0 || line[at - 1] != ':') return true;
    }
    return false;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Reads topic n at the index's offset; nothing when the slot is empty or
// the line there does not start the topic.
std::optional<std::string> read_topic(const HelpFile& help, int n) {
    const std::optional<std::uint32_t> slot = read_help_slot(help.index, n);
    if (!slot || *slot == 0) return std::nullopt;
    bool first = true;
    bool found = false;
    std::string text;
    for_each_help_line(help.file, *slot, [&](std::string_view line, std::uint64_t) {
        if (first) {
            first = false;
            found = starts_topic(line, n);
            return found;
        }
        switch (classify_topic_line(line)) {
            case TopicLine::kEnd:
                return false;
            case TopicLine::kSkip:
                return true;
            case TopicLine::kAppend:
                text += line;
                return true;
        }
        return true;
    });
    if (!found) return std::nullopt;
    return text;
}

}  // namespace

std::optional<HelpFile> open_help_file(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    HelpFile help;
    help.file = file;
    help.index = help_index_name(file);
    std::getline(in, help.header, '#');
    std::error_code ec;
    if (!std::filesystem::exists(help.index, ec)) {
        build_help_index(help.file, help.index);
        help.rebuilt = true;
    }
    return help;
}

TopicLine classify_topic_line(std::string_view line) {
    if (line.starts_with("\\par #") || line.starts_with("\\par |")) {
        return line.size() > 6 && is_digit(line[6]) ? TopicLine::kEnd : TopicLine::kSkip;
    }
    if (line.starts_with("\\par //") || is_comment(line)) return TopicLine::kSkip;
    // Any unquoted mark ends the topic, also one whose number no slot holds.
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i] == '#' && is_digit(line[i + 1]) && (i == 0 || line[i - 1] != '"')) {
            return TopicLine::kEnd;
        }
    }
    return TopicLine::kAppend;
}

std::optional<std::string> help_topic_document(HelpFile& help, int n, std::string_view product) {
    if (n < 0 || n >= kHelpSlots) return std::nullopt;
    std::optional<std::string> text = read_topic(help, n);
    if (!text && !help.rebuilt) {
        help.rebuilt = true;
        if (build_help_index(help.file, help.index)) text = read_topic(help, n);
    }
    if (!text) return std::nullopt;
    replace_all(*text, "$PRODUCT", product);
    return help.header + *text + "}";
}

bool help_topic_listed(const HelpFile& help, int n) {
    const std::optional<std::uint32_t> slot = read_help_slot(help.index, n);
    return slot && *slot != 0;
}

}  // namespace app
