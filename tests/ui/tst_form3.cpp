#include "main_window_suite.h"
#include "ui/about_dialog.h"
#include "ui/form1.h"
#include "ui/search_dialog.h"

#include <QAction>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRawFont>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QImage iconImage(const QIcon& icon) {
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class tst_Form3 : public MainWindowSuite {
    Q_OBJECT

    Form3& aboutDialog() {
        trigger(u"jouhou_b");
        Form3* dialog = window_->aboutDialog();
        [[maybe_unused]] bool active = QTest::qWaitForWindowActive(dialog);
        return *dialog;
    }

  private slots:
    void cleanup() { closeAndCheckNoneLeftOpen(); }

    void showsNameVersionAuthorAndPicture() {
        open();
        Form3& d = aboutDialog();
        QCOMPARE(d.Label3->text(), u"ヌペカ"_s);
        QCOMPARE(d.Label1->text(), u"ver\uFF1A2.01"_s);
        QCOMPARE(d.Label2->text(), u"作成者\uFF1Aペクタ"_s);
        QCOMPARE(d.Command1->text(), u"OK"_s);
        for (QLabel* label : {d.Label3, d.Label1, d.Label2})
            QVERIFY(label->alignment() & Qt::AlignLeft);
        QCOMPARE(d.Label3->geometry(), QRect(56, 8, 49, 17));
        QCOMPARE(d.Label1->geometry(), QRect(72, 40, 49, 17));
        QCOMPARE(d.Label2->geometry(), QRect(72, 64, 89, 17));
        QCOMPARE(d.Image1->geometry(), QRect(16, 40, 32, 32));
        QCOMPARE(d.Command1->geometry(), QRect(56, 88, 49, 25));

        QVERIFY(!d.Image1->hasScaledContents());
        const QPixmap picture = d.Image1->pixmap();
        QCOMPARE(picture.size(), QSize(32, 32));
        QVERIFY(picture.toImage() != iconImage(QIcon(u":/resources/main.ico"_s)));
        QVERIFY(picture.toImage() != iconImage(QIcon(u":/resources/dialog.ico"_s)));

        QVERIFY(!d.Command1->isDefault() && !d.Command1->autoDefault());
        QCOMPARE(QApplication::focusWidget(), d.Command1);
        QTest::keyClick(d.Command1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d.Command1); // the only control that takes the focus
    }

    void titleFontIsABoldTwelvePointJapaneseGothic() {
        open();
        Form3& d = aboutDialog();
        const QFont font = d.Label3->font();
        QCOMPARE(font.families().value(0), u"ＭＳ Ｐゴシック"_s);
        QCOMPARE(font.pointSize(), 12);
        QVERIFY(font.bold());
        QCOMPARE(d.Label1->font().pointSize(), d.font().pointSize());
        QVERIFY(!d.Label1->font().bold());

        const QString resolved = QFontInfo(font).family();
        QVERIFY2((QStringList{u"ＭＳ Ｐゴシック"_s, u"MS PGothic"_s, u"IPAPGothic"_s}).contains(resolved),
                 qPrintable(resolved));
        const QRawFont raw = QRawFont::fromFont(font);
        for (QChar c : u"ヌペカ"_s)
            QVERIFY2(raw.supportsCharacter(c), qPrintable(QString(c)));
    }

    void neverTouchesTheTitle_data() {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("OK") << true;
        QTest::newRow("close box") << false;
    }
    void neverTouchesTheTitle() {
        QFETCH(bool, byButton);
        Form1& w = open();
        trigger(u"Search_Search");
        QCOMPARE(w.windowTitle(), u"ヌペカ - 検索"_s);
        Form3* d = &aboutDialog();
        QCOMPARE(w.windowTitle(), u"ヌペカ - 検索"_s);
        if (byButton)
            QTest::mouseClick(d->Command1, Qt::LeftButton);
        else
            QVERIFY(d->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w.aboutDialog());
        QCOMPARE(visibleWindowsOf<Form3>(), 0);
        QCOMPARE(w.windowTitle(), u"ヌペカ - 検索"_s);
        QVERIFY(w.searchDialog()->isVisible());
    }

    void showingAgainWhileOpenKeepsTheSameWindow() {
        Form1& w = open();
        Form3& d = aboutDialog();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w, eventBoundMs));
        trigger(u"jouhou_b");
        QCOMPARE(w.aboutDialog(), &d);
        QCOMPARE(visibleWindowsOf<Form3>(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &d, eventBoundMs);
    }

    void escapeAndEnterDoNothing() {
        Form1& w = open();
        Form3& d = aboutDialog();
        QTest::keyClick(d.Command1, Qt::Key_Escape);
        QTest::keyClick(d.Command1, Qt::Key_Return);
        QTest::keyClick(&d, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.aboutDialog(), &d);
        QVERIFY(d.isVisible());
    }
};

QTEST_MAIN(tst_Form3)
#include "tst_form3.moc"
