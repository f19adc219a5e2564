#include "ui/application.h"
#include "ui/form1.h"
#include "ui/secondary_window.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    prepareApplication(app);

    Form1 window;
    window.load();
    centreOnScreen(window);
    window.show();
    return app.exec();
}
