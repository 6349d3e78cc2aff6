/*
 * Builds window titles and search defaults from project settings and passes texts to the project's
 * translation tables.
 */
#include "app/interface_texts.h"

#include "project/language.h"
#include "project/project_file.h"
#include "project/settings_tables.h"

namespace app {

std::string main_title() {
    const project::TextSetting& title = project::product_settings().title;
    // When has_text accepts the product title it replaces DRAVONEL_VERSION; either is followed by
    // the project file's name in brackets.
    return "Dravonel " + (project::has_text(title) ? *title : std::string(DRAVONEL_VERSION)) +
           " - [" + project::project_file_name() + "]";
}

std::string translated(const std::string& text) {
    return project::translate_string(text);
}

std::string translated_control(int template_id, const std::string& text) {
    return project::translate_control(template_id, text);
}

std::string search_title() {
    // An unset preference gives an empty field.
    return project::preferences().search_title.value_or(std::string());
}

std::string search_artist() {
    return project::preferences().search_artist.value_or(std::string());
}

}  // namespace app
