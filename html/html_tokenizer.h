// A cursor over a page that stops at each tag and at each run of text
// between tags. It builds no tree and keeps no stack: callers track nesting
// themselves, remembering a position and seeking back to it. It only looks
// for "<" and ">" and never fails on malformed markup.
//
// The callers' loop: read tag_id() and is_closing(), act, call next(), and
// repeat while !at_end(); the result of next() is not what ends the loop.
//
// A tag whose name is not in the tag table leaves the id of the token before
// it in place (callers see that id again), but it is no tag of that kind: it
// has no attributes, and it never counts as a comment.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/t_string.h"

namespace html {

class HtmlTokenizer {
  public:
    HtmlTokenizer() = default;
    explicit HtmlTokenizer(std::string_view page) { set_text(page); }

    // Loads the page (up to its first zero byte), goes to offset 0 and
    // identifies the token there: false when it is a tag the table does not
    // know, or the page is empty.
    bool set_text(std::string_view page);

    // Moves to the next token and identifies it: true when it is text or a
    // known tag, false at the end or for a tag the table does not know. Called
    // at the end it stays there and answers true. A comment is skipped whole,
    // "<" and ">" inside it included.
    bool next();
    bool at_end() const { return position_ >= length_; }

    int32_t position() const { return position_; }
    // Refuses offsets outside 0 to length - 1; otherwise identifies the token
    // at the offset and returns true.
    bool seek(int32_t offset);

    // The id of the tag table, kTagText (0) for a text run.
    int32_t tag_id() const { return id_; }
    // The current tag began with "</".
    bool is_closing() const { return closing_; }

    // From the position (past one "<" or ">" standing there) to the next "<"
    // or ">": a tag's text keeps its "<" and loses its ">"; text is raw.
    // False at the end, where there is no token.
    bool token_text(core::t_string& out);
    std::string_view token_view();

    // The value of the named attribute of the current tag (name compared
    // without regard to case), its character references decoded as a
    // browser decodes them in attributes (see reference_decoded); false when
    // the tag has no such attribute with a value, and for text. A quoted
    // value ends at its own quote; an unquoted one at whitespace, and a
    // quote inside it makes it false. The first of two equal names counts.
    bool attribute(std::string_view name, core::t_string& out);

  private:
    bool identify();
    // The token is a known tag, whose end quoted values may move.
    bool at_tag() const;
    const char* chars() const { return text_.Text(); }

    core::t_string text_;
    int32_t length_ = 0;
    int32_t position_ = 0;
    // The range captured as the token text; valid while captured_ is set.
    int32_t tag_start_ = 0;
    int32_t tag_end_ = 0;
    bool captured_ = false;
    int32_t id_ = 0;
    bool closing_ = false;
    // The token at the position was identified: text, or a tag of the table.
    bool known_ = false;
};

}  // namespace html
