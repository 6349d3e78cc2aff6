// The RTF our help file and About box use, as rich text for the windows:
// groups, paragraphs (\par, \pard, alignment, indents and spacing), bold,
// italic, underline, font sizes, the font and colour tables, \'hh (Windows
// code page 1252) and \u escapes, and hyperlink fields (HYPERLINK "#n" to a
// help topic, any other target to the browser). Everything else is skipped
// and never shown as code. Unbalanced groups, huge numbers and any depth of
// nesting are read without recursion and without failing.
#pragma once

#include <string>
#include <string_view>

namespace app {

// An HTML document of the subset that Qt's rich text shows.
std::string rtf_to_html(std::string_view rtf);

// The visible text alone, paragraphs ending in "\n" (tests, and the text a
// screen reader or a search wants).
std::string rtf_to_plain_text(std::string_view rtf);

}  // namespace app
