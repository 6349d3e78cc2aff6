// An interface text as the windows show it: through the language file.
#pragma once

#include <QString>
#include <string>

#include "app/interface_texts.h"

namespace gui {

inline QString text_of(const std::string& text) {
    return QString::fromStdString(app::translated(text));
}

}  // namespace gui
