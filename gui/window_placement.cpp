#include "gui/window_placement.h"

#include <QSplitter>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace gui {

namespace {

// The offset a splitter keeps: the size of its first pane, along its own
// direction (x for side by side, y for one above the other).
int16_t clamp16(int v) {
    return static_cast<int16_t>(std::clamp<int>(v, 0, std::numeric_limits<int16_t>::max()));
}

}  // namespace

void restore_placement(QWidget& window, const project::WindowPlacement& p,
                       const std::vector<QSplitter*>& splitters) {
    const QRect rect(QPoint(p.left, p.top), QPoint(p.right - 1, p.bottom - 1));
    // A placement never written (all zero) or one too small for the window
    // leaves the window where the system puts it.
    if (rect.width() >= window.minimumWidth() && rect.height() >= window.minimumHeight() &&
        rect.width() > 0 && rect.height() > 0) {
        window.setGeometry(rect);
    }
    const std::size_t n = std::min(splitters.size(), p.splitters.size());
    for (std::size_t i = 0; i < n; ++i) {
        QSplitter* s = splitters[i];
        const int first = s->orientation() == Qt::Horizontal ? p.splitters[i].x : p.splitters[i].y;
        QList<int> sizes = s->sizes();
        if (sizes.size() < 2 || first <= 0) continue;
        const int total = sizes[0] + sizes[1];
        sizes[0] = std::min(first, total);
        sizes[1] = total - sizes[0];
        s->setSizes(sizes);
    }
}

void record_placement(const QWidget& window, project::WindowPlacement& p,
                      const std::vector<QSplitter*>& splitters) {
    const bool maximised = window.isMaximized();
    const bool minimised = window.isMinimized();
    const QRect rect = maximised || minimised ? window.normalGeometry() : window.geometry();
    if (rect.isValid()) {
        p.left = rect.left();
        p.top = rect.top();
        p.right = rect.left() + rect.width();
        p.bottom = rect.top() + rect.height();
    }
    p.show_state = maximised ? 1 : minimised ? 2 : 0;
    p.splitters.resize(std::max(p.splitters.size(), splitters.size()));
    for (std::size_t i = 0; i < splitters.size(); ++i) {
        const QList<int> sizes = splitters[i]->sizes();
        if (sizes.empty()) continue;
        if (splitters[i]->orientation() == Qt::Horizontal) {
            p.splitters[i].x = clamp16(sizes[0]);
        } else {
            p.splitters[i].y = clamp16(sizes[0]);
        }
    }
}

}  // namespace gui
