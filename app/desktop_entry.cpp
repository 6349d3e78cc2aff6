/*
 * Reads just enough of freedesktop desktop entries to run a program. find_desktop_entry searches
 * the user's and system data directories for an entry id, and desktop_entry_exec takes the Exec
 * command out of the entry's text. command_words splits a command line into words, and
 * command_text joins words back with quoting that command_words undoes. The Exec value is split,
 * stripped of field codes and rejoined, so the result is one command line the caller can split
 * again.
 */
#include "app/desktop_entry.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace app {

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The user's directory comes first, then each directory of XDG_DATA_DIRS in order, skipping empty
// entries between colons. An unset or empty list falls back to /usr/local/share and /usr/share.
// With neither XDG_DATA_HOME nor HOME set, no user directory is searched.
std::vector<std::string> data_dirs() {
    std::vector<std::string> dirs;
    const char* home_data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (home_data != nullptr && *home_data != 0) {
        dirs.emplace_back(home_data);
    } else if (home != nullptr && *home != 0) {
        dirs.push_back(std::string(home) + "/.local/share");
    }
    const char* system = std::getenv("XDG_DATA_DIRS");
    std::string list = system != nullptr && *system != 0 ? system : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) dirs.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return dirs;
}

bool readable(const std::string& path) {
    std::ifstream in(path);
    return in.good();
}

}  // namespace

// Outside quotes a backslash takes the next character literally. Inside double quotes it does so
// only before a double quote, backslash, "$" or backquote, and is otherwise kept. Inside single
// quotes nothing is special. A quote starts a word even when the quoted text is empty, so "" gives
// one empty word, and an unclosed quote keeps what follows it.
std::vector<std::string> command_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote == '\'') {
            if (c == '\'') {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '\\' && i + 1 < text.size() &&
                   (quote == 0 || text[i + 1] == '"' || text[i + 1] == '\\' || text[i + 1] == '$' ||
                    text[i + 1] == '`')) {
            word += text[++i];
            in_word = true;
        } else if (quote == '"') {
            if (c == '"') {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
            in_word = true;
        } else if (blank(c)) {
            if (in_word) words.push_back(std::move(word));
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(std::move(word));
    return words;
}

// A word goes in bare only when it is non-empty and has no blank, tab, quote or backslash.
// Otherwise it is wrapped in double quotes with the four characters that command_words unescapes
// there backslashed, so it reads back as the same word. it's becomes "it's" and an empty word
// becomes "".
std::string command_text(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) {
        if (!text.empty()) text += ' ';
        if (!w.empty() && w.find_first_of(" \t\"'\\") == std::string::npos) {
            text += w;
            continue;
        }
        text += '"';
        for (char c : w) {
            if (c == '"' || c == '\\' || c == '$' || c == '`') text += '\\';
            text += c;
        }
        text += '"';
    }
    return text;
}

// Only the first Exec line of the [Desktop Entry] group counts, and blanks may come before "=". A
// key such as ExecFoo fails the "=" test and is skipped. If every word of that line drops away,
// the answer is empty and no later line is tried.
std::optional<std::string> desktop_entry_exec(std::string_view entry_text) {
    std::istringstream in{std::string(entry_text)};
    std::string line;
    bool in_group = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            in_group = line == "[Desktop Entry]";
            continue;
        }
        if (!in_group || line.compare(0, 4, "Exec") != 0) continue;
        std::size_t eq = 4;
        while (eq < line.size() && blank(line[eq])) ++eq;
        if (eq >= line.size() || line[eq] != '=') continue;
        std::vector<std::string> kept;
        for (std::string& word : command_words(std::string_view(line).substr(eq + 1))) {
            // A word that is a field code alone stands for the files or
            // addresses given: those are ours to add.
            if (word.size() == 2 && word[0] == '%' && word[1] != '%') continue;
            // Inside a word "%%" becomes "%", any other "%x" is dropped and a "%" at the end is
            // kept, so a lone "%%" word becomes "%". Words left empty are dropped: "foo %U --x=%f"
            // gives foo --x=.
            std::string plain;
            for (std::size_t i = 0; i < word.size(); ++i) {
                if (word[i] == '%' && i + 1 < word.size()) {
                    if (word[i + 1] == '%') plain += '%';
                    ++i;
                    continue;
                }
                plain += word[i];
            }
            if (!plain.empty()) kept.push_back(std::move(plain));
        }
        if (kept.empty()) return std::nullopt;
        return command_text(kept);
    }
    return std::nullopt;
}

std::optional<std::string> find_desktop_entry(const std::string& id) {
    // An id holding "/" is refused. In each directory, "a-b-c.desktop" is tried as given, then as
    // a/b-c and a/b/c, and the first readable file in directory order wins.
    if (id.empty() || id.find('/') != std::string::npos) return std::nullopt;
    for (const std::string& dir : data_dirs()) {
        std::string name = id;
        // Each "-" in turn may be a folder separator of the id.
        for (;;) {
            std::string path = dir;
            path += "/applications/";
            path += name;
            if (readable(path)) return path;
            const std::size_t dash = name.find('-');
            if (dash == std::string::npos) break;
            name[dash] = '/';
        }
    }
    return std::nullopt;
}

}  // namespace app
