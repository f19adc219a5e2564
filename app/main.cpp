#include "app/application.h"
#include "app/form1.h"
#include "widgets/secondary_window.h"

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
