#include <array>
#include <cstring>
#include <string>

#include "core/text_file.h"
#include "platform/notifier.h"
#include "rules/engine_profile.h"
#include "rules/rule_trace.h"

namespace rules {

namespace {

struct Define {
    std::string name;
    std::string value;
};

using DefineTable = std::array<Define, kMaxDefines>;

void define_macro(DefineTable& table, const std::string& name, const std::string& value) {
    for (Define& d : table) {
        if (!d.name.empty() && d.name == name) {
            d.value = value;
            return;
        }
    }
    for (Define& d : table) {
        if (d.name.empty()) {
            d.name = name;
            d.value = value;
            return;
        }
    }
    // All slots in use: the definition is dropped.
}

// Every occurrence of each macro name, slot by slot, left to right, without
// rescanning replaced text.
std::string expand_macros(const DefineTable& table, std::string value) {
    for (const Define& d : table) {
        if (d.name.empty()) break;
        std::string out;
        std::size_t from = 0;
        for (std::size_t at; (at = value.find(d.name, from)) != std::string::npos;
             from = at + d.name.size()) {
            out.append(value, from, at - from);
            out += d.value;
        }
        out.append(value, from, std::string::npos);
        value = std::move(out);
    }
    return value;
}

bool starts_with(const std::string& line, const char* key) {
    return line.rfind(key, 0) == 0;
}

std::string value_of(const std::string& line) {
    std::size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

// A name is cut where the piece of an older reader ended, so that a long
// "NAME=" line names the same profile as it always did.
std::string name_of(const std::string& line) {
    std::string name = value_of(line);
    if (name.size() > kMaxProfileName) {
        name.resize(kMaxProfileName);
        core::trim_line_end(name);
    }
    return name;
}

// The whole line, however long: the reader's pieces are joined up to the
// line feed, so the rest of a long line is never taken for a line of its own
// (a rest that began with "NAME=" would start a profile).
bool next_line(core::LineReader& reader, std::string& line) {
    line.clear();
    std::string piece;
    while (reader.next(piece)) {
        line += piece;
        if (line.back() == '\n') break;
    }
    return !line.empty();
}

struct LoadState {
    EngineProfile* current = nullptr;
    // The current profile has lines not yet finished. A profile stays current
    // across the end of a file, but is finished again only when lines came for
    // it: finishing it twice would create its rules a second time from an
    // empty text and blank its rules text.
    bool pending = false;
    std::string accumulator;
    bool sets_request = false;
    bool sets_home = false;
    bool in_custom = false;
    DefineTable defines;
};

void finish_profile(LoadState& s) {
    if (s.current == nullptr || !s.pending) return;
    s.pending = false;
    // Only the text before a zero byte is ever seen of the accumulator.
    const core::t_string text(std::string_view(s.accumulator));
    create_profile_rules(s.current->name, text);
    s.current->rules = text;
    if (s.in_custom) {
        // Profiles custom.dat gave anything to are the user's own: it is
        // rewritten with them at close so that nothing of it is lost.
        s.current->origin = kOriginCustom;
        custom_sections().push_back({s.current, text, s.sets_request, s.sets_home});
    }
    s.accumulator.clear();
    s.sets_request = false;
    s.sets_home = false;
}

// The selection is written in list order (engine_selection_text), so a
// profile takes the character at its place in the list; a name repeated in
// custom.dat takes none.
void begin_profile(LoadState& s, const std::string& name,
                   const std::optional<std::string>& selection) {
    finish_profile(s);
    EngineProfile* existing = find_profile(name.c_str());
    if (existing == nullptr) {
        const std::size_t place = profile_list().size();
        auto profile = std::make_unique<EngineProfile>();
        profile->name.Assign(std::string_view(name));
        profile->selected =
            !selection.has_value() || (place < selection->size() && (*selection)[place] == 'X');
        existing = profile.get();
        profile_list().push_back(std::move(profile));
    }
    s.current = existing;
    s.pending = true;
}

void read_profile_file(LoadState& s, core::LineReader& reader,
                       const std::optional<std::string>& selection, bool from_custom) {
    s.in_custom = from_custom;
    std::string line;
    while (next_line(reader, line)) {
        core::trim_line_end(line);
        if (!line.empty() && line[0] == ';') continue;
        if (starts_with(line, "NAME=")) begin_profile(s, name_of(line), selection);

        if (starts_with(line, "#SEARCHLOG_ON")) {
            set_trace_on(true);
            if (from_custom) custom_file_switches().trace_on = true;
        } else if (starts_with(line, "#SEARCHLOG_DUMPTEXT")) {
            set_text_dump_on(true);
            if (from_custom) custom_file_switches().text_dump_on = true;
        } else if (starts_with(line, "#define ")) {
            std::size_t eq = line.find('=');
            if (eq != std::string::npos)
                define_macro(s.defines, line.substr(8, eq - 8), line.substr(eq + 1));
        } else if (starts_with(line, kUndefineAll)) {
            // What follows was written already expanded (save_custom_profiles).
            s.defines = {};
        }

        if (s.current == nullptr) continue;
        if (starts_with(line, "REQ=")) {
            s.current->request.Assign(std::string_view(value_of(line)));
            s.sets_request = true;
            s.pending = true;
        } else if (starts_with(line, "HOME=")) {
            s.current->home.Assign(std::string_view(value_of(line)));
            s.sets_home = true;
            s.pending = true;
        } else if (starts_with(line, "RULES=")) {
            s.accumulator += expand_macros(s.defines, value_of(line));
            s.pending = true;
        }
    }
    finish_profile(s);
}

}  // namespace

bool load_engine_profiles(const std::optional<std::string>& engine_selection) {
    LoadState state;
    custom_file_skipped() = false;
    {
        core::LineReader engines(kEnginesFile, kProfileLinePiece);
        if (!engines.is_open()) {
            custom_file_skipped() = true;
            std::string text = std::string("Unable to Load File '") + kEnginesFile + "'";
            platform::show_message("Error", text.c_str());
            return false;
        }
        read_profile_file(state, engines, engine_selection, false);
    }
    {
        core::LineReader custom(kCustomFile, kProfileLinePiece);
        read_profile_file(state, custom, engine_selection, true);
    }
    return !profile_list().empty();
}

}  // namespace rules
