#include "project/record_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/data_dir_test.h"

namespace {

using namespace std::string_literals;
using test_support::read_file;
using test_support::write_file;

class RecordLinesTest : public test_support::DataDirTest {
  protected:
    static std::string written(const std::string& key, const std::string& text) {
        {
            core::AtomicFile file("lines");
            project::write_text_line(file, key, text);
            EXPECT_TRUE(file.commit());
        }
        return read_file("lines");
    }

    static std::vector<project::Record> records_in(const std::string& bytes) {
        write_file("records", bytes);
        core::LineReader file("records", project::kProjectLine);
        project::RecordReader reader(file);
        std::vector<project::Record> out;
        project::Record r;
        while (reader.next(r)) out.push_back(r);
        return out;
    }

    // Every record of the file, with its "+=" text after a "|".
    static std::vector<std::string> records_of(const std::string& bytes) {
        std::vector<std::string> out;
        for (const project::Record& r : records_in(bytes)) {
            out.push_back(r.line + (r.exact ? "|" + *r.exact : ""));
        }
        return out;
    }

    // The longest line of bytes, line feed included.
    static std::size_t longest_line(const std::string& bytes) {
        std::size_t longest = 0;
        std::size_t start = 0;
        while (start < bytes.size()) {
            std::size_t end = bytes.find('\n', start);
            end = end == std::string::npos ? bytes.size() : end + 1;
            longest = std::max(longest, end - start);
            start = end;
        }
        return longest;
    }
};

TEST_F(RecordLinesTest, TextsThatALineCannotCarryFollowExactly) {
    struct Case {
        std::string text;
        std::string file;
    };
    const Case cases[] = {
        {"plain % text", "K=plain % text\n"},
        {"", "K=\n"},
        {"a\nT=5", "K=a T=5\n+=a%0AT=5\n"},
        {"x\r\n#EOB\r\n", "K=x  #EOB\n+=x%0D%0A#EOB%0D%0A\n"},
        {"a\0b"s, "K=a b\n+=a%00b\n"},
        {"tab\tdel\x7f", "K=tab del\n+=tab%09del%7F\n"},
        {"trailing  ", "K=trailing\n+=trailing %20\n"},
        {"50% \x01", "K=50%\n+=50%25 %01\n"},
        {"\n", "K=\n+=%0A\n"},
        {"\xff\x80 high bytes", "K=\xff\x80 high bytes\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(written("K", c.text), c.file);
        const std::vector<project::Record> back = records_in(c.file);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(project::record_text(back[0]), c.text);
    }
}

// Long texts go in pieces that fit a line, escapes and a last space never
// split, and read back whole.
TEST_F(RecordLinesTest, LongTextsFitTheLinesAndReadBackWhole) {
    const std::size_t piece = project::kProjectLine - 5;
    std::vector<std::string> texts = {
        std::string(project::kProjectLine - 3, 'x'),    // "K=" and the line feed just fit
        std::string(project::kProjectLine - 2, 'x'),    // one more: the line is cut
        std::string(project::kProjectLine * 3, '\n'),   // every byte escaped
        std::string(piece - 1, 'x') + "\n" + "tail",    // an escape at the end of a piece
        std::string(piece - 1, 'x') + " " + "tail\n",   // a space at the end of a piece
        std::string(20044, 'x') + "#EOB\nN0=injected",  // the old writer's piece is a key
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string bytes = written("K", texts[i]);
        EXPECT_LE(longest_line(bytes), project::kProjectLine) << i;
        const std::vector<project::Record> back = records_in(bytes);
        ASSERT_EQ(back.size(), 1u) << i;
        EXPECT_EQ(back[0].exact.has_value(), i != 0) << i;
        EXPECT_TRUE(project::record_text(back[0]) == texts[i]) << i;
    }
}

TEST_F(RecordLinesTest, ReaderJoinsPiecesAndExactLines) {
    // "N0=" and these fill two pieces of the reader exactly.
    const std::string longest(project::kProjectLine * 2 - 3, 'y');
    EXPECT_EQ(records_of("+=before any line\n"
                         "N0=" +
                         longest +
                         "#EOB\n"  // a piece starts "#EOB": still the same line
                         "U=shown  \r\n"
                         "+=a%0a%0D%zz%4\n"  // lower-case hex; "%" without two hex digits
                         "+=  b   \n"        // a line's end is trimmed here too
                         "+=\n"
                         "T=0\n"
                         "last without line feed"),
              (std::vector<std::string>{"+=before any line", "N0=" + longest + "#EOB",
                                        "U=shown|a\n\r%zz%4  b", "T=0", "last without line feed"}));
}

}  // namespace
