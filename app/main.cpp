#include "ui/application.h"
#include "ui/end_signal.h"
#include "ui/form1.h"
#include "ui/secondary_window.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    prepareApplication(app);

    // Before the window, so that it is still there while the window's end waits for the backup.
    const EndSignal endSignal;
    Form1 window;
    window.load();
    centreOnScreen(window);
    window.show();
    return app.exec();
}
