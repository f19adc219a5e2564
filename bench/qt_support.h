#pragma once

// Helpers the widget benchmarks share: waiting for a real paint, answering a modal box, and the
// clock they all read.

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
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

// Answers every modal box that opens while it lives with the button of the given role, running
// `shown` first as soon as the box runs its own loop. The trigger blocks inside the box's exec(), so
// the answer has to be armed before it, and it polls from a timer since the box does not exist yet.
class BoxAnswer : public QObject {
  public:
    BoxAnswer(QMessageBox::ButtonRole role, std::function<void()> shown)
        : role_(role), shown_(std::move(shown)) {
        connect(&poll_, &QTimer::timeout, this, [this] { look(); });
        poll_.start(0);
    }
    int boxes() const { return boxes_; }

  private:
    void look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        ++boxes_;
        if (shown_) shown_();
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == role_) {
                button->click();
                return;
            }
        }
        box->reject();
    }

    QMessageBox::ButtonRole role_;
    std::function<void()> shown_;
    QTimer poll_;
    int boxes_ = 0;
};

} // namespace bench
