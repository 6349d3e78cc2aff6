#include "html/html_tokenizer.h"

#include <cstring>

#include "html/entities.h"
#include "html/tag_table.h"

namespace html {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool is_quote(char c) {
    return c == '"' || c == '\'';
}

bool is_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char ca = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        char cb = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
        if (ca != cb) return false;
    }
    return true;
}

// Offset of the next "<" or ">" at or after from; the text is terminated at
// length, so the scan stops there.
int32_t next_bracket(const char* text, int32_t from) {
    return from + static_cast<int32_t>(std::strcspn(text + from, "<>"));
}

// Offset of the ">" (or "<") that ends the tag at from, as a browser reads
// it: a quoted attribute value runs to its own quote, brackets included
// ("<a href='x.html' title='a > b'>"). A quote that is never closed is not
// followed to the end of the page: the tag then ends at the next bracket,
// as if the quote were not there.
int32_t tag_end(const char* text, int32_t from, int32_t length) {
    int32_t i = from + 1;
    while (i < length) {
        const char c = text[i];
        if (c == '<' || c == '>') return i;
        ++i;
        if (c != '=') continue;
        while (i < length && is_space(text[i])) ++i;
        if (i >= length || !is_quote(text[i])) continue;
        const void* close =
            std::memchr(text + i + 1, text[i], static_cast<std::size_t>(length - i - 1));
        if (close == nullptr) return next_bracket(text, from + 1);
        i = static_cast<int32_t>(static_cast<const char*>(close) - text) + 1;
    }
    return length;
}

// The value that starts right after an "=" at offset i of the tag text.
bool read_value(std::string_view tag, std::size_t i, std::string_view& value) {
    std::size_t n = tag.size();
    std::size_t k = i;
    while (k < n && is_space(tag[k])) ++k;
    if (k < n && is_quote(tag[k])) {
        char quote = tag[k];
        std::size_t end = k + 1;
        while (end < n && tag[end] != quote) ++end;
        value = tag.substr(k + 1, end - k - 1);
        return true;
    }
    // Unquoted: no whitespace is skipped, so "HREF= x" has an empty value.
    std::size_t end = i;
    while (end < n && !is_space(tag[end]) && tag[end] != '>') {
        if (is_quote(tag[end])) return false;
        ++end;
    }
    value = tag.substr(i, end - i);
    return true;
}

// The attributes of a tag text are walked one by one, as a browser reads
// them, so that a name is only found where it stands as an attribute name:
// never inside another attribute's value ("<A TITLE='href' HREF=x>") or name
// ("DATA-SRC"). Whatever stands where a name belongs is a name, a stray quote
// included (saved pages hold '<div class="x" "="">'): it ends at whitespace,
// "/" or "=" like any other, so the attributes after it are still found.
bool find_attribute(std::string_view tag, std::string_view name, std::string_view& value) {
    std::size_t n = tag.size();
    std::size_t i = 0;
    if (i < n && tag[i] == '<') ++i;
    if (i < n && tag[i] == '/') ++i;
    while (i < n && !is_space(tag[i]) && tag[i] != '/') ++i;  // the tag name
    for (;;) {
        while (i < n && (is_space(tag[i]) || tag[i] == '/')) ++i;
        if (i >= n) return false;
        std::size_t start = i;
        if (tag[i] == '=') ++i;  // a name may begin with "=", though with nothing else
        while (i < n && !is_space(tag[i]) && tag[i] != '=' && tag[i] != '/') ++i;
        std::size_t name_end = i;
        std::size_t j = i;
        while (j < n && is_space(tag[j])) ++j;
        bool has_value = j < n && tag[j] == '=';
        if (equal_nocase(tag.substr(start, name_end - start), name)) {
            return has_value && read_value(tag, j + 1, value);
        }
        if (!has_value) continue;  // an attribute without a value
        // Skip the value: quoted up to its own quote, else up to whitespace.
        i = j + 1;
        std::size_t k = i;
        while (k < n && is_space(tag[k])) ++k;
        if (k < n && is_quote(tag[k])) {
            std::size_t close = tag.find(tag[k], k + 1);
            i = close == std::string_view::npos ? n : close + 1;
        } else {
            while (i < n && !is_space(tag[i])) ++i;
        }
    }
}

}  // namespace

bool HtmlTokenizer::set_text(std::string_view page) {
    text_.Assign(page);
    length_ = static_cast<int32_t>(std::strlen(chars()));
    position_ = 0;
    tag_start_ = tag_end_ = 0;
    captured_ = false;
    // A new page has no token before its first one.
    id_ = kTagText;
    closing_ = false;
    return identify();
}

bool HtmlTokenizer::identify() {
    known_ = false;
    if (position_ >= length_) return false;
    const char* p = chars();
    if (p[position_] != '<') {
        id_ = kTagText;
        closing_ = false;
        known_ = true;
        return true;
    }
    closing_ = false;
    int32_t i = position_ + 1;
    if (i >= length_) return false;
    if (p[i] == '/') {
        closing_ = true;
        ++i;
    }
    int32_t name_start = i;
    while (i < length_ && is_alnum(p[i])) ++i;
    if (i < length_ && p[i] == '!') {
        // "<!--" and every longer run of dashes read as "!--".
        ++i;
        for (int dashes = 0; dashes < 2 && i < length_ && p[i] == '-'; ++dashes) ++i;
    }
    if (i >= length_) return false;
    int32_t id =
        tag_lookup(std::string_view(p + name_start, static_cast<std::size_t>(i - name_start)));
    if (id < 0) return false;  // the previous id stays
    id_ = id;
    known_ = true;
    return true;
}

bool HtmlTokenizer::next() {
    captured_ = false;
    const char* p = chars();
    if (known_ && id_ == kTagComment && length_ - position_ >= 4) {
        // Up to the "-->" that ends the comment; at most to 3 before the end.
        const char* end = std::strstr(p + position_, "-->");
        int32_t last = length_ - 3;
        int32_t at = end != nullptr ? static_cast<int32_t>(end - p) : last;
        position_ = at < last ? at : last;
    }
    if (position_ >= length_) return true;
    if (at_tag()) {
        position_ = tag_end(p, position_, length_);
    } else {
        if (p[position_] == '<' || p[position_] == '>') ++position_;
        position_ = next_bracket(p, position_);
    }
    while (position_ < length_ && p[position_] == '>') ++position_;
    return identify();
}

bool HtmlTokenizer::at_tag() const {
    return known_ && id_ != kTagText && id_ != kTagComment && position_ < length_ &&
           chars()[position_] == '<';
}

bool HtmlTokenizer::seek(int32_t offset) {
    if (offset < 0 || offset >= length_) return false;
    position_ = offset;
    captured_ = false;
    identify();
    return true;
}

std::string_view HtmlTokenizer::token_view() {
    if (!captured_) {
        const char* p = chars();
        int32_t end = position_;
        if (at_tag()) {
            end = tag_end(p, end, length_);
        } else if (end < length_) {
            if (p[end] == '<' || p[end] == '>') ++end;
            end = next_bracket(p, end);
        }
        tag_start_ = position_;
        tag_end_ = end > position_ ? end : position_;
        captured_ = true;
    }
    return {chars() + tag_start_, static_cast<std::size_t>(tag_end_ - tag_start_)};
}

bool HtmlTokenizer::token_text(core::t_string& out) {
    std::string_view token = token_view();
    out.Assign(token);
    return !token.empty();
}

bool HtmlTokenizer::attribute(std::string_view name, core::t_string& out) {
    out.Assign("");
    std::string_view tag = token_view();
    if (!known_ || id_ == kTagText || name.empty()) return false;
    std::string_view value;
    if (!find_attribute(tag, name, value)) return false;
    if (value.find('&') == std::string_view::npos) {
        out.Assign(value);
    } else {
        out.Assign(std::string_view(reference_decoded(value, ReferencePlace::kAttribute)));
    }
    return true;
}

}  // namespace html
