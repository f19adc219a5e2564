// What the editor's short cuts must not change: a search that skips building the document text
// finds what a search of that text finds, and a backup tick that reuses the last encoded bytes
// still writes the text as it is at that tick, though a thread of its own writes it.

#include "core/find_text.h"
#include "main_window_suite.h"
#include "ui/backup_timer.h"
#include "ui/document_box.h"
#include "ui/form1.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Breaks and other characters spelled out, so a failure names the case readably.
QString spelled(std::u16string_view text) {
    QString out;
    for (const char16_t c : text)
        out += c >= 0x20 && c < 0x7F ? QString(QChar(c)) : u"\\u%1"_s.arg(int(c), 4, 16, QChar(u'0'));
    return out;
}

} // namespace

class tst_SpeedRules : public MainWindowSuite {
    Q_OBJECT

    QByteArray backupBytes() const { return readFileBytes(dir_->filePath(u"BackUp.txt"_s)); }

  private slots:
    void cleanup() {
        window_.reset();
        dir_.reset();
    }

    void searchFindsWhatTheDocumentTextHolds() {
        // Every kind of break, breaks next to each other, a break at each end, and characters the
        // widget itself breaks a paragraph at.
        const char16_t* const documents[] = {
            u"",
            u"\r\n",
            u"abc",
            u"ab\r\ncd\nef\rgh",
            u"\r\nx\n\ry\r\r\nz\n",
            u"一行目\r\n二行目\n三行目\r四行目の言葉\r\n言葉",
            u"a\u2029b\uFDD0c\uFDD1d",
            u"tab\there\u2028line separator\u00A0nbsp",
        };
        const char16_t* const needles[] = {
            u"",           u"a",
            u"b",          u"gh",
            u"言葉",       u"四行目の言葉",
            u"\r\n",       u"\n",
            u"\r",         u"\n\r",
            u"b\r\nc",     u"cd\nef",
            u"ef\rgh",     u"\r\r\n",
            u"\u2029",     u"\uFDD0",
            u"z\n",        u"y\r",
            u"\u2028line", u"\u00A0nbsp",
            u"missing",    u"x\n\ry\r\r\nz\n",
        };
        for (const char16_t* document : documents) {
            DocumentBox box;
            box.setDocumentText(document);
            const std::u16string text = box.documentText();
            for (const char16_t* needle : needles)
                QVERIFY2(box.findFirst(needle) == findFirst(text, needle),
                         qPrintable(u"document \"%1\", needle \"%2\""_s.arg(spelled(text), spelled(needle))));
        }
    }

    void searchCountsCrLfAsTwoAfterEditing() {
        DocumentBox box;
        box.setDocumentText(u"ab\ncd\ref");
        box.show();
        box.setSelStart(1);
        QTest::keyClick(&box, Qt::Key_Return); // a\r\nb\ncd\ref
        QCOMPARE(box.findFirst(u"ef"), std::size_t{9});
        QCOMPARE(box.findFirst(u"b"), std::size_t{4});
        QCOMPARE(box.findFirst(u"\r\nb\nc"), std::size_t{2});
    }

    void everyTickWritesTheTextAsItIsThen() {
        dir_ = std::make_unique<QTemporaryDir>();
        QFile settings(dir_->filePath(u"option.ini"_s));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[Data]\r\nCheck=1\r\nTime=0\r\n"); // on, but no tick comes by itself
        settings.close();
        window_ = makeMainWindow({.programFolder = dir_->path(), .shown = false});
        Form1& w = *window_;
        w.load();
        DocumentBox& box = *control<DocumentBox>("txtDisplayBox");
        box.setDocumentText(u"あ\r\nb");
        box.show();

        emit control<BackupTimer>("Timer1")->Timer();
        QTRY_COMPARE(backupBytes().toHex(' '), QByteArray("82 a0 0d 0a 62 0d 0a"));

        // Unchanged: the file is written again all the same, with the same text.
        QVERIFY(QFile::remove(dir_->filePath(u"BackUp.txt"_s)));
        emit control<BackupTimer>("Timer1")->Timer();
        QTRY_COMPARE(backupBytes().toHex(' '), QByteArray("82 a0 0d 0a 62 0d 0a"));

        box.setSelStart(4);
        QTest::keyClicks(&box, u"c"_s);
        emit control<BackupTimer>("Timer1")->Timer();
        QTRY_COMPARE(backupBytes(), QByteArray("\x82\xa0\r\nbc\r\n"));

        // Undo is an edit too: the next tick writes the earlier text again.
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        emit control<BackupTimer>("Timer1")->Timer();
        QTRY_COMPARE(backupBytes(), QByteArray("\x82\xa0\r\nb\r\n"));

        // A new document with the same length is still a new text.
        box.setDocumentText(u"い\r\nb");
        emit control<BackupTimer>("Timer1")->Timer();
        QTRY_COMPARE(backupBytes(), QByteArray("\x82\xa2\r\nb\r\n"));
        QVERIFY(control<BackupTimer>("Timer1")->isEnabled());
        QCOMPARE(control<BackupTimer>("Timer1")->interval(), 0);
    }
};

QTEST_MAIN(tst_SpeedRules)
#include "tst_speed_rules.moc"
