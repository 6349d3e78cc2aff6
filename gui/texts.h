// An interface text as the windows show it: through the language file.
#pragma once

#include <QString>
#include <string>

#include "app/interface_texts.h"

namespace gui {

inline QString text_of(const std::string& text) {
    return QString::fromStdString(app::translated(text));
}

// A control's text of a dialog template, looked up under the template's id.
inline QString control_text_of(int template_id, const std::string& text) {
    return QString::fromStdString(app::translated_control(template_id, text));
}

}  // namespace gui
