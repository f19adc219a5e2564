#include "ui/japanese_ui.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

bool installJapaneseTranslation() {
    static QTranslator* japanese = nullptr;
    if (japanese) return true;
    // A portable copy carries the file in "translations" beside the executable; an installed Qt
    // keeps it in its own folder.
    const QString folders[] = {QCoreApplication::applicationDirPath() + u"/translations"_s,
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    auto* translator = new QTranslator(QCoreApplication::instance());
    for (const QString& folder : folders) {
        if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), u"qtbase"_s, u"_"_s, folder)) {
            QCoreApplication::installTranslator(translator);
            japanese = translator;
            return true;
        }
    }
    delete translator;
    return false;
}

void installJapaneseUiFont() {
    for (const QString& family : {u"ＭＳ Ｐゴシック"_s, u"MS PGothic"_s, u"IPAPGothic"_s}) {
        if (QFontDatabase::hasFamily(family)) {
            QApplication::setFont(QFont(family, 9));
            return;
        }
    }
}
