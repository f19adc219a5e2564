#include "ui/end_signal.h"

#ifndef _WIN32

#include <QApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int endSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Made once and never closed: a signal that comes while the notifier goes still writes into a pipe
// that is there.
int endPipe[2] = {-1, -1};

// All a signal handler may do: one byte into the pipe, which the event loop then reads.
extern "C" void onEndSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(endPipe[1], &byte, 1);
    errno = saved;
}

bool openEndPipe() {
    if (endPipe[0] >= 0) return true;
    return ::pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

} // namespace

EndSignal::EndSignal() {
    if (!openEndPipe()) return;
    notifier_ = new QSocketNotifier(endPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [] {
        char bytes[64];
        while (::read(endPipe[0], bytes, sizeof bytes) > 0) {
        }
        // A message box open at the time closes as by its close box, and the main window with it.
        QApplication::closeAllWindows();
    });
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : endSignals)
        ::sigaction(signal, &action, nullptr);
}

EndSignal::~EndSignal() {
    if (!notifier_) return;
    for (const int signal : endSignals)
        ::signal(signal, SIG_DFL);
}

#else

EndSignal::EndSignal() = default;

EndSignal::~EndSignal() = default;

#endif
