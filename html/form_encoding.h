// Query and form escaping. A query travels decoded inside the program and is
// encoded only when it is sent; profile values are decoded when read.
// All texts are 8-bit ISO 8859-1.
#pragma once

#include <string>
#include <string_view>

#include "core/t_string.h"

namespace html {

// 0 to 15 for "0"-"9", "a"-"f" and "A"-"F"; -1 for any other character.
int hex_digit_value(char ch);

// Letters, digits and "=", ".", "&", ";" stay (so a whole query of
// name=value pairs keeps its structure), a space becomes "+", any other
// byte becomes "%" and two upper-case hexadecimal digits.
std::string url_encoded(std::string_view text);
void url_encode(core::t_string& text);
// The same for a text that must stay one value of a query: "=", "&" and ";"
// are escaped too.
std::string url_encoded_value(std::string_view text);

// "+" becomes a space and "%" with two hexadecimal digits becomes that byte.
// A "%" that is not followed by two hexadecimal digits is dropped and what
// follows it is copied as it stands, so a malformed escape never reads past
// the end of the text. An escape of byte 0 is dropped whole: a text cannot
// hold that byte, and keeping it would cut off everything after it.
std::string url_decoded(std::string_view text);
void url_decode(core::t_string& text);

// A query as a link keeps it: decoded like url_decoded, except the escapes
// whose bytes would change what the query says once sent again ("%25",
// "%26", "%3D", "%3B", "%23") and those of control bytes: they stay as
// written, so "q=rock%26roll" is not sent as two fields. A "%" without two
// hexadecimal digits becomes "%25", a raw control byte its escape.
std::string query_decoded(std::string_view text);
// The sending form of a query kept by query_decoded: url_encoded, except
// that an escape already there and a "#" (the fragment, which the request
// leaves out) pass as they are.
std::string query_encoded(std::string_view text);

}  // namespace html
