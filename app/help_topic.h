// Reading one topic of the help file through its index: the RTF header
// (the text before the first "#"), the topic's lines by the reading rules,
// "$PRODUCT", and one rebuild of an index that no longer fits the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

struct HelpFile {
    std::string file;      // "help.rtf"
    std::string index;     // "help.idx"
    std::string header;    // the file's text before its first "#"
    bool rebuilt = false;  // the index was built in this run: never again
};

// The help file opened: its header read, its index built when there is
// none. Nothing when the file cannot be read: help then does nothing.
std::optional<HelpFile> open_help_file(const std::string& file);

// How a line after a topic's first line counts.
enum class TopicLine { kAppend, kSkip, kEnd };
TopicLine classify_topic_line(std::string_view line);

// Topic n as an RTF document: the header, the topic's lines with every
// "$PRODUCT" replaced by product, and a closing "}". Nothing when the topic
// cannot be found even after one rebuild of the index in this run.
std::optional<std::string> help_topic_document(HelpFile& help, int n, std::string_view product);

// Whether slot n of the index is set (">>" is enabled for the next one).
bool help_topic_listed(const HelpFile& help, int n);

}  // namespace app
