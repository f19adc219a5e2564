#include "app/form1.h"
#include "app/japanese_ui.h"
#include "app/secondary_window.h"

#include <QApplication>
#include <QIcon>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName(u"nupeka"_s);
    app.setWindowIcon(QIcon(u":/resources/main.ico"_s));

    installJapaneseTranslation();
    installJapaneseUiFont();

    Form1 window;
    window.load();
    centreOnScreen(window);
    window.show();
    return app.exec();
}
