#include "app/form1.h"
#include "app/secondary_window.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(u"nupeka"_s);
    app.setWindowIcon(QIcon(u":/resources/main.ico"_s));

    // The message boxes read as on a Japanese system whatever the locale; English stays the fallback.
    QTranslator japanese;
    if (japanese.load(QLocale(QLocale::Japanese, QLocale::Japan), u"qtbase"_s, u"_"_s,
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&japanese);

    Form1 window;
    window.load();
    centreOnScreen(window);
    window.show();
    return app.exec();
}
