// A window's placement between runs: its restored rectangle and show state
// as the preferences keep them, and the offsets of its splitters in the
// order they were attached. Restoring sets the rectangle a window returns
// to when it stops being maximised; the caller decides how it shows.
#pragma once

#include <QWidget>
#include <vector>

#include "project/window_placement.h"

class QSplitter;

namespace gui {

// The rectangle (when it is one a window can have) and the splitter
// offsets.
void restore_placement(QWidget& window, const project::WindowPlacement& placement,
                       const std::vector<QSplitter*>& splitters = {});

// The restored rectangle, whatever the window shows now, the show state and
// the splitter offsets.
void record_placement(const QWidget& window, project::WindowPlacement& placement,
                      const std::vector<QSplitter*>& splitters = {});

}  // namespace gui
