#include "ui/answering_wait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

bool isDrag(QEvent::Type type) {
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
}

} // namespace

class HeldInput::Filter : public QObject {
  public:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    std::vector<Held> held;

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        // Not accepted: the drag's source learns that nothing was dropped.
        if (isDrag(event->type())) {
            event->ignore();
            return true;
        }
        if (!isUserInput(event->type())) return false;
        held.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
        return true;
    }
};

std::vector<HeldInput*>& HeldInput::made() {
    static std::vector<HeldInput*> all;
    return all;
}

HeldInput::HeldInput() : filter_(std::make_unique<Filter>()) {
    QCoreApplication::instance()->installEventFilter(filter_.get());
    made().push_back(this);
}

bool HeldInput::holding() {
    return std::any_of(made().begin(), made().end(),
                       [](const HeldInput* h) { return h->filter_ != nullptr; });
}

void HeldInput::runWhenFree(QObject& context, std::function<void()> call) {
    if (made().empty()) {
        call();
        return;
    }
    made().back()->calls_.push_back({&context, std::move(call)});
}

// The calls go on only now, after what the command did once it handed on the input (a message it
// showed, for one). Each asks again when its turn comes, so that a HeldInput that is still there
// then holds it in its turn.
HeldInput::~HeldInput() {
    release();
    std::erase(made(), this);
    for (HeldCall& held : calls_) {
        if (!held.context) continue;
        QObject* context = held.context;
        QMetaObject::invokeMethod(
            context, [context, call = std::move(held.call)] { runWhenFree(*context, call); },
            Qt::QueuedConnection);
    }
}

void HeldInput::release() {
    if (!filter_) return;
    QCoreApplication::instance()->removeEventFilter(filter_.get());
    for (Filter::Held& held : filter_->held)
        if (held.receiver) QCoreApplication::postEvent(held.receiver, held.event.release());
    filter_.reset();
}

void turnEventLoop() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void turnEventLoopUntil(const std::atomic<bool>& done) {
    // At least one turn, however quick the work: a command then always lets the window answer
    // once. A wait starts only while done is false, so the wake that follows it is still to come.
    turnEventLoop();
    while (!done.load(std::memory_order_acquire))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void wakeEventLoop() {
    // The dispatcher's own wake, which allocates nothing and is safe from any thread: a loop waiting
    // for more events returns and sees the work done, and a wake that comes before the wait is kept.
    if (QCoreApplication* app = QCoreApplication::instance())
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread()))
            dispatcher->wakeUp();
}
