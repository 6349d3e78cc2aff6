// HTML character references in page text, turned into ISO 8859-1 bytes. The
// system never writes entities, so there is no encoder.
//
// At each "&": a three-digit decimal reference "&#nnn;" of a value 1 to 255
// becomes its byte (other numeric forms stay); then the named references are
// tried in three groups: "&quot;", "&amp;", "&lt;", "&gt;", "&nbsp;" without
// regard to case; the thirty upper-case letters ("&Agrave;" to "&THORN;") with
// regard to case; the remaining ISO 8859-1 names of HTML 4.0 without regard
// to case (so "&EACUTE;" reads as "&eacute;"). The section sign has no name
// here. Decoding stops at the first "&" that no ";" follows.
#pragma once

#include "core/t_string.h"

namespace html {

// Decodes the terminated text in place (the text can only shrink) and
// returns it; null stays null.
char* entity_decode(char* text);
core::t_string& entity_decode(core::t_string& text);

}  // namespace html
