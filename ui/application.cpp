#include "ui/application.h"

#include "ui/japanese_ui.h"

#include <QApplication>
#include <QIcon>

using namespace Qt::StringLiterals;

void prepareApplication(QApplication& app) {
    app.setApplicationName(u"nupeka"_s);
    app.setWindowIcon(QIcon(u":/resources/main.ico"_s));
    installJapaneseTranslation();
    installJapaneseUiFont();
}
