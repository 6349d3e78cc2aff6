/*
 * Converts RTF into simple HTML or plain text by first reading it into a Document of paragraphs,
 * each a list of runs of UTF-8 text that share one character format. Reader walks the input once,
 * keeping a stack of group states so that formatting and destination revert at each closing brace.
 * Font and colour tables, field instructions and skipped destinations divert bytes away from the
 * text. A HYPERLINK field instruction is remembered and attached to the runs of the following
 * field result, and both outputs render the same parsed Document.
 */
#include "app/rtf_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "html/markup_text.h"

namespace app {

namespace {

// Deeper groups than this share the state of the deepest one kept: a file
// of 100,000 nested groups costs no more memory than one of 256.
constexpr std::size_t kMaxKeptDepth = 256;
// Letters of a control word beyond this count are read but dropped, so an overlong word matches
// none the reader knows.
constexpr int kMaxWordLetters = 32;
// In half-points: 24 is 12 pt, RTF's default size.
constexpr int kDefaultHalfPoints = 24;

// Compared with == in put, so two characters share a run only when every field, link included, is
// equal.
struct CharFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int half_points = kDefaultHalfPoints;
    int font = -1;   // -1: the document's default font
    int colour = 0;  // 0: the automatic colour
    int link = -1;   // index of the hyperlink target, -1 none
    bool operator==(const CharFormat&) const = default;
};

// Alignment letter from \ql, \qc, \qr or \qj; the distances are in twips.
struct ParaFormat {
    char align = 'l';
    int left_twips = 0;
    int first_twips = 0;
    int before_twips = 0;
    int after_twips = 0;
};

// Where the current group's text goes: the document, nowhere, the font or colour table, or the
// field instruction buffer.
enum class Destination : uint8_t { kText, kSkip, kFontTable, kColourTable, kFieldInstruction };

// Copied into each new group, so a group inherits its parent's state, and its own changes are lost
// at its closing brace.
struct GroupState {
    CharFormat chars;
    ParaFormat para;
    Destination dest = Destination::kText;
    int skip_after_unicode = 1;   // \ucN
    bool ignorable_next = false;  // after \*
};

struct Run {
    CharFormat format;
    std::string text;  // UTF-8
};

struct Paragraph {
    ParaFormat format;
    std::vector<Run> runs;
};

// fonts maps each \f number to its name; links holds the hyperlink targets that CharFormat::link
// indexes.
struct Document {
    std::vector<Paragraph> paragraphs;
    std::map<int, std::string> fonts;
    std::vector<std::optional<uint32_t>> colours;  // 0xRRGGBB; nothing: automatic
    std::vector<std::string> links;
    int default_font = 0;
};

// Windows code page 1252 for 0x80 to 0x9F; the rest of the upper half is
// Latin-1.
constexpr std::array<uint16_t, 32> kCp1252 = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// A byte outside 0x80 to 0x9F is its own code point (0xE9 stays 0xE9); bytes in that range read
// their entry of kCp1252.
uint32_t from_code_page(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kCp1252[byte - 0x80];
    return byte;
}

// ASCII letters only; a control word ends at anything else, digits included.
bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Returning -1 for a non-hex character lets the \' escape detect a broken pair.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Destinations whose contents are never shown.
bool skipped_destination(std::string_view word) {
    static constexpr std::array<std::string_view, 24> kSkipped = {
        "stylesheet",   "info",      "pict",     "header",    "headerl",
        "headerr",      "headerf",   "footer",   "footerl",   "footerr",
        "footerf",      "footnote",  "object",   "listtable", "listoverridetable",
        "rsidtbl",      "generator", "xmlnstbl", "themedata", "colorschememapping",
        "latentstyles", "datastore", "filetbl",  "revtbl"};
    return std::find(kSkipped.begin(), kSkipped.end(), word) != kSkipped.end();
}

// Built for one call of read, which moves doc_ out.
class Reader {
  public:
    // The stack always holds at least the outermost state, which close_group never pops.
    explicit Reader(std::string_view rtf) : in_(rtf) { stack_.emplace_back(); }

    Document read() {
        // A first paragraph exists before any text, so put and end_paragraph can always use
        // paragraphs.back().
        doc_.paragraphs.emplace_back();
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            switch (c) {
                case '{':
                    open_group();
                    break;
                case '}':
                    close_group();
                    break;
                case '\\':
                    control();
                    break;
                // Raw line breaks in RTF are not text; paragraphs end only by control words such
                // as \par or by a backslash before a newline.
                case '\r':
                case '\n':
                    break;
                case '\t':
                    text_char('\t');
                    break;
                default:
                    text_byte(static_cast<unsigned char>(c));
                    break;
            }
        }
        // A field instruction still open at the end of the input is processed like one closed by
        // its brace.
        flush_field_instruction();
        return std::move(doc_);
    }

  private:
    GroupState& state() { return stack_.back(); }

    void open_group() {
        skip_pending_ = 0;
        // Beyond the kept depth only a counter grows; state() stays the deepest kept group, which
        // the deeper groups then change directly.
        if (stack_.size() >= kMaxKeptDepth) {
            ++deeper_;
            return;
        }
        GroupState next = state();
        // A pending \* marks only the next control word of its own group, never one inside a new
        // child group.
        next.ignorable_next = false;
        stack_.push_back(next);
    }

    void close_group() {
        skip_pending_ = 0;
        // Closing braces first pay off the groups beyond the kept depth, so pushes and pops stay
        // matched.
        if (deeper_ > 0) {
            --deeper_;
            return;
        }
        // A "}" too many closes nothing: the outermost state stays.
        if (stack_.size() <= 1) return;
        const Destination leaving = state().dest;
        stack_.pop_back();
        // The instruction is read as soon as its group closes, before the following \fldrslt looks
        // for the link.
        if (leaving == Destination::kFieldInstruction) flush_field_instruction();
        if (leaving == Destination::kColourTable || leaving == Destination::kFontTable) {
            // A font name left without its ";" is dropped along with the table.
            font_name_.clear();
        }
    }

    // A skipped destination or table swallows text; text of the document
    // goes to the current paragraph.
    void text_char(uint32_t cp) {
        if (skip_pending_ > 0) {
            --skip_pending_;
            return;
        }
        emit(cp);
    }

    void text_byte(unsigned char byte) {
        // NUL bytes are ignored in every destination.
        if (byte == 0) return;
        const Destination d = state().dest;
        if (d == Destination::kColourTable) {
            if (byte == ';') end_colour();
            return;
        }
        if (d == Destination::kFontTable) {
            if (byte == ';') {
                // A ";" ends one font entry under the last \f number read, so a later entry with
                // the same number replaces the earlier one.
                doc_.fonts[font_index_] = font_name_;
                font_name_.clear();
            } else if (font_name_.size() < 64 && byte >= 0x20) {
                html::append_utf8(font_name_, byte < 0x80 ? byte : from_code_page(byte));
            }
            return;
        }
        if (d == Destination::kFieldInstruction) {
            // Read in the document's code page, like its text.
            if (instruction_.size() < 1024 && byte >= 0x20) {
                html::append_utf8(instruction_, byte < 0x80 ? byte : from_code_page(byte));
            }
            return;
        }
        // Document text: bytes below 0x80 stay as they are, and the rest go through the code page.
        text_char(byte < 0x80 ? byte : from_code_page(byte));
    }

    void emit(uint32_t cp) {
        // Text in a skipped destination or a table is dropped here, after any pending skip has
        // already been counted.
        if (state().dest != Destination::kText) return;
        if (pending_high_ != 0) {
            const uint32_t high = pending_high_;
            pending_high_ = 0;
            if (cp >= 0xDC00 && cp < 0xE000) {
                // A high surrogate followed by a low one joins into one code point: D83D then DE00
                // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                cp = 0x10000 + ((high - 0xD800) << 10) + (cp - 0xDC00);
            } else {
                // An unpaired high surrogate becomes U+FFFD, and the current character is then
                // handled on its own.
                put(0xFFFD);
            }
        }
        if (cp >= 0xD800 && cp < 0xDC00) {
            // A high surrogate is held until the next character decides whether it pairs.
            pending_high_ = cp;
            return;
        }
        put(cp);
    }

    void put(uint32_t cp) {
        Paragraph& p = doc_.paragraphs.back();
        // A paragraph takes the paragraph format in force at its first character, so a later \ql
        // or \li in the same paragraph does not change it.
        if (p.runs.empty()) p.format = state().para;
        // A new run starts whenever the character format differs from the last run's; an equal
        // format extends the run.
        if (p.runs.empty() || !(p.runs.back().format == state().chars)) {
            p.runs.push_back({state().chars, {}});
        }
        html::append_utf8(p.runs.back().text, cp);
    }

    void end_paragraph() {
        if (state().dest != Destination::kText) return;
        Paragraph& p = doc_.paragraphs.back();
        // An empty paragraph still records the format in force when it ends, so blank lines keep
        // their spacing.
        if (p.runs.empty()) p.format = state().para;
        doc_.paragraphs.emplace_back();
    }

    void end_colour() {
        if (colour_set_) {
            // Components are clamped to 0-255 before they are stored, so the shifts pack 0xRRGGBB:
            // red 255, green 128 and blue 0 give 0xFF8000.
            doc_.colours.emplace_back((red_ << 16) | (green_ << 8) | blue_);
        } else {
            // An entry with no component, such as a table's leading ";", is the automatic colour.
            doc_.colours.emplace_back(std::nullopt);
        }
        red_ = green_ = blue_ = 0;
        colour_set_ = false;
    }

    void flush_field_instruction() {
        if (instruction_.empty()) return;
        // HYPERLINK "target": the next field result links there.
        const std::size_t word = instruction_.find("HYPERLINK");
        if (word != std::string::npos) {
            std::size_t open = instruction_.find('"', word);
            std::size_t close = open == std::string::npos ? open : instruction_.find('"', open + 1);
            if (close != std::string::npos) {
                next_link_ = instruction_.substr(open + 1, close - open - 1);
            }
        }
        instruction_.clear();
    }

    // Reads the number after a control word: an optional "-" and digits; a
    // number of any length is read, its value held within int range.
    std::optional<int> number() {
        bool negative = false;
        // A "-" counts only when a digit follows, so in \foo- the hyphen is left in the input to
        // be read as text.
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() &&
            in_[pos_ + 1] >= '0' && in_[pos_ + 1] <= '9') {
            negative = true;
            ++pos_;
        }
        if (pos_ >= in_.size() || in_[pos_] < '0' || in_[pos_] > '9') return std::nullopt;
        int64_t value = 0;
        while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') {
            // Saturating at INT32_MAX keeps 99999999999 from overflowing; negated, it gives
            // -2147483647.
            value = std::min<int64_t>(value * 10 + (in_[pos_] - '0'), INT32_MAX);
            ++pos_;
        }
        return static_cast<int>(negative ? -value : value);
    }

    void control() {
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        // A backslash followed by a non-letter is a control symbol of that one character.
        if (!is_letter(c)) {
            ++pos_;
            symbol(c);
            return;
        }
        std::string word;
        while (pos_ < in_.size() && is_letter(in_[pos_])) {
            if (static_cast<int>(word.size()) < kMaxWordLetters) word += in_[pos_];
            ++pos_;
        }
        const std::optional<int> param = number();
        // One space after a control word is its delimiter and is not text.
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        control_word(word, param);
    }

    void symbol(char c) {
        switch (c) {
            case '\\':
            case '{':
            case '}':
                // Escaped \\, \{ and \} are literal characters; they go through text_byte, so they
                // can also land in a table name.
                text_byte(static_cast<unsigned char>(c));
                return;
            // \~ is a no-break space and \_ a non-breaking hyphen.
            case '~':
                text_char(0xA0);
                return;
            case '_':
                text_char(0x2011);
                return;
            case '*':
                // Marks the next control word as ignorable, so an unknown word then skips its
                // destination.
                state().ignorable_next = true;
                return;
            case '\'': {
                const int hi = pos_ < in_.size() ? hex_value(in_[pos_]) : -1;
                const int lo = pos_ + 1 < in_.size() ? hex_value(in_[pos_ + 1]) : -1;
                // A broken escape shows nothing, not even its digit.
                if (hi < 0) return;
                // Only the hex digits actually read are consumed: \'4z consumes the 4, shows
                // nothing, and leaves the z as text.
                ++pos_;
                if (lo < 0) return;
                ++pos_;
                const auto byte = static_cast<unsigned char>(hi * 16 + lo);
                if (state().dest == Destination::kText) {
                    // Outside document text the byte goes through text_byte, so the table or
                    // instruction reads it like a literal byte, an escaped ";" included.
                    text_char(from_code_page(byte));
                } else {
                    text_byte(byte);
                }
                return;
            }
            case '\n':
            case '\r':
                // A backslash before a line break ends the paragraph, as \par does.
                end_paragraph();
                return;
            default:
                // \- (optional hyphen), \| , \: and unknown symbols show nothing.
                if (skip_pending_ > 0) --skip_pending_;
                return;
        }
    }

    void control_word(const std::string& w, std::optional<int> param) {
        GroupState& s = state();
        // The \* mark is consumed by this word, whatever the word is.
        const bool ignorable = s.ignorable_next;
        s.ignorable_next = false;
        // A word with no number reads as 1, so \b turns bold on and \b0 turns it off.
        const int value = param.value_or(1);
        if (skip_pending_ > 0 && w != "u") {
            --skip_pending_;
            return;
        }
        if (w == "fonttbl") {
            s.dest = Destination::kFontTable;
        } else if (w == "colortbl") {
            s.dest = Destination::kColourTable;
        } else if (w == "fldinst") {
            s.dest = Destination::kFieldInstruction;
            instruction_.clear();
        } else if (w == "fldrslt") {
            if (!next_link_.empty() && doc_.links.size() < 100000) {
                doc_.links.push_back(next_link_);
                // The result group's runs carry the link index; the cap of 100000 targets bounds
                // memory, and results after it stay plain.
                s.chars.link = static_cast<int>(doc_.links.size()) - 1;
            }
            // Cleared either way, so a link applies to one field result only.
            next_link_.clear();
        } else if (w == "bin") {
            // Binary data of the stated length: skipped unread.
            const std::size_t n = param.value_or(0) > 0 ? static_cast<std::size_t>(*param) : 0;
            // The skip stops at the end of the input, so a stated length longer than what remains
            // cannot move pos_ past it.
            pos_ += std::min(n, in_.size() - pos_);
        } else if (skipped_destination(w) || ignorable) {
            // After \*, a word reaching this test is skipped even if known; \*\fldinst still reads
            // as an instruction because its test comes first.
            s.dest = Destination::kSkip;
        } else if (s.dest == Destination::kFontTable) {
            // In the font table only \f counts; its number names the entry that the next ";"
            // closes.
            if (w == "f") font_index_ = value;
        } else if (s.dest == Destination::kColourTable) {
            const int component = std::clamp(value, 0, 255);
            if (w == "red") red_ = static_cast<uint32_t>(component), colour_set_ = true;
            if (w == "green") green_ = static_cast<uint32_t>(component), colour_set_ = true;
            if (w == "blue") blue_ = static_cast<uint32_t>(component), colour_set_ = true;
        } else {
            format_word(s, w, param, value);
        }
    }

    void format_word(GroupState& s, const std::string& w, std::optional<int> param, int value) {
        const bool on = value != 0;
        if (w == "par" || w == "sect" || w == "page" || w == "row") {
            end_paragraph();
        } else if (w == "line") {
            // \line is a break inside the paragraph, written later as <br/>.
            text_char('\n');
        } else if (w == "tab" || w == "cell") {
            text_char('\t');
        } else if (w == "pard") {
            s.para = ParaFormat{};
        } else if (w == "plain") {
            // \plain resets the character format but keeps the current hyperlink, so a link
            // survives formatting resets inside its result.
            const int link = s.chars.link;
            s.chars = CharFormat{};
            s.chars.link = link;
        } else if (w == "b") {
            s.chars.bold = on;
        } else if (w == "i") {
            s.chars.italic = on;
        } else if (w == "ul") {
            s.chars.underline = on;
        } else if (w == "ulnone") {
            s.chars.underline = false;
        } else if (w == "fs") {
            // \fs with no number resets the size to 12 pt; sizes are kept between 1 and 200 pt.
            s.chars.half_points = std::clamp(param.value_or(kDefaultHalfPoints), 2, 400);
        } else if (w == "f") {
            // Every negative font number becomes -1, the document's default font.
            s.chars.font = std::max(value, -1);
        } else if (w == "deff") {
            doc_.default_font = value;
        } else if (w == "cf") {
            s.chars.colour = std::max(value, 0);
        } else if (w == "ql" || w == "qc" || w == "qr" || w == "qj") {
            // The second letter is the alignment: ql gives 'l' and qc gives 'c'.
            s.para.align = w[1];
        } else if (w == "li") {
            s.para.left_twips = std::clamp(value, -20000, 20000);
        } else if (w == "fi") {
            s.para.first_twips = std::clamp(value, -20000, 20000);
        } else if (w == "sb") {
            s.para.before_twips = std::clamp(value, 0, 20000);
        } else if (w == "sa") {
            s.para.after_twips = std::clamp(value, 0, 20000);
        } else if (w == "uc") {
            s.skip_after_unicode = std::clamp(value, 0, 10);
        } else if (w == "u" && param) {
            int cp = *param;
            if (cp < 0) cp += 65536;
            if (cp >= 0 && cp <= 0xFFFF) text_char(static_cast<uint32_t>(cp));
            skip_pending_ = s.skip_after_unicode;
        } else {
            // Any other word is tried against the named characters; an unknown one shows nothing.
            special_character(w);
        }
    }

    void special_character(const std::string& w) {
        struct Named {
            const char* word;
            uint32_t cp;
        };
        static constexpr std::array<Named, 10> kNamed = {{{"bullet", 0x2022},
                                                          {"emdash", 0x2014},
                                                          {"endash", 0x2013},
                                                          {"lquote", 0x2018},
                                                          {"rquote", 0x2019},
                                                          {"ldblquote", 0x201C},
                                                          {"rdblquote", 0x201D},
                                                          {"emspace", 0x2003},
                                                          {"enspace", 0x2002},
                                                          {"qmspace", 0x2005}}};
        for (const Named& n : kNamed) {
            if (w == n.word) {
                text_char(n.cp);
                return;
            }
        }
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::vector<GroupState> stack_;
    // Open groups beyond kMaxKeptDepth that have no stack entry.
    std::size_t deeper_ = 0;
    int skip_pending_ = 0;
    // High surrogate waiting for its low half; 0 when there is none.
    uint32_t pending_high_ = 0;
    Document doc_;
    // Current font number and name while the font table is read.
    int font_index_ = 0;
    std::string font_name_;
    // Colour components gathered until a ";" ends the entry.
    uint32_t red_ = 0, green_ = 0, blue_ = 0;
    bool colour_set_ = false;
    std::string instruction_;
    // Target of the last HYPERLINK instruction, waiting for its \fldrslt.
    std::string next_link_;
};

// Line breaks of a run become breaks of the rich text.
void append_escaped(std::string& out, std::string_view text) {
    // at runs up to text.size() inclusive, so the last piece is written even when empty: "a\nb"
    // gives a<br/>b and "a\n" gives a<br/>.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t line_end = std::min(text.find('\n', at), text.size());
        html::append_markup_escaped(out, text.substr(at, line_end - at));
        if (line_end < text.size()) out += "<br/>";
        at = line_end + 1;
    }
}

int twips_to_px(int twips) {
    // 15 twips per pixel, or 96 pixels per inch; integer division, so 720 twips give 48 px and
    // negatives round toward zero.
    return twips / 15;
}

std::string span_style(const Document& doc, const CharFormat& f) {
    std::string style;
    // A run with no \f uses \deff; a font number missing from the table gives no font-family.
    const int font = f.font >= 0 ? f.font : doc.default_font;
    auto face = doc.fonts.find(font);
    if (face != doc.fonts.end() && !face->second.empty()) {
        std::string name;
        for (char c : face->second) {
            // Quotes, angle brackets, "&" and ";" are dropped so the name stays inside the quoted
            // family and the style attribute.
            if (c != '\'' && c != '"' && c != '<' && c != '>' && c != '&' && c != ';') name += c;
        }
        style += "font-family:'" + name + "';";
    }
    char size[40];
    // Half-points become points with a possible ".5": 25 gives 12.5pt and 24 gives 12pt.
    std::snprintf(size, sizeof size, "font-size:%d%spt;", f.half_points / 2,
                  f.half_points % 2 != 0 ? ".5" : "");
    style += size;
    if (f.bold) style += "font-weight:700;";
    if (f.italic) style += "font-style:italic;";
    if (f.underline) style += "text-decoration:underline;";
    // Colour 0, an index beyond the table and an automatic entry add no color, leaving the page's
    // own.
    if (f.colour > 0 && static_cast<std::size_t>(f.colour) < doc.colours.size() &&
        doc.colours[static_cast<std::size_t>(f.colour)]) {
        char colour[24];
        std::snprintf(colour, sizeof colour, "color:#%06x;",
                      *doc.colours[static_cast<std::size_t>(f.colour)]);
        style += colour;
    }
    return style;
}

std::string paragraph_style(const ParaFormat& p) {
    char style[200];
    std::snprintf(style, sizeof style,
                  "margin-top:%dpx;margin-bottom:%dpx;margin-left:%dpx;text-indent:%dpx;%s",
                  twips_to_px(p.before_twips), twips_to_px(p.after_twips),
                  std::max(0, twips_to_px(p.left_twips)), twips_to_px(p.first_twips),
                  p.align == 'c'   ? "text-align:center;"
                  : p.align == 'r' ? "text-align:right;"
                  : p.align == 'j' ? "text-align:justify;"
                                   : "");
    return style;
}

Document parse(std::string_view rtf) {
    Reader reader(rtf);
    Document doc = reader.read();
    // The paragraph still open at the end is shown only when it holds text.
    if (!doc.paragraphs.empty() && doc.paragraphs.back().runs.empty()) doc.paragraphs.pop_back();
    return doc;
}

}  // namespace

std::string rtf_to_html(std::string_view rtf) {
    const Document doc = parse(rtf);
    std::string html = "<html><body>";
    for (const Paragraph& p : doc.paragraphs) {
        // pre-wrap keeps runs of spaces and tabs as the RTF wrote them.
        html += "<p style=\"white-space:pre-wrap;" + paragraph_style(p.format) + "\">";
        // An empty paragraph gets a no-break space so it still takes a line's height.
        if (p.runs.empty()) html += "&nbsp;";
        int link = -1;
        for (const Run& r : p.runs) {
            // A link opens where the run's link index changes and closes before the next different
            // index or at the paragraph end, so adjacent runs of one link share one anchor.
            if (r.format.link != link) {
                if (link >= 0) html += "</a>";
                link = r.format.link;
                if (link >= 0) {
                    html += "<a href=\"";
                    append_escaped(html, doc.links[static_cast<std::size_t>(link)]);
                    html += "\">";
                }
            }
            html += "<span style=\"" + span_style(doc, r.format) + "\">";
            append_escaped(html, r.text);
            html += "</span>";
        }
        if (link >= 0) html += "</a>";
        html += "</p>\n";
    }
    html += "</body></html>";
    return html;
}

std::string rtf_to_plain_text(std::string_view rtf) {
    const Document doc = parse(rtf);
    std::string text;
    for (const Paragraph& p : doc.paragraphs) {
        // Formatting and links are dropped; each paragraph, empty ones included, ends in one
        // newline, and \line breaks stay as newlines within it.
        for (const Run& r : p.runs) text += r.text;
        text += '\n';
    }
    return text;
}

}  // namespace app
