#include "main_window_suite.h"
#include "ui/document_box.h"
#include "ui/form1.h"
#include "ui/japanese_ui.h"
#include "ui/search_dialog.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

using namespace Qt::StringLiterals;

class tst_Form4 : public MainWindowSuite {
    Q_OBJECT

    Form1& open(const std::u16string& document = {}) {
        MainWindowSuite::open();
        control<DocumentBox>("txtDisplayBox")->setDocumentText(document);
        return *window_;
    }
    Form4& searchDialog() {
        trigger(u"Search_Search");
        Form4* dialog = window_->searchDialog();
        [[maybe_unused]] bool active = QTest::qWaitForWindowActive(dialog);
        return *dialog;
    }

  private slots:
    void initTestCase() { QVERIFY(installJapaneseTranslation()); }

    void cleanup() { closeAndCheckNoneLeftOpen(); }

    void opensWithItsControlsAndFocusInText1() {
        Form1& w = open(u"abc");
        Form4& d = searchDialog();
        QCOMPARE(w.windowTitle(), u"ヌペカ - 検索"_s);
        QCOMPARE(d.Label1->text(), u"検索する文字"_s);
        QCOMPARE(d.search->text(), u"検索"_s);
        QCOMPARE(d.no->text(), u"閉じる"_s);
        QCOMPARE(d.Label1->geometry(), QRect(16, 8, 89, 17));
        QCOMPARE(d.Text1->geometry(), QRect(16, 24, 257, 18));
        QCOMPARE(d.search->geometry(), QRect(152, 56, 57, 25));
        QCOMPARE(d.no->geometry(), QRect(216, 56, 57, 25));
        for (QPushButton* b : {d.search, d.no})
            QVERIFY(!b->isDefault() && !b->autoDefault());

        QVERIFY(d.Text1->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), d.Text1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d.search);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d.no);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d.Text1);
    }

    void selectsTheFirstExactOccurrence_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::newRow("third line, CR LF counted")
            << u"一行目\r\n二行目\r\n三行目の言葉です"_s << u"言葉"_s << 14 << 2;
        QTest::newRow("very start") << u"メモ帳\r\nメモ"_s << u"メモ"_s << 0 << 2;
        QTest::newRow("first of several") << u"ab\r\nxab\r\nab"_s << u"ab"_s << 0 << 2;
        QTest::newRow("whole document") << u"abc\r\ndef"_s << u"abc\r\ndef"_s << 0 << 8;
        QTest::newRow("spaces are part of it") << u"a b  b"_s << u" b"_s << 1 << 2;
        QTest::newRow("empty needle: caret at the start") << u"abc\r\ndef"_s << QString() << 0 << 0;
    }
    void selectsTheFirstExactOccurrence() {
        QFETCH(QString, document);
        QFETCH(QString, needle);
        QFETCH(int, start);
        QFETCH(int, length);
        Form1& w = open(document.toStdU16String());
        control<DocumentBox>("txtDisplayBox")->setSelStart(3);
        control<DocumentBox>("txtDisplayBox")->setSelLength(1);
        Form4& d = searchDialog();
        d.Text1->setText(needle);
        for (int click = 0; click < 2; ++click) { // each click starts from the top again
            BoxAnswer ok(QMessageBox::AcceptRole);
            QTest::mouseClick(d.search, Qt::LeftButton);
            QVERIFY2(!ok.seen().shown, qPrintable(ok.seen().text));
            QCOMPARE(control<DocumentBox>("txtDisplayBox")->selStart(), start);
            QCOMPARE(control<DocumentBox>("txtDisplayBox")->selLength(), length);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &w, eventBoundMs);
            QCOMPARE(QApplication::focusWidget(), control<DocumentBox>("txtDisplayBox"));
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d, eventBoundMs));
        }
        if (!needle.contains(u'\r'))
            QCOMPARE(control<DocumentBox>("txtDisplayBox")->textCursor().selectedText(), needle);
        QVERIFY(d.isVisible());
        QCOMPARE(w.windowTitle(), u"ヌペカ - 検索"_s);
    }

    void aNeedleBeyondQLineEditsDefaultLimitIsFound() {
        const QString needle = QString(40000, u'長') + u"!"_s;
        open((u"前\r\n"_s + needle).toStdU16String());
        Form4& d = searchDialog();
        d.Text1->setText(needle);
        QCOMPARE(d.Text1->text().size(), 40001);
        BoxAnswer ok(QMessageBox::AcceptRole);
        d.search->click();
        QCOMPARE(ok.count(), 0);
        QCOMPARE(control<DocumentBox>("txtDisplayBox")->selStart(), 3);
        QCOMPARE(control<DocumentBox>("txtDisplayBox")->selLength(), 40001);
    }

    void notFoundSaysSoAndChangesNothing_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("needle");
        QTest::newRow("case") << u"Hello World"_s << u"hello"_s;
        QTest::newRow("full width for half width") << u"ABC 123"_s << u"ＡＢＣ"_s;
        QTest::newRow("hiragana for katakana") << u"カタカナ"_s << u"かたかな"_s;
        QTest::newRow("empty document") << QString() << u"a"_s;
        QTest::newRow("empty document, empty needle") << QString() << QString();
    }
    void notFoundSaysSoAndChangesNothing() {
        QFETCH(QString, document);
        QFETCH(QString, needle);
        Form1& w = open(document.toStdU16String());
        const qsizetype start = document.isEmpty() ? 0 : 1;
        const qsizetype length = document.isEmpty() ? 0 : 2;
        control<DocumentBox>("txtDisplayBox")->setSelStart(start);
        control<DocumentBox>("txtDisplayBox")->setSelLength(length);
        Form4& d = searchDialog();
        d.Text1->setText(needle);
        d.search->setFocus();
        QWidget* const mainFocus = w.focusWidget();
        BoxAnswer ok(QMessageBox::AcceptRole, &w);
        d.search->click();
        QCOMPARE(ok.count(), 1);
        const BoxSeen& seen = ok.seen();
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, u"ヌペカ"_s);
        QCOMPARE(seen.text, u"見つかりません"_s);
        QCOMPARE(seen.buttons, QStringList{u"OK"_s});
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        QCOMPARE(control<DocumentBox>("txtDisplayBox")->selStart(), start);
        QCOMPARE(control<DocumentBox>("txtDisplayBox")->selLength(), length);
        QCOMPARE(d.focusWidget(), d.search);
        QCOMPARE(w.focusWidget(), mainFocus);
        QVERIFY(QApplication::activeWindow() != &w);
        QCOMPARE(w.windowTitle(), u"ヌペカ - 検索"_s);
        QVERIFY(d.isVisible());
    }

    void enterAndEscapePressNothing() {
        Form1& w = open(u"abc");
        Form4& d = searchDialog();
        d.Text1->setText(u"zzz"_s); // a search would show a box
        BoxAnswer ok(QMessageBox::AcceptRole);
        QTest::keyClick(d.Text1, Qt::Key_Return);
        QTest::keyClick(d.Text1, Qt::Key_Enter);
        QTest::keyClick(d.Text1, Qt::Key_Escape);
        d.no->setFocus();
        QTest::keyClick(d.no, Qt::Key_Return);
        QTest::keyClick(d.no, Qt::Key_Escape);
        QCOMPARE(ok.count(), 0);
        QVERIFY(d.isVisible());
        QCOMPARE(w.searchDialog(), &d);
        QCOMPARE(d.Text1->text(), u"zzz"_s);
        QCOMPARE(w.windowTitle(), u"ヌペカ - 検索"_s);
    }

    void searchingAgainWhileOpenKeepsTheSameWindow() {
        Form1& w = open(u"abc");
        Form4& d = searchDialog();
        d.Text1->setText(u"keep me"_s);
        w.setTitle(u"ヌペカ"_s);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w, eventBoundMs));
        trigger(u"Search_Search");
        QCOMPARE(w.searchDialog(), &d);
        QCOMPARE(visibleWindowsOf<Form4>(), 1);
        QCOMPARE(d.Text1->text(), u"keep me"_s);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &d, eventBoundMs);
        QCOMPARE(w.windowTitle(), u"ヌペカ - 検索"_s);
    }

    void closingSetsTheProgramTitleAndReopensEmpty_data() {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("閉じる") << true;
        QTest::newRow("close box") << false;
    }
    void closingSetsTheProgramTitleAndReopensEmpty() {
        QFETCH(bool, byButton);
        Form1& w = open(u"abc");
        Form4* d = &searchDialog();
        d->Text1->setText(u"abc"_s);
        if (byButton)
            QTest::mouseClick(d->no, Qt::LeftButton);
        else
            QVERIFY(d->close());
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w.searchDialog());
        QCOMPARE(visibleWindowsOf<Form4>(), 0);

        Form4& again = searchDialog();
        QVERIFY(again.Text1->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), again.Text1);
        QCOMPARE(w.windowTitle(), u"ヌペカ - 検索"_s);
    }

    // Built with nothing of the main window: the text box it searches and a window to bring forward.
    void searchesTheBoxItIsGiven() {
        DocumentBox box;
        box.setDocumentText(u"abc\r\ndef");
        QWidget mainWindow;
        mainWindow.show();
        Form4 d(box, mainWindow);
        d.show();
        QSignalSpy unloaded(&d, &Form4::unloaded);
        d.Text1->setText(u"def"_s);
        d.search->click();
        QCOMPARE(box.selStart(), 5);
        QCOMPARE(box.selLength(), 3);
        QCOMPARE(unloaded.count(), 0);
    }
};

QTEST_MAIN(tst_Form4)
#include "tst_form4.moc"
