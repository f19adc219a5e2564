// The document text box: the exact text in and out, positions in document units, and editing that
// keeps every break in its own form.

#include "document/document_file.h"
#include "document/text_box.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace {

// The breaks of a document as the widget holds them: one block separator each.
QString asWidgetText(const QString& document) {
    QString text;
    for (qsizetype i = 0; i < document.size(); ++i) {
        const QChar c = document[i];
        if (c == u'\r' && i + 1 < document.size() && document[i + 1] == u'\n') {
            text += QChar::ParagraphSeparator;
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            text += QChar::ParagraphSeparator;
        } else {
            text += c;
        }
    }
    return text;
}

int breaksIn(const QString& document) {
    return static_cast<int>(asWidgetText(document).count(QChar::ParagraphSeparator));
}

} // namespace

class tst_TextBox : public QObject {
    Q_OBJECT

  private slots:
    void givesBackExactlyWhatItWasGiven_data() {
        QTest::addColumn<QString>("document");
        QTest::newRow("empty") << QString();
        QTest::newRow("CR LF lines") << u"one\r\ntwo\r\n"_s;
        QTest::newRow("LF alone, many") << u"a\nb\nc\n"_s;
        QTest::newRow("CR alone") << u"a\rb\r"_s;
        QTest::newRow("all three mixed") << u"a\r\nb\nc\rd\n\r\ne\r\r\n"_s;
        QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s;
        QTest::newRow("tab, NUL and a character beyond the BMP") << u"a\tb\0c 😀 𠮷\r\n"_s;
        QTest::newRow("breaks only") << u"\n\r\n\r\n\n"_s;
        QTest::newRow("invalid bytes as the reader keeps them") << u"x\uF782\r\n\uF7FF"_s;
    }
    void givesBackExactlyWhatItWasGiven() {
        QFETCH(QString, document);
        const std::u16string text = document.toStdU16String();
        DocumentBox box;
        box.setDocumentText(text);
        QCOMPARE(QString::fromStdU16String(box.documentText()), document);
        QCOMPARE(box.fileBytes(), documentFileBytes(text));
        // One block per line whatever the break, so a file with LF line ends still lays out by line.
        QCOMPARE(box.blockCount(), breaksIn(document) + 1);
        QCOMPARE(box.toPlainText().size(), asWidgetText(document).size());
        box.setDocumentText(text); // a second fill starts afresh
        QCOMPARE(QString::fromStdU16String(box.documentText()), document);
    }

    void selectionIsInDocumentUnits_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("selected");
        // Units:                      a b \r \n c d \n e f \r g h
        //                             0 1  2  3 4 5  6 7 8  9 10 11
        QTest::newRow("start") << 0 << 2 << u"ab"_s;
        QTest::newRow("after a CR LF") << 4 << 2 << u"cd"_s;
        QTest::newRow("across CR LF and LF") << 1 << 6 << u"b\r\ncd\n"_s;
        QTest::newRow("after LF and CR") << 10 << 2 << u"gh"_s;
        QTest::newRow("the whole document") << 0 << 12 << u"ab\r\ncd\nef\rgh"_s;
        QTest::newRow("caret only") << 7 << 0 << QString();
        QTest::newRow("length beyond the end is cut") << 10 << 99 << u"gh"_s;
    }
    void selectionIsInDocumentUnits() {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, selected);
        DocumentBox box;
        box.setDocumentText(u"ab\r\ncd\nef\rgh");
        box.setSelStart(start);
        box.setSelLength(length);
        QCOMPARE(box.selStart(), start);
        QCOMPARE(box.selLength(), selected.size());
        QCOMPARE(box.textCursor().selectedText(), asWidgetText(selected));
    }

    void typingKeepsTheOtherBreaksAndEnterEndsALineWithCrLf() {
        DocumentBox box;
        box.setDocumentText(u"ab\ncd\ref");
        box.show();
        box.setSelStart(1);
        QTest::keyClick(&box, Qt::Key_Return);
        QTest::keyClicks(&box, u"X"_s);
        QCOMPARE(box.documentText(), u"a\r\nXb\ncd\ref");
        QCOMPARE(box.fileBytes(), std::string("a\r\nXb\ncd\ref\r\n"));

        // Joining two lines removes only the break between them.
        box.setSelStart(9); // just after the CR
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.documentText(), u"a\r\nXb\ncdef");
        // Undo brings the CR back as a CR, and the LF stays an LF.
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box.documentText(), u"a\r\nXb\ncd\ref");
        QTest::keyClick(&box, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(box.documentText(), u"a\r\nXb\ncdef");
    }

    void copyAndPasteCarryTheBreaksInTheirOwnForm() {
        DocumentBox box;
        box.setDocumentText(u"one\ntwo\r\nthree");
        box.show();
        box.setSelStart(0);
        box.setSelLength(9);
        box.copy();
        QCOMPARE(QApplication::clipboard()->text(), u"one\ntwo\r\n"_s);
        box.setSelStart(14);
        box.paste();
        QCOMPARE(box.documentText(), u"one\ntwo\r\nthreeone\ntwo\r\n");
        QApplication::clipboard()->setText(u"p\rq"_s);
        box.setSelStart(0);
        box.setSelLength(3);
        box.paste();
        QCOMPARE(box.documentText(), u"p\rq\ntwo\r\nthreeone\ntwo\r\n");
        QCOMPARE(box.fileBytes(), documentFileBytes(box.documentText()));
    }

    void noWrapAndBothScrollBars() {
        DocumentBox box;
        QCOMPARE(box.lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(box.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(box.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
};

QTEST_MAIN(tst_TextBox)
#include "tst_text_box.moc"
