// What the desktop benchmarks share: their command-line options and the
// meter of the longest gap between two turns of Qt's event loop.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

namespace bench {

inline const char* text_arg(int argc, char** argv, const char* name, const char* fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
    }
    return fallback;
}

inline int arg(int argc, char** argv, const char* name, int fallback) {
    const char* text = text_arg(argc, argv, name, nullptr);
    return text != nullptr ? std::atoi(text) : fallback;
}

inline bool flag(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) return true;
    }
    return false;
}

// The longest time between two turns of the event loop from its making on:
// a zero-time timer marks every turn the loop takes by itself, and the
// benchmark marks the end of each turn it drives (after drawing, as on
// screen). on_turn, when given, runs at every timer turn.
class LoopMeter {
  public:
    explicit LoopMeter(std::function<void()> on_turn = {}) : on_turn_(std::move(on_turn)) {
        clock_.start();
        last_ = clock_.nsecsElapsed();
        turn_.setInterval(0);
        QObject::connect(&turn_, &QTimer::timeout, [this] {
            mark();
            if (on_turn_) on_turn_();
        });
        turn_.start();
    }
    LoopMeter(const LoopMeter&) = delete;
    LoopMeter& operator=(const LoopMeter&) = delete;

    void mark() {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    double longest_ms() const { return static_cast<double>(longest_) / 1e6; }

  private:
    std::function<void()> on_turn_;
    QElapsedTimer clock_;
    QTimer turn_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

}  // namespace bench
