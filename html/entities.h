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

#include <string>
#include <string_view>

#include "core/t_string.h"

namespace html {

// Decodes the terminated text in place (the text can only shrink) and
// returns it; null stays null.
char* entity_decode(char* text);
core::t_string& entity_decode(core::t_string& text);

// Where a reference stands, which decides how a name without ";" reads.
enum class ReferencePlace { kText, kAttribute };

// The references as a browser reads them, for the addresses and names of
// links: a numeric reference of any length, decimal or hexadecimal ("&#x"),
// with or without ";"; a value 1 to 255 becomes its byte, a larger one its
// UTF-8 bytes (what a browser sends for it), and 0, a surrogate or a value
// past U+10FFFF the replacement character U+FFFD. Named references are
// those above and "&apos;"; without ";" a name (case as written) still
// counts, except in an attribute value when "=" or a letter or digit
// follows it ("?a=1&copy=2" keeps its parameter). The result is never
// longer than the text.
std::string reference_decoded(std::string_view text, ReferencePlace place);

}  // namespace html
