// The language file: translations of interface texts and the dialog font,
// read from the packed ".dat" twin of the named ".txt" file.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace project {

struct DialogFont {
    std::string face;  // empty: no font change
    int width = 0;
    int height = 0;
};

// Loads the language named `name` ("lang.txt" reads "lang.dat"). Returns its
// "lang=" text, or nothing when the data file is missing, not packed or
// damaged (then there are no translations).
std::optional<std::string> load_language(const std::string& name);

// The translation of a resource string, else the text itself.
std::string translate_string(const std::string& text);

// The translation of a control's text in dialog template `template_id`
// (key "<id>:<text>"), else the text itself.
std::string translate_control(int template_id, const std::string& text);

// A callback that sees every (possibly translated) text and may replace it.
void set_translation_callback(std::function<std::string(const std::string&)> callback);

const DialogFont& dialog_font();

// Number of translations loaded.
int translation_count();

void release_language();

// The language source text with its escapes; exposed for the packing tool's
// checks and for tests: parses `text` as an unpacked language file.
std::optional<std::string> load_language_text(const std::string& text);

}  // namespace project
