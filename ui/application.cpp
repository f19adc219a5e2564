#include "ui/application.h"

#include "ui/japanese_ui.h"

#include <QApplication>
#include <QIcon>
#include <QThreadPool>

using namespace Qt::StringLiterals;

void prepareApplication(QApplication& app) {
    // Qt's painter splits a fill of more than some ninety rows over the global thread pool, which
    // starts a thread for each of the pieces the first time: five of them for the scroll bars of the
    // main window's first paint, up to one per core later. Two threads share fills this small as
    // quickly and start in a fraction of the time; nothing else of ours runs on that pool.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    app.setApplicationName(u"nupeka"_s);
    app.setWindowIcon(QIcon(u":/resources/main.ico"_s));
    installJapaneseTranslation();
    installJapaneseUiFont();
}
