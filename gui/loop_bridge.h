// Qt's event loop drives the process's message loop: a socket notifier on
// its descriptor, and one single-shot timer set to its next deadline each
// time Qt is about to wait. Nested loops (modal dialogs) wait through the
// same dispatcher, so network work goes on under them. No thread, no
// polling.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

namespace gui {

class LoopBridge : public QObject {
    Q_OBJECT

  public:
    explicit LoopBridge(QObject* parent = nullptr);

  private:
    void turn();
    // Sets the timer to the loop's next deadline; none: stopped.
    void arm();

    QSocketNotifier notifier_;
    QTimer deadline_;
};

}  // namespace gui
