// The lines of the project and favourite files. Texts in them come from web
// pages (names, addresses) and may hold line breaks or be longer than a
// reader's line, yet one line written must stay one line read, or a piece of
// a text becomes a key ("#EOB", "N0=") when read back.
//
// A text is written as the one line "key=text" when that line reads back as
// the text. Otherwise the line holds a form that readers without "+=" lines
// can show (every control character a space, cut to fit a line), and "+="
// lines follow with the exact text: those readers skip "+=" as an unknown
// key, and this one takes the text from them instead of the line. Each "+="
// line fits the reader's line; its control bytes, "%" and a last space are
// written as "%" and two hex digits.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/text_file.h"

namespace project {

// The longest line of the project files, line feed included: a reader that
// reads longer lines in pieces of this size still reads every line written
// whole.
inline constexpr std::size_t kProjectLine = 20047;
inline constexpr std::string_view kExactKey = "+=";

// Writing ----------------------------------------------------------------------
// "key=" and the form of shown that reads back as far as a plain line can:
// control characters become spaces, the line is cut to fit with its line
// feed, and trailing spaces go (a reader removes them).
std::string shown_line(std::string_view key, std::string_view shown);
// The "+=" lines that carry text exactly.
void write_exact_lines(core::AtomicFile& file, std::string_view text);
// "key=text", with "+=" lines when that line does not read back as text.
void write_text_line(core::AtomicFile& file, std::string_view key, std::string_view text);

// Reading ----------------------------------------------------------------------
// One line read with the exact text of the "+=" lines that follow it.
struct Record {
    std::string line;                  // trailing spaces, CR and LF removed
    std::optional<std::string> exact;  // set when "+=" lines followed
};

// The text a record's key stands for: its exact text, else what follows the
// first "=" of its line.
std::string record_text(const Record& record);

// Reads records, a line longer than the file's pieces read whole: the rest
// of a line is never taken for a line of its own.
class RecordReader {
  public:
    explicit RecordReader(core::LineReader& file) : file_(file) {}
    // The next record; false at the end of the file.
    bool next(Record& record);

  private:
    bool next_line(std::string& line);

    core::LineReader& file_;
    std::string ahead_;  // the line read after the last record's "+=" lines
    bool has_ahead_ = false;
};

}  // namespace project
