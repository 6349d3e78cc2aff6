/*
 * Writes and reads the record lines of project files. A value is written as one readable key line,
 * with control characters turned into spaces and cut to fit kProjectLine. When that line does not
 * equal the value, continuation lines beginning with kExactKey follow, holding the exact text with
 * control characters and "%" escaped as %XX. RecordReader reads a record line, then keeps reading
 * and unescapes every following continuation line into record.exact. It holds one line of
 * lookahead for the next record, and record_text prefers the exact text.
 */
#include "project/record_lines.h"

#include "html/form_encoding.h"

namespace project {

namespace {

constexpr char kEscape = '%';
constexpr std::string_view kHex = "0123456789ABCDEF";

bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

void append_escaped(std::string& out, unsigned char c) {
    out += kEscape;
    // High nibble, then low: 0x0A gives "%0A", "%" gives "%25".
    out += kHex[c >> 4];
    out += kHex[c & 0xf];
}

// A "%" without two hex digits after it stands for itself, so a hand-edited
// line cannot fail to read.
std::string unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // i + 2 < size makes sure both digits exist, so a trailing "%4" is kept as it is.
        if (text[i] == kEscape && i + 2 < text.size() && html::hex_digit_value(text[i + 1]) >= 0 &&
            html::hex_digit_value(text[i + 2]) >= 0) {
            out += static_cast<char>(html::hex_digit_value(text[i + 1]) * 16 +
                                     html::hex_digit_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string shown_line(std::string_view key, std::string_view shown) {
    std::string line(key);
    line += '=';
    // The line's content, including the key and "=", stays under kProjectLine.
    const std::size_t room = kProjectLine - 1;  // the line feed
    for (std::size_t i = 0; i < shown.size() && line.size() < room; ++i) {
        const auto c = static_cast<unsigned char>(shown[i]);
        line += is_control(c) ? ' ' : static_cast<char>(c);
    }
    while (line.size() > key.size() + 1 && line.back() == ' ') line.pop_back();
    return line;
}

void write_exact_lines(core::AtomicFile& file, std::string_view text) {
    // Room for the key and line feed, and for a last space that grows to
    // three characters when it is escaped.
    const std::size_t room = kProjectLine - kExactKey.size() - 1 - 2;
    std::string line(kExactKey);
    auto flush = [&] {
        // An unescaped last space would end the line with a space, so it is written as its
        // three-character escape instead.
        if (line.back() == ' ') {
            line.pop_back();
            append_escaped(line, ' ');
        }
        line += '\n';
        file.write(line);
        line = kExactKey;
    };
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const std::size_t width = is_control(c) || ch == kEscape ? 3 : 1;
        // The width is checked before appending, so an escape is never split across two lines.
        if (line.size() - kExactKey.size() + width > room) flush();
        if (width == 3) {
            append_escaped(line, c);
        } else {
            line += ch;
        }
    }
    // Empty text writes no continuation line at all.
    if (line.size() > kExactKey.size()) flush();
}

void write_text_line(core::AtomicFile& file, std::string_view key, std::string_view text) {
    const std::string line = shown_line(key, text);
    file.write(line + "\n");
    // For example, "a\tb" is shown as "a b", which differs, so the exact lines follow.
    if (std::string_view(line).substr(key.size() + 1) != text) write_exact_lines(file, text);
}

std::string record_text(const Record& record) {
    if (record.exact) return *record.exact;
    const std::size_t eq = record.line.find('=');
    // A line without "=" gives empty text.
    return eq == std::string::npos ? std::string() : record.line.substr(eq + 1);
}

bool RecordReader::next_line(std::string& line) {
    line.clear();
    std::string piece;
    // A long line can arrive in several pieces; they are joined until one ends in a line feed, or
    // the file ends.
    while (file_.next(piece)) {
        line += piece;
        if (piece.back() == '\n') break;
    }
    if (line.empty()) return false;
    core::trim_line_end(line);
    return true;
}

bool RecordReader::next(Record& record) {
    record.exact.reset();
    if (has_ahead_) {
        record.line.swap(ahead_);
        has_ahead_ = false;
    } else if (!next_line(record.line)) {
        return false;
    }
    // The first line that is not a continuation is kept in ahead_ and becomes the next call's
    // record.
    while (next_line(ahead_)) {
        if (ahead_.compare(0, kExactKey.size(), kExactKey) != 0) {
            has_ahead_ = true;
            break;
        }
        // The value is created on the first continuation line, so record.exact is set even when
        // the unescaped text is empty.
        if (!record.exact) record.exact.emplace();
        *record.exact += unescape(std::string_view(ahead_).substr(kExactKey.size()));
    }
    return true;
}

}  // namespace project
