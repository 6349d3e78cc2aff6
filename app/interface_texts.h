// Texts a window shows that come from the settings, the preferences and the
// language file.
#pragma once

#include <string>

namespace app {

// "Dravonel <_TITLE of settings.dat> - [<project file name>]"; the
// program's version stands in when settings.dat names no title.
std::string main_title();

// An interface text through the language file: a string of the program,
// and a control's text of a dialog template.
std::string translated(const std::string& text);
std::string translated_control(int template_id, const std::string& text);

// The search text of the preferences; empty when unset.
std::string search_title();
std::string search_artist();

}  // namespace app
