#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

class QEvent;

// While a load or a save works, the window keeps answering: this thread's event loop turns for
// everything but user input, so the window repaints and answers the window manager, while keys and
// clicks wait in order until the command is over, as they would at a window that did not turn its
// loop at all. Ticks and closes that the loop does deliver are the window's to hold back.

// From its making to its end, keys, clicks and other user input that reach this thread by any way
// but the window system's (which the turns below hold back themselves), a posted event for instance,
// wait too; its end hands them on, in the order they came. A drag's data belongs to the drag and is
// gone once it ends, so a drag cannot wait: it is refused meanwhile, and its source keeps what it
// dragged. A command that comes by no input event at all (an accessibility action, such as a screen
// reader's press of a button) waits when its handler is connected through whenFree(): it runs after
// the held input, once the HeldInput has gone, so after all that its command did.
class HeldInput {
  public:
    HeldInput();
    ~HeldInput();
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;
    // Hands on the input held back, in order, and holds no more input; the calls wait on.
    void release();
    // True while some HeldInput holds: a command is at work, and the window holds back its backup
    // ticks and closes too.
    static bool holding();
    // Runs call now, or, while there is a HeldInput, once there is none, in the order the calls
    // came; a call whose context is gone by then is dropped.
    static void runWhenFree(QObject& context, std::function<void()> call);

  private:
    class Filter;
    struct HeldCall {
        QPointer<QObject> context;
        std::function<void()> call;
    };
    // Every HeldInput there is, the newest last.
    static std::vector<HeldInput*>& made();
    std::unique_ptr<Filter> filter_;
    std::vector<HeldCall> calls_;
};

// A slot for a handler of object: it runs at once, or after the command that holds input.
template <class Object, class... Args> auto whenFree(Object* object, void (Object::*handler)(Args...)) {
    return [object, handler](const std::decay_t<Args>&... args) {
        HeldInput::runWhenFree(*object, [object, handler, args...] { (object->*handler)(args...); });
    };
}
template <class Call> auto whenFree(QObject* context, Call call) {
    return [context, call] { HeldInput::runWhenFree(*context, call); };
}

// One turn of the event loop, user input held back.
void turnEventLoop();

// Turns the event loop, user input held back, until done is true. Whoever sets done calls
// wakeEventLoop() after it.
void turnEventLoopUntil(const std::atomic<bool>& done);
// Safe from any thread.
void wakeEventLoop();

// Work on a thread of its own, started at once and waited for with take(). The work touches
// nothing of the user interface.
template <class Result> class BackgroundWork {
  public:
    template <class Work> explicit BackgroundWork(Work work) : state_(std::make_shared<State>()) {
        thread_ = std::thread([state = state_, work = std::move(work)]() mutable {
            try {
                state->result.emplace(work());
            } catch (...) {
                state->error = std::current_exception();
            }
            state->done.store(true, std::memory_order_release);
            wakeEventLoop();
        });
    }
    // A command that ends early still waits for its work, which may use what the command holds.
    ~BackgroundWork() {
        if (thread_.joinable()) thread_.join();
    }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Turns the event loop until the work has ended; its result, or what it threw.
    Result take() {
        turnEventLoopUntil(state_->done);
        thread_.join();
        if (state_->error) std::rethrow_exception(state_->error);
        return std::move(*state_->result);
    }

  private:
    struct State {
        std::atomic<bool> done{false};
        std::optional<Result> result;
        std::exception_ptr error;
    };
    std::shared_ptr<State> state_;
    std::thread thread_;
};

// Runs work on a thread of its own, turning the event loop until it ends.
template <class Work> auto whileAnswering(Work work) {
    return BackgroundWork<std::invoke_result_t<Work&>>(std::move(work)).take();
}
