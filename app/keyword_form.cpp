/*
 * Converts the project's comma-separated KEYWORDS text into the Keyword Manager's fifteen fields
 * plus an additional field, and joins them back.
 */
#include "app/keyword_form.h"

#include "project/project_file.h"

namespace app {

// The loop stops when the text runs out. "a,,b" gives fields "a", "" and "b" with no additional
// text. Sixteen pieces fill fifteen fields and leave the last piece as additional. The length
// constants are not enforced here.
KeywordForm split_keywords_form(std::string_view keywords) {
    KeywordForm form;
    for (int i = 0; i < kKeywordFields && !keywords.empty(); ++i) {
        const std::size_t comma = keywords.find(',');
        form.fields[i] = std::string(keywords.substr(0, comma));
        keywords =
            comma == std::string_view::npos ? std::string_view() : keywords.substr(comma + 1);
    }
    form.additional = std::string(keywords);
    return form;
}

// Empty pieces are skipped, so fields "a", "" and "c" join as "a,c". With additional "x, " the
// join is "a,c,x, "; the trailing blanks go, then one comma, giving "a,c,x".
std::string join_keywords_form(const KeywordForm& form) {
    std::string joined;
    auto add = [&joined](const std::string& piece) {
        if (piece.empty()) return;
        if (!joined.empty()) joined += ',';
        joined += piece;
    };
    for (const std::string& field : form.fields) add(field);
    add(form.additional);
    while (!joined.empty() && joined.back() == ' ') joined.pop_back();
    if (!joined.empty() && joined.back() == ',') joined.pop_back();
    return joined;
}

KeywordForm keyword_form() {
    return split_keywords_form(project::project_parameters().keywords.value_or(std::string()));
}

void apply_keyword_form(const KeywordForm& form) {
    const std::string joined = join_keywords_form(form);
    // An empty join stores nullopt instead of an empty string.
    project::project_parameters().keywords = joined.empty() ? std::nullopt : std::optional(joined);
}

}  // namespace app
