// The program's icons: its own SVG drawings in the icons folder of the
// shipped data files, by name ("folder" is icons/folder.svg). A drawing
// that is missing or unreadable gives a blank image of the same size.
#pragma once

#include <QIcon>

namespace gui {

QIcon icon(const char* name);

}  // namespace gui
