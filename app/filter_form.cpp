/*
 * Moves the project's filter settings to and from the filter dialog. filter_form reads the type
 * flags, extra extensions and ignore list into their shown forms. apply_filter_form writes them
 * back, stores empty texts as absent, and reinstalls the media types from the new values.
 */
#include "app/filter_form.h"

#include "app/startup.h"
#include "project/project_file.h"

namespace app {

namespace {

// The project's flag of each box, in the dialog's order.
std::array<int32_t*, kFilterTypes> type_flags(project::ProjectParameters& p) {
    // The order must match the form's types array, which is indexed the same way in both
    // directions.
    return {&p.mp3, &p.mp2, &p.mid, &p.wav, &p.voc, &p.ra, &p.ram, &p.m3u};
}

// The project keeps the ignore list's lines joined by CR LF; the field
// shows plain lines.
std::string ignore_shown(std::string_view kept) {
    std::string shown;
    for (char c : kept) {
        if (c != '\r') shown += c;
    }
    return shown;
}

std::string ignore_kept(std::string_view field) {
    std::string kept;
    for (char c : field) {
        if (c == '\r') continue;
        if (c == '\n') kept += '\r';
        kept += c;
    }
    // Trailing line breaks are dropped, so a field ending in a newline stores no empty last entry.
    while (kept.size() >= 2 && kept.compare(kept.size() - 2, 2, "\r\n") == 0)
        kept.resize(kept.size() - 2);
    return kept;
}

}  // namespace

std::string extensions_shown(std::string_view more) {
    std::string shown;
    for (char c : more) {
        // Each stored dot starts an extension: ".xm.it" shows as "*.xm *.it".
        if (c == '.') {
            // A blank between two extensions reads better; storing drops it.
            if (!shown.empty() && shown.back() != ' ') shown += ' ';
            shown += '*';
        }
        shown += c;
    }
    return shown;
}

std::string extensions_stored(std::string_view field) {
    std::string stored;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == ' ' || field[i] == '\t') continue;
        // Only a star directly before a dot is dropped, and every blank goes, so "*.xm *.it"
        // stores ".xm.it" again.
        if (field[i] == '*' && i + 1 < field.size() && field[i + 1] == '.') continue;
        stored += field[i];
    }
    return stored;
}

FilterForm filter_form() {
    project::ProjectParameters& p = project::project_parameters();
    FilterForm f;
    const std::array<int32_t*, kFilterTypes> flags = type_flags(p);
    for (int i = 0; i < kFilterTypes; ++i) f.types[i] = *flags[i] != 0;
    f.extensions = extensions_shown(p.more.value_or(std::string()));
    f.ignore = ignore_shown(p.ignore.value_or(std::string()));
    return f;
}

void apply_filter_form(const FilterForm& form) {
    project::ProjectParameters& p = project::project_parameters();
    const std::array<int32_t*, kFilterTypes> flags = type_flags(p);
    for (int i = 0; i < kFilterTypes; ++i) *flags[i] = form.types[i] ? 1 : 0;
    const std::string more = extensions_stored(form.extensions);
    p.more = more.empty() ? std::nullopt : std::optional(more);
    // Runs after the flags and extensions are set, so the media types are built from the new
    // values.
    install_media_types(p);
    const std::string ignore = ignore_kept(form.ignore);
    p.ignore = ignore.empty() ? std::nullopt : std::optional(ignore);
}

}  // namespace app
