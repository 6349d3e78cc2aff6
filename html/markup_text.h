// Plain text out of a piece of markup.
#pragma once

#include "core/t_string.h"

namespace html {

// Every "<" ... ">" (the ">" found outside quoted runs) becomes one space,
// then character references are decoded. A "<" without a closing ">" ends
// the stripping: it and the rest of the text stay. Edits the terminated
// text in place (it can only shrink) and returns it; null stays null.
char* text_strip_tags(char* text);
core::t_string& text_strip_tags(core::t_string& text);

}  // namespace html
