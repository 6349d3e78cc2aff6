/*
 * Free functions on terminated C texts: case-insensitive and quote-aware searching, wildcard
 * matching, in-place replacing and trimming, bounded copies into caller buffers, file-name and
 * path building, and heap helpers over the program allocator. find_nocase_n serves the public
 * search, the list test and the wildcard matcher. replace_at is shared by both replace functions.
 * copy_bounded, with length_until to measure the source, finishes every copy function. The
 * functions keep no shared state.
 */
#include "core/text.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/allocator.h"

namespace core {

namespace {

// The char goes through unsigned char first because std::toupper takes only values an unsigned
// char can hold, or EOF.
char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Tabs are not blank here, so trimming and markup skipping keep them.
bool is_blank(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// Case-insensitive comparison of n characters.
bool same_nocase(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// Finds needle (n bytes) in text ignoring case; null if not there.
const char* find_nocase_n(const char* text, const char* needle, std::size_t n) {
    // An empty needle returns null at once, which is why an empty pattern is never found.
    if (n == 0) return nullptr;
    const char first = upper(needle[0]);
    for (const char* p = text; *p != 0; ++p) {
        if (upper(*p) == first) {
            std::size_t i = 1;
            while (i < n && p[i] != 0 && upper(p[i]) == upper(needle[i])) ++i;
            if (i == n) return p;
            // The text ended before the needle did, so no later start can fit either: "ab" against
            // "abc" stops with i = 2.
            if (p[i] == 0) return nullptr;  // the rest of the text is too short
        }
    }
    return nullptr;
}

// size is the whole buffer, terminator included. The check refuses a result that would not fit:
// "abc" in 4 bytes with "b" replaced by "xy" needs 3 - 1 + 2 + 1 = 5 bytes and returns null,
// leaving the text unchanged.
char* replace_at(char* text, std::size_t size, char* at, std::size_t find_len, const char* repl) {
    std::size_t repl_len = repl != nullptr ? std::strlen(repl) : 0;
    std::size_t len = std::strlen(text);
    if (len - find_len + repl_len + 1 > size) return nullptr;
    // The tail moves first, terminator included, opening or closing the gap to exactly repl_len
    // before repl is copied into it.
    std::memmove(at + repl_len, at + find_len, std::strlen(at + find_len) + 1);
    // The tail (with its terminator) is already in place after the gap.
    if (repl_len > 0)
        std::memmove(at, repl, repl_len);  // NOLINT(bugprone-not-null-terminated-result)
    return at + repl_len;
}

// Copies at most n bytes of src into dest, cut to dest_size, terminated.
char* copy_bounded(char* dest, std::size_t dest_size, const char* src, std::size_t n) {
    // With no room at all dest is returned untouched, not even terminated.
    if (dest == nullptr || dest_size == 0) return dest;
    if (n > dest_size - 1) n = dest_size - 1;
    if (src != nullptr && n > 0) std::memmove(dest, src, n);
    // A null source still leaves dest as an empty text.
    dest[src != nullptr ? n : 0] = 0;
    return dest;
}

std::size_t length_until(const char* src, char ch) {
    const char* end = std::strchr(src, ch);
    // This is the length up to the first ch, or the whole text when ch does not occur.
    return end != nullptr && ch != 0 ? static_cast<std::size_t>(end - src) : std::strlen(src);
}

}  // namespace

const char* text_find_nocase(const char* text, const char* pattern) {
    if (text == nullptr || pattern == nullptr) return nullptr;
    return find_nocase_n(text, pattern, std::strlen(pattern));
}

// The result points into the caller's own writable text, so casting away the const added for the
// shared search is sound.
char* text_find_nocase(char* text, const char* pattern) {
    return const_cast<char*>(text_find_nocase(static_cast<const char*>(text), pattern));
}

// In a="x,y",b with ch ',' the comma inside quotes is skipped and the one before b is returned. A
// ch that is itself a quote mark is matched before it could open a run.
const char* text_find_unquoted(const char* text, char ch) {
    if (text == nullptr) return nullptr;
    char quote = 0;
    for (const char* p = text; *p != 0; ++p) {
        if (quote != 0) {
            if (*p == quote || *p == '\r' || *p == '\n') quote = 0;
        } else if (*p == ch) {
            return p;
        } else if (*p == '"' || *p == '\'') {
            quote = *p;
        }
    }
    return nullptr;
}

// Leading blanks and whole <...> tags are skipped in turns, so "  <b><i> hi" gives "hi". A '<'
// with no closing '>' is returned as is.
const char* text_skip_markup(const char* text) {
    if (text == nullptr) return nullptr;
    const char* p = text;
    for (;;) {
        while (is_blank(*p)) ++p;
        if (*p != '<') return p;
        const char* close = std::strchr(p, '>');
        if (close == nullptr) return p;
        p = close + 1;
    }
}

int text_count_char(const char* text, char ch) {
    if (text == nullptr) return 0;
    int n = 0;
    for (const char* p = text; *p != 0; ++p) n += *p == ch ? 1 : 0;
    return n;
}

// Items end at a comma or at the list's end. Empty items are skipped, so "foo,,BAR" finds a match
// in "xbarx" through its third item.
bool text_list_contains_nocase(const char* text, const char* list) {
    if (text == nullptr || list == nullptr) return false;
    const char* item = list;
    for (;;) {
        std::size_t n = length_until(item, ',');
        if (n > 0 && find_nocase_n(text, item, n) != nullptr) return true;
        if (item[n] == 0) return false;
        item += n + 1;
    }
}

// Once a '*' has been seen, every later literal run is searched for from the cursor instead of
// required at it, and only its first occurrence counts: "*ab" against "abxab" takes the "ab" at 0,
// leaves "xab" over and fails.
bool text_wildcard_match(const char* text, const char* pattern) {
    if (text == nullptr || pattern == nullptr) return false;
    const char* t = text;
    const char* p = pattern;
    bool floating = false;
    while (*p != 0) {
        if (*p == '?') {
            if (*t == 0) return false;
            ++t;
            ++p;
        } else if (*p == '*') {
            // A '*' that ends the pattern accepts whatever text remains.
            if (p[1] == 0) return true;
            floating = true;
            ++p;
        } else {
            // The literal run reaches up to the next wildcard or the pattern's end.
            std::size_t n = std::strcspn(p, "?*");
            if (floating) {
                const char* at = find_nocase_n(t, p, n);
                if (at == nullptr) return false;
                t = at + n;
            } else {
                std::size_t have = std::strlen(t);
                if (have < n || !same_nocase(t, p, n)) return false;
                t += n;
            }
            p += n;
        }
    }
    // Whatever the pattern has matched, the text must be used up too.
    return *t == 0;
}

const char* text_url_file_name(const char* text) {
    if (text == nullptr) return nullptr;
    const char* slash = std::strrchr(text, '/');
    // Without any slash the result is null, not the whole text.
    return slash != nullptr ? slash + 1 : nullptr;
}

char* text_replace(char* text, std::size_t size, const char* find, const char* repl) {
    // An empty find is refused, since strstr would match it at the start.
    if (text == nullptr || find == nullptr || *find == 0) return nullptr;
    char* at = std::strstr(text, find);
    if (at == nullptr) return nullptr;
    return replace_at(text, size, at, std::strlen(find), repl);
}

char* text_replace_nocase(char* text, std::size_t size, const char* find, const char* repl) {
    if (text == nullptr || find == nullptr || *find == 0) return nullptr;
    char* at = text_find_nocase(text, find);
    if (at == nullptr) return nullptr;
    return replace_at(text, size, at, std::strlen(find), repl);
}

char* text_trim_right(char* text) {
    if (text == nullptr) return nullptr;
    std::size_t n = std::strlen(text);
    while (n > 0 && is_blank(text[n - 1])) text[--n] = 0;
    return text;
}

char* text_trim(char* text) {
    if (text == nullptr) return nullptr;
    // Trimming the right side first means an all-blank text is already empty before the leading
    // scan.
    text_trim_right(text);
    std::size_t lead = 0;
    while (is_blank(text[lead])) ++lead;
    // The shift carries the terminator with the text.
    if (lead > 0) std::memmove(text, text + lead, std::strlen(text + lead) + 1);
    return text;
}

char* text_upper(char* text) {
    if (text == nullptr) return nullptr;
    for (char* p = text; *p != 0; ++p) *p = upper(*p);
    return text;
}

char* text_split_dollar(char* text) {
    if (text == nullptr) return nullptr;
    for (char* p = text; *p != 0; ++p) {
        // A text with n dollars becomes n + 1 texts, one after another, in the same buffer.
        if (*p == '$') *p = 0;
    }
    return text;
}

char* text_copy_n(char* dest, std::size_t dest_size, const char* src, int n) {
    if (src == nullptr || n < 0) return copy_bounded(dest, dest_size, nullptr, 0);
    // strnlen stops at n, so src does not need a terminator within its first n bytes.
    std::size_t len = strnlen(src, static_cast<std::size_t>(n));
    return copy_bounded(dest, dest_size, src, len);
}

char* text_copy_until(char* dest, std::size_t dest_size, const char* src, char ch) {
    if (src == nullptr) return copy_bounded(dest, dest_size, nullptr, 0);
    return copy_bounded(dest, dest_size, src, length_until(src, ch));
}

char* text_copy_until_n(char* dest, std::size_t dest_size, const char* src, char ch, int n) {
    if (src == nullptr || n < 0) return copy_bounded(dest, dest_size, nullptr, 0);
    std::size_t len = length_until(src, ch);
    // The copy stops at whichever comes first: ch, or n bytes.
    if (len > static_cast<std::size_t>(n)) len = static_cast<std::size_t>(n);
    return copy_bounded(dest, dest_size, src, len);
}

char* text_append_until(char* dest, std::size_t dest_size, const char* src, char ch) {
    if (dest == nullptr || src == nullptr || dest_size == 0) return dest;
    // The appended text starts after dest's existing text: "ab" in 5 bytes with "cdef" appended
    // has room for 3 bytes and becomes "abcd".
    std::size_t have = strnlen(dest, dest_size - 1);
    copy_bounded(dest + have, dest_size - have, src, length_until(src, ch));
    return dest;
}

char* text_copy_word(char* dest, std::size_t dest_size, const char* src) {
    if (src == nullptr) return copy_bounded(dest, dest_size, nullptr, 0);
    return copy_bounded(dest, dest_size, src, std::strcspn(src, " \r\n"));
}

std::string text_numbered_name(const char* name, int n) {
    if (name == nullptr) return {};
    std::string s(name);
    // Only the first '(' and the first ')' after it are removed. The '.' is looked for afterwards,
    // so "a.b(2).txt" with 5 gives "a.b(5).txt".
    std::size_t open = s.find('(');
    if (open != std::string::npos) {
        std::size_t close = s.find(')', open);
        if (close != std::string::npos) s.erase(open, close - open + 1);
    }
    std::string group = "(" + std::to_string(n) + ")";
    std::size_t dot = s.rfind('.');
    s.insert(dot == std::string::npos ? s.size() : dot, group);
    return s;
}

std::string path_normalise(const char* path) {
    if (path == nullptr) return {};
    std::string p(path);
    for (char& c : p) {
        if (c == '\\') c = '/';
    }
    const bool absolute = !p.empty() && p[0] == '/';
    // A lone "/" does not count as having a trailing slash, so the result never becomes "//".
    const bool trailing = p.size() > 1 && p.back() == '/';
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Using <= also handles the segment after the last slash, even when it is empty.
    while (start <= p.size()) {
        std::size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        std::string seg = p.substr(start, end - start);
        if (seg == "..") {
            // A ".." drops the last real segment. A leading ".." is kept in a relative path and
            // dropped in an absolute one: "a/../../b" gives "../b", "/../b" gives "/b".
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.push_back(seg);  // a relative path may still begin by climbing
            }
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        start = end + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    // The trailing slash returns only if some segment is left.
    if (trailing && !parts.empty()) out += '/';
    return out;
}

std::string path_join(const char* a, const char* b) {
    // When only one piece is given, it is returned without normalising.
    if (a == nullptr) return b != nullptr ? b : "";
    if (b == nullptr) return a;
    std::string joined = std::string(a) + "/" + b;
    return path_normalise(joined.c_str());
}

std::string int_to_text(long long v) {
    return std::to_string(v);
}

std::string date_to_text(std::time_t t, bool month_first) {
    // Zero gives a fixed text without any conversion. A failed local-time conversion gives an
    // empty string.
    if (t == 0) return "00/00/00 00:00:00";
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return {};
    char text[40];
    int first = month_first ? local.tm_mon + 1 : local.tm_mday;
    int second = month_first ? local.tm_mday : local.tm_mon + 1;
    std::snprintf(text, sizeof text, "%02i/%02i/%02i %02i:%02i:%02i", first, second,
                  local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

char* text_dup(const char* text) {
    if (text == nullptr) return nullptr;
    std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(mem_allocate(n));
    // On allocation failure the result is null and nothing is copied.
    if (copy != nullptr) std::memcpy(copy, text, n);
    return copy;
}

void* mem_resize(void* block, std::size_t n) {
    // A size of zero frees the block and returns null instead of asking for a one-byte block.
    if (n == 0) {
        mem_free(block);
        return nullptr;
    }
    return mem_reallocate(block, n + 1);
}

bool mem_release(void* block) {
    // A null block is reported as false and nothing is freed.
    if (block == nullptr) return false;
    mem_free(block);
    return true;
}

}  // namespace core
