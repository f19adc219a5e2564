// Memos in UTF-8 and UTF-16 through the main window: they open as their text, and the save and the
// backup write them in their own encoding, with no question about characters the code page cannot
// hold and no "?".

#include "core/document_file.h"
#include "main_window_suite.h"
#include "ui/backup_tick.h"
#include "ui/backup_timer.h"
#include "ui/document_box.h"
#include "ui/form1.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_Encodings : public MainWindowSuite {
    Q_OBJECT

    QString inFolder(const QString& name) const { return dir_->filePath(name); }
    QByteArray backupOnceEqual(const QByteArray& expected) const {
        return fileBytesOnceEqual(inFolder(u"BackUp.txt"_s), expected);
    }
    // The window over a folder whose settings keep the backup on without ticks of its own: they
    // come by hand.
    Form1& openTickedByHand() {
        Form1& w = open();
        if (!writeFileBytes(inFolder(u"option.ini"_s), "[Data]\r\nCheck=1\r\nTime=0\r\n"))
            qFatal("no settings file");
        w.load();
        return w;
    }
    // Opens the memo by the menu, answering no box.
    void load(const QByteArray& memo) {
        QVERIFY(writeFileBytes(inFolder(u"memo.txt"_s), memo));
        control<QLineEdit>("txtFileName")->setText(u"memo.txt"_s);
        BoxAnswer none({}, window_.get());
        trigger("file_open");
        QCOMPARE(none.count(), 0);
    }

    // Typed as an input method types it.
    static void commit(DocumentBox& box, const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(&box, &event);
    }

  private slots:
    void cleanup() { closeAndCheckNoneLeftOpen(); }

    void utf8MemoEditedWithCharactersBeyondTheCodePageSavesAndBacksUpWhole_data() {
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<bool>("keptBeforeTheLoad");
        QTest::newRow("no mark, the first save makes the file form") << QByteArray() << false;
        QTest::newRow("no mark, the box keeps its file form") << QByteArray() << true;
        QTest::newRow("mark, the first save makes the file form") << QByteArray("\xEF\xBB\xBF") << false;
        QTest::newRow("mark, the box keeps its file form") << QByteArray("\xEF\xBB\xBF") << true;
    }
    void utf8MemoEditedWithCharactersBeyondTheCodePageSavesAndBacksUpWhole() {
        QFETCH(QByteArray, mark);
        QFETCH(bool, keptBeforeTheLoad);
        openTickedByHand();
        DocumentBox& box = *control<DocumentBox>("txtDisplayBox");
        if (keptBeforeTheLoad) box.fileForm();
        load(mark + u"日本語のメモです。\r\n二行目\r\n"_s.toUtf8());
        QVERIFY(box.documentText() == u"日本語のメモです。\r\n二行目\r\n");

        box.setSelStart(3);
        commit(box, u"森鷗外"_s);
        commit(box, u"😀"_s);
        const QString text = u"日本語森鷗外😀のメモです。\r\n二行目\r\n"_s;
        QVERIFY(box.documentText() == text.toStdU16String());
        const QByteArray saved = mark + text.toUtf8() + "\r\n";
        {
            // A question about characters written as "?" would be a second box.
            BoxAnswer yes(QMessageBox::YesRole, window_.get());
            trigger("file_save");
            QCOMPARE(yes.count(), 1);
        }
        QCOMPARE(readFileBytes(inFolder(u"memo.txt"_s)).toHex(' '), saved.toHex(' '));
        QVERIFY(!readFileBytes(inFolder(u"memo.txt"_s)).contains('?'));

        emit control<BackupTimer>("Timer1")->Timer();
        QCOMPARE(backupOnceEqual(saved).toHex(' '), saved.toHex(' '));
    }

    // An unchanged load and save gives a UTF-16 memo's bytes back plus the closing line end, its
    // backup is UTF-16 too, and New returns to code page 932.
    void utf16MemoSavesInItsOwnEncodingAndNewReturnsToTheCodePage_data() {
        QTest::addColumn<QByteArray>("memo");
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("LE with mark") << QByteArray::fromHex("fffe e565 2c67 0d00 0a00 3dd8 00de 0d00 0a00")
                                      << QByteArray("\r\0\n\0", 4);
        QTest::newRow("BE with mark, a surrogate alone")
            << QByteArray::fromHex("feff 65e5 d83d 000d 000a") << QByteArray("\0\r\0\n", 4);
        QTest::newRow("LE without mark")
            << QByteArray::fromHex("6100 6200 0d00 0a00") << QByteArray("\r\0\n\0", 4);
    }
    void utf16MemoSavesInItsOwnEncodingAndNewReturnsToTheCodePage() {
        QFETCH(QByteArray, memo);
        QFETCH(QByteArray, lineEnd);
        openTickedByHand();
        load(memo);
        DocumentBox& box = *control<DocumentBox>("txtDisplayBox");
        QVERIFY(box.documentText() == documentFileText(memo.toStdString()));
        {
            BoxAnswer yes(QMessageBox::YesRole, window_.get());
            trigger("file_save");
            QCOMPARE(yes.count(), 1);
        }
        QCOMPARE(readFileBytes(inFolder(u"memo.txt"_s)).toHex(' '), (memo + lineEnd).toHex(' '));
        emit control<BackupTimer>("Timer1")->Timer();
        QCOMPARE(backupOnceEqual(memo + lineEnd).toHex(' '), (memo + lineEnd).toHex(' '));

        {
            BoxAnswer yes(QMessageBox::YesRole, window_.get());
            trigger("file_erase");
        }
        commit(box, u"あ"_s);
        emit control<BackupTimer>("Timer1")->Timer();
        QCOMPARE(backupOnceEqual("\x82\xa0\r\n").toHex(' '), QByteArray("82 a0 0d 0a"));
    }
};

QTEST_MAIN(tst_Encodings)
#include "tst_encodings.moc"
