// Plain text out of a piece of markup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/t_string.h"

namespace html {

// Every "<" ... ">" (the ">" found outside quoted runs) becomes one space,
// then character references are decoded. A "<" without a closing ">" ends
// the stripping: it and the rest of the text stay. Edits the terminated
// text in place (it can only shrink) and returns it; null stays null.
char* text_strip_tags(char* text);
core::t_string& text_strip_tags(core::t_string& text);

// The other way, for the markup the program writes itself: "<", ">", "&",
// '"' and "'" as references, so that a text can stand in an element or a
// quoted attribute.
void append_markup_escaped(std::string& out, std::string_view text);
std::string markup_escaped(std::string_view text);

// The UTF-8 bytes of a code point; 0, a surrogate or a value past U+10FFFF
// give those of the replacement character U+FFFD.
void append_utf8(std::string& out, uint32_t code_point);

}  // namespace html
