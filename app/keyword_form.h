// The Keyword Manager's values: the project's keyword list spread over
// fifteen fields and an additional one, and joined back on OK.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace app {

inline constexpr int kKeywordFields = 15;
inline constexpr std::size_t kKeywordFieldLength = 50;
inline constexpr std::size_t kAdditionalKeywordsLength = 160;

struct KeywordForm {
    std::array<std::string, kKeywordFields> fields;
    std::string additional;
};

// The list split at its commas: the first fifteen pieces into the fields,
// the rest of the text (after the fifteenth comma, commas kept) into the
// additional field.
KeywordForm split_keywords_form(std::string_view keywords);
// The non-empty fields and then the additional one, joined by ","; blanks
// and one comma removed from the end.
std::string join_keywords_form(const KeywordForm& form);

// The project's KEYWORDS as the dialog shows them.
KeywordForm keyword_form();
// OK: the joined list as KEYWORDS; nothing at all leaves KEYWORDS absent.
void apply_keyword_form(const KeywordForm& form);

}  // namespace app
