#pragma once

#include <QObject>

class QSocketNotifier;

// A request to end from outside (SIGTERM, SIGHUP, SIGINT) closes the windows as their close boxes
// do, so the program ends as after any close: the backup's write in flight ends or is given up
// without a trace. Without this the signal would end the process on the spot. Made after the
// application and before the main window; the signals take their usual effect again when it goes.
// On Windows a program is asked to end through its window, which Qt already turns into a close:
// there this does nothing.
class EndSignal : public QObject {
  public:
    EndSignal();
    ~EndSignal() override;

  private:
    QSocketNotifier* notifier_ = nullptr;
};
