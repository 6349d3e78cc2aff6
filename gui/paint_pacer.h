// Paints a few busy widgets at a steady pace instead of whenever they
// change. While a crawl fills the spider's lists, rows arrive, change and
// go in nearly every turn of the loop, and a list view repaints in each:
// drawing its rows costs more than the crawl itself. Paced, the views show
// the lists ten times a second and the crawl keeps its speed.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace gui {

class PaintPacer : public QObject {
    Q_OBJECT

  public:
    static constexpr int kIntervalMs = 100;

    explicit PaintPacer(QObject* parent = nullptr);

    // The widgets paced; they paint freely until begin().
    void add(QWidget* widget);
    // From now on the widgets paint only at the pace.
    void begin();
    // They paint freely again, and at once.
    void end();
    bool pacing() const { return timer_.isActive(); }

  private:
    void paint_now();

    std::vector<QPointer<QWidget>> widgets_;
    QTimer timer_;
};

// A single-shot timer for texts shown as they change: the first change
// after a quiet spell is shown at the end of the turn, later ones at most
// once per pace. Labels lay their window out again at every new text.
class PacedTimer : public QTimer {
  public:
    explicit PacedTimer(QObject* parent = nullptr);
    // Starts the timer unless it runs.
    void schedule();

  private:
    QElapsedTimer since_;  // since the last timeout
};

}  // namespace gui
