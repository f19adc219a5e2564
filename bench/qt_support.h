#pragma once

// Helpers the widget benchmarks share: waiting for a real paint and the clock they all read. Modal
// boxes are answered by the test support's BoxAnswer.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <time.h>

namespace bench {

// CLOCK_MONOTONIC is one clock for every process, so a parent and the child it starts can compare
// their readings.
inline std::int64_t monotonicNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget& widget) : widget_(widget) { widget.installEventFilter(this); }
    ~PaintCounter() override { widget_.removeEventFilter(this); }
    int count() const { return count_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_ && event->type() == QEvent::Paint) ++count_;
        return false;
    }

  private:
    QWidget& widget_;
    int count_ = 0;
};

// Runs the event loop until the counter has seen a paint. The paint runs inside the backing store's
// flush, together with every other widget of the window that was due, so when this returns the
// pixels are in the window's backing store.
inline void runUntilPainted(const PaintCounter& counter) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (counter.count() == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the widget never painted");
    }
}

// Runs the event loop until the widget has painted once more.
inline void waitForPaint(QWidget& widget) {
    PaintCounter counter(widget);
    widget.update();
    runUntilPainted(counter);
}

// Shows a window and runs the event loop until its first paint.
inline void showAndWaitForPaint(QWidget& window) {
    PaintCounter counter(window);
    window.show();
    runUntilPainted(counter);
}

// Handles what is pending (deferred deletes, updates) so the next timed step starts clean.
inline void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace bench
