#include "project/language.h"

#include <cstdlib>
#include <deque>

#include "core/text_file.h"
#include "core/text_tree.h"
#include "project/packed_text_file.h"

namespace project {

namespace {

struct Language {
    core::TextTree table;
    std::deque<std::string> texts;  // the translations, in load order
    DialogFont font;
    std::function<std::string(const std::string&)> callback;
};

Language& language() {
    static Language lang;
    return lang;
}

void unescape(std::string& line) {
    if (line.find('\\') == std::string::npos) return;
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            char next = line[i + 1];
            if (next == 'r' || next == 'n' || next == 't') {
                out += next == 'r' ? '\r' : next == 'n' ? '\n' : '\t';
                ++i;
                continue;
            }
        }
        out += line[i];
    }
    line = std::move(out);
}

bool starts_with(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

std::string lookup(const std::string& key, const std::string& text) {
    Language& lang = language();
    // The tree holds the position of the translation plus one (0: none).
    std::intptr_t found = core::TextTree_Find(lang.table, key.c_str());
    std::string result = found > 0 ? lang.texts[static_cast<std::size_t>(found - 1)] : text;
    if (lang.callback) result = lang.callback(result);
    return result;
}

}  // namespace

void release_language() {
    Language& lang = language();
    core::TextTree_Free(lang.table);
    lang.texts.clear();
    lang.font = {};
}

std::optional<std::string> load_language_text(const std::string& text) {
    release_language();
    Language& lang = language();
    std::optional<std::string> lang_name;
    long section = 0;
    std::string key;
    for (std::string& line : packed_lines(text)) {
        // A line may begin with the LF of a CR LF pair.
        std::size_t lead = line.find_first_not_of('\n');
        line.erase(0, lead == std::string::npos ? line.size() : lead);
        if (line.empty() || line[0] == ';') continue;
        unescape(line);
        if (line[0] == '<') {
            section = std::strtol(line.c_str() + 1, nullptr, 10);
        } else if (starts_with(line, "E=")) {
            key = section != 0 ? std::to_string(section) + ":" + line.substr(2) : line.substr(2);
        } else if (starts_with(line, "T=")) {
            std::string translation = line.substr(2);
            if (!key.empty() && translation != "*") {
                lang.texts.push_back(std::move(translation));
                core::TextTree_Insert(lang.table, key.c_str(),
                                      static_cast<std::intptr_t>(lang.texts.size()));
            }
            key.clear();
        } else if (starts_with(line, "F_FACE=")) {
            lang.font.face = line.substr(7);
        } else if (starts_with(line, "F_WIDTH=")) {
            lang.font.width = std::atoi(line.c_str() + 8);
        } else if (starts_with(line, "F_HEIGHT=")) {
            lang.font.height = std::atoi(line.c_str() + 9);
        } else if (starts_with(line, "lang=")) {
            lang_name = line.substr(5);
        }
    }
    return lang_name;
}

std::optional<std::string> load_language(const std::string& name) {
    release_language();
    std::string data_name = name;
    std::size_t txt = data_name.find(".txt");
    if (txt != std::string::npos) data_name.replace(txt, 4, ".dat");
    std::string bytes;
    if (!core::read_whole_file(data_name, bytes)) return std::nullopt;
    std::optional<std::string> text = unpack_text(bytes);
    if (!text) return std::nullopt;
    return load_language_text(*text);
}

std::string translate_string(const std::string& text) {
    return lookup(text, text);
}

std::string translate_control(int template_id, const std::string& text) {
    return lookup(std::to_string(template_id) + ":" + text, text);
}

void set_translation_callback(std::function<std::string(const std::string&)> callback) {
    language().callback = std::move(callback);
}

const DialogFont& dialog_font() {
    return language().font;
}

int translation_count() {
    return static_cast<int>(language().texts.size());
}

}  // namespace project
