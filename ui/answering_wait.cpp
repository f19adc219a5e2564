#include "ui/answering_wait.h"

#include <QCoreApplication>
#include <QEventLoop>

void turnEventLoop() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void turnEventLoopUntil(const std::atomic<bool>& done) {
    while (!done.load(std::memory_order_acquire))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void wakeEventLoop() {
    // An event of its own, so a loop waiting for more events returns and sees the work done.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] {}, Qt::QueuedConnection);
}
