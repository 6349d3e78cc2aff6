#include "gui/loop_bridge.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include "app/loop_driver.h"

namespace gui {

LoopBridge::LoopBridge(QObject* parent)
    : QObject(parent), notifier_(app::loop_descriptor(), QSocketNotifier::Read) {
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    connect(&notifier_, &QSocketNotifier::activated, this, &LoopBridge::turn);
    connect(&deadline_, &QTimer::timeout, this, &LoopBridge::turn);
    // Anything may queue a message or set a timer (a button, a model, a
    // turn itself): the deadline is checked whenever Qt goes to sleep.
    connect(QAbstractEventDispatcher::instance(QThread::currentThread()),
            &QAbstractEventDispatcher::aboutToBlock, this, &LoopBridge::arm);
}

void LoopBridge::turn() {
    app::loop_turn();
}

void LoopBridge::arm() {
    const int due = app::loop_next_timeout_ms();
    if (due < 0) {
        deadline_.stop();
        return;
    }
    // Restarting a running timer at every wait would push a due turn back
    // forever; only an earlier deadline replaces it.
    if (deadline_.isActive() && deadline_.remainingTime() <= due) return;
    deadline_.start(due);
}

}  // namespace gui
