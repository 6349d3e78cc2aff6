// The text function library: free functions on plain terminated texts.
// An absent (null) argument makes a function return without effect. Functions
// that can lengthen a text in place take the size of the caller's buffer and
// refuse, rather than overrun it, when the result would not fit. Results the
// original kept in static buffers are returned as std::string.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace core {

// Searching ---------------------------------------------------------------
// The first position from `from` of any of a few characters (npos when
// none): find_first_of looks each character of the text up in the set
// with a library call, which costs more than the search on short texts.
inline std::size_t find_any(std::string_view text, std::string_view chars, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i) {
        for (char c : chars) {
            if (text[i] == c) return i;
        }
    }
    return std::string_view::npos;
}
// First position of pattern in text ignoring letter case; null if none. An
// empty pattern is never found.
const char* text_find_nocase(const char* text, const char* pattern);
char* text_find_nocase(char* text, const char* pattern);
// First ch outside quoted runs (" or ', a run also ends at CR or LF).
const char* text_find_unquoted(const char* text, char ch);
// The first character that is not a space, CR, LF or part of a leading tag.
const char* text_skip_markup(const char* text);
int text_count_char(const char* text, char ch);
// list is comma-separated; true if any non-empty item occurs in text,
// ignoring case.
bool text_list_contains_nocase(const char* text, const char* list);
// "?" one character, "*" any run (first occurrence, no backtracking); case
// is ignored.
bool text_wildcard_match(const char* text, const char* pattern);
// Position after the last "/", null if there is none.
const char* text_url_file_name(const char* text);

// Editing in place ----------------------------------------------------------
// Replaces the first occurrence of find by repl (absent repl: empty) in the
// buffer of `size` bytes. Returns the position after the inserted repl, or
// null when find is absent, empty, does not occur, or the result would not
// fit (then the text is unchanged).
char* text_replace(char* text, std::size_t size, const char* find, const char* repl);
char* text_replace_nocase(char* text, std::size_t size, const char* find, const char* repl);
char* text_trim_right(char* text);
char* text_trim(char* text);
char* text_upper(char* text);
// Every "$" becomes a terminator: a$b$c becomes three consecutive texts.
char* text_split_dollar(char* text);

// Copying into a buffer of dest_size bytes (the result is always terminated
// and cut to fit) -------------------------------------------------------------
char* text_copy_n(char* dest, std::size_t dest_size, const char* src, int n);
char* text_copy_until(char* dest, std::size_t dest_size, const char* src, char ch);
char* text_copy_until_n(char* dest, std::size_t dest_size, const char* src, char ch, int n);
char* text_append_until(char* dest, std::size_t dest_size, const char* src, char ch);
char* text_copy_word(char* dest, std::size_t dest_size, const char* src);

// Returned texts ------------------------------------------------------------
// name with "(n)" before its last "." (at the end without one); an existing
// parenthesised group is removed first: song(1).mp3, 3 -> song(3).mp3.
std::string text_numbered_name(const char* name, int n);
// a + "/" + b, normalised; an absent piece gives the other as is.
std::string path_join(const char* a, const char* b);
// Backslashes become "/", "//" collapses, "." steps go, ".." steps remove
// themselves and the segment before them (never climbing above the start).
std::string path_normalise(const char* path);
std::string int_to_text(long long v);
// "MM/DD/YY HH:MM:SS" (or DD/MM/YY) in local time; "00/00/00 00:00:00" for 0.
std::string date_to_text(std::time_t t, bool month_first);

// Heap texts through the program allocator ----------------------------------
char* text_dup(const char* text);
// Allocates (block absent) or reallocates to n + 1 bytes; n = 0 gives null.
void* mem_resize(void* block, std::size_t n);
// Frees the block; true if there was one.
bool mem_release(void* block);

}  // namespace core
