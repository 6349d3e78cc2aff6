/*
 * PaintPacer turns off updates of its widgets while it paces and repaints the visible ones once
 * per interval. PacedTimer spaces its single-shot timeouts so that they fall at least one interval
 * apart.
 */
#include "gui/paint_pacer.h"

#include <algorithm>

namespace gui {

PaintPacer::PaintPacer(QObject* parent) : QObject(parent) {
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &PaintPacer::paint_now);
}

void PaintPacer::add(QWidget* widget) {
    widgets_.emplace_back(widget);
}

void PaintPacer::begin() {
    // Calling begin again while pacing changes nothing.
    if (timer_.isActive()) return;
    for (const QPointer<QWidget>& w : widgets_) {
        if (w != nullptr) w->setUpdatesEnabled(false);
    }
    timer_.start();
}

void PaintPacer::end() {
    if (!timer_.isActive()) return;
    timer_.stop();
    // Enabling updates again schedules a paint of everything held back.
    for (const QPointer<QWidget>& w : widgets_) {
        if (w != nullptr) w->setUpdatesEnabled(true);
    }
}

void PaintPacer::paint_now() {
    for (const QPointer<QWidget>& w : widgets_) {
        // QPointer goes null when a widget is destroyed, so destroyed and hidden widgets are
        // skipped.
        if (w == nullptr || !w->isVisible()) continue;
        w->setUpdatesEnabled(true);
        w->repaint();
        w->setUpdatesEnabled(false);
    }
}

PacedTimer::PacedTimer(QObject* parent) : QTimer(parent) {
    setSingleShot(true);
    connect(this, &QTimer::timeout, this, [this] { since_.start(); });
}

void PacedTimer::schedule() {
    if (isActive()) return;
    const qint64 waited = since_.isValid() ? since_.elapsed() : PaintPacer::kIntervalMs;
    // Example: a timeout 30 ms ago gives a 70 ms wait; no timeout yet, or one more than 100 ms
    // ago, gives a start at once.
    start(static_cast<int>(std::max<qint64>(0, PaintPacer::kIntervalMs - waited)));
}

}  // namespace gui
