#include "app/japanese_ui.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

bool installJapaneseTranslation() {
    static QTranslator* japanese = nullptr;
    if (japanese) return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    japanese = translator;
    return true;
}

void installJapaneseUiFont() {
    for (const QString& family : {u"ＭＳ Ｐゴシック"_s, u"MS PGothic"_s, u"IPAPGothic"_s}) {
        if (QFontDatabase::hasFamily(family)) {
            QApplication::setFont(QFont(family, 9));
            return;
        }
    }
}
