// The document text box: the exact text in and out, positions in document units, editing that
// keeps every break in its own form, and a search that finds what the document text holds.

#include "core/document_file.h"
#include "core/find_text.h"
#include "ui/document_box.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The save's look for a character written as "?".
std::optional<UnheldCharacter> unheldOf(DocumentBox& box) {
    return FileFormMirror::ForSave(box.fileFormMirror()).ready().unheld;
}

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

// A long document of every kind of break and of characters that take one or two bytes or none
// of the code page, so edits fall in many pieces of the file form.
std::u16string longDocument() {
    const char16_t* const lines[] = {u"一行目の文書",   u"ascii line", u"\uFF76\uFF80\uFF76\uFF85",
                                     u"\u301C波\u2212", u"x\uF781",    u"",
                                     u"€ and 😀"};
    const char16_t* const breaks[] = {u"\r\n", u"\n", u"\r", u"\r\n"};
    std::u16string text;
    for (int i = 0; i < 6000; ++i) {
        text += lines[i % 7];
        text += breaks[i % 4 == 3 && i % 3 == 0 ? 1 : i % 4];
    }
    return text;
}

struct Edit {
    const char* name;
    std::function<void(DocumentBox&)> run;
};

void select(DocumentBox& box, qsizetype start, qsizetype length) {
    box.setSelStart(start);
    box.setSelLength(length);
}

int breaksIn(const QString& document) {
    return static_cast<int>(asWidgetText(document).count(QChar::ParagraphSeparator));
}

// Breaks and other characters spelled out, so a failure names the case readably.
QString spelled(std::u16string_view text) {
    QString out;
    for (const char16_t c : text)
        out += c >= 0x20 && c < 0x7F ? QString(QChar(c)) : u"\\u%1"_s.arg(int(c), 4, 16, QChar(u'0'));
    return out;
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
        QCOMPARE(box.fileForm().bytes(), documentFileBytes(text));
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
        QCOMPARE(box.fileForm().bytes(), std::string("a\r\nXb\ncd\ref\r\n"));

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
        // What another program's box receives: each format the copy offers, asked for by name.
        auto* received = new QMimeData;
        for (const QString& format : QApplication::clipboard()->mimeData()->formats())
            received->setData(format, QApplication::clipboard()->mimeData()->data(format));
        box.setSelStart(14);
        box.paste();
        QCOMPARE(box.documentText(), u"one\ntwo\r\nthreeone\ntwo\r\n");
        QApplication::clipboard()->setMimeData(received);
        DocumentBox other;
        other.setDocumentText(u"\r");
        other.paste();
        QCOMPARE(other.documentText(), u"one\ntwo\r\n\r");
        QApplication::clipboard()->setText(u"p\rq"_s);
        box.setSelStart(0);
        box.setSelLength(3);
        box.paste();
        QCOMPARE(box.documentText(), u"p\r\nq\ntwo\r\nthreeone\ntwo\r\n");
        QCOMPARE(box.fileForm().bytes(), documentFileBytes(box.documentText()));
    }

    // Only a file brings a bare LF or CR into a line: text from another program has line ends,
    // whatever break its platform uses.
    void textFromOutsideHasLineEndsOnly_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("document");
        QTest::newRow("LF") << u"one\ntwo\n"_s << u"a\nbone\r\ntwo\r\nc\r\n"_s;
        QTest::newRow("CR LF") << u"one\r\ntwo\r\n"_s << u"a\nbone\r\ntwo\r\nc\r\n"_s;
        QTest::newRow("CR") << u"one\rtwo\r"_s << u"a\nbone\r\ntwo\r\nc\r\n"_s;
        QTest::newRow("mixed, LF CR is two") << u"1\n\r2\r\n3"_s << u"a\nb1\r\n\r\n2\r\n3c\r\n"_s;
    }
    void textFromOutsideHasLineEndsOnly() {
        QFETCH(QString, pasted);
        QFETCH(QString, document);
        DocumentBox box;
        box.show();
        // The caret in a line that holds a bare LF, where typed text takes that line's format.
        box.setDocumentText(u"a\nbc\r\n");
        box.setSelStart(3);
        QApplication::clipboard()->setText(pasted);
        box.paste();
        QCOMPARE(QString::fromStdU16String(box.documentText()), document);
        QCOMPARE(box.fileForm().bytes(), documentFileBytes(box.documentText()));

        box.setDocumentText(u"a\nbc\r\n");
        box.setSelStart(3);
        QInputMethodEvent commit;
        commit.setCommitString(pasted);
        QApplication::sendEvent(&box, &commit);
        QCOMPARE(QString::fromStdU16String(box.documentText()), document);
        QCOMPARE(box.fileForm().bytes(), documentFileBytes(box.documentText()));
        box.undo();
        QCOMPARE(box.documentText(), u"a\nbc\r\n");

        box.setDocumentText(u"a\nbc\r\n");
        box.setSelStart(3);
        QMimeData dropped;
        dropped.setText(pasted);
        // A drop comes only after the drag entered.
        QDragEnterEvent enter(box.cursorRect().center(), Qt::CopyAction, &dropped, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(box.viewport(), &enter);
        QDropEvent drop(QPointF(box.cursorRect().center()), Qt::CopyAction, &dropped, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(box.viewport(), &drop);
        QCOMPARE(QString::fromStdU16String(box.documentText()), document);
    }

    void findsTheFirstCharacterWrittenAsAQuestionMarkAndItsFileLine_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("character");
        QTest::addColumn<int>("line");
        QTest::newRow("none") << u"abc?\r\n\u301C\u2014\u2016\u2212\u00A2\u00A3\u00AC x\uF781\uF8F0\r\n"_s
                              << QString() << 0;
        QTest::newRow("CR LF lines") << u"a\r\nb\r\n森鷗外 ¥100\r\n"_s << u"鷗"_s << 3;
        QTest::newRow("a bare LF ends no line") << u"a\nb\nc\r\n¥"_s << u"¥"_s << 2;
        QTest::newRow("a bare CR ends one") << u"a\rb\r\n😀x\u9DD7"_s << u"😀"_s << 3;
        QTest::newRow("first line, first character") << u"\u00A5"_s << u"¥"_s << 1;
        QTest::newRow("a surrogate alone") << u"\r\n\r\nab\xDC00"_s << u"\xDC00"_s << 3;
    }
    void findsTheFirstCharacterWrittenAsAQuestionMarkAndItsFileLine() {
        QFETCH(QString, document);
        QFETCH(QString, character);
        QFETCH(int, line);
        DocumentBox box;
        box.setDocumentText(document.toStdU16String());
        const std::optional<UnheldCharacter> found = unheldOf(box);
        QCOMPARE(found.has_value(), !character.isEmpty());
        if (!found) return;
        QCOMPARE(QString::fromStdU16String(found->character), character);
        QCOMPARE(found->line, std::size_t(line));
        // The line the file gives it, read back.
        const std::u16string read = documentFileText(box.fileForm().bytes());
        const std::size_t at = read.find(u'?');
        QCOMPARE(std::size_t(std::count(read.begin(), read.begin() + at, u'\r')) + 1, std::size_t(line));
    }

    // A large text's first save, or the first backup tick that asks for its file form, takes its
    // snapshot a slice at a time, the event loop turning in between; an edit that comes in
    // meanwhile all the same leaves no form of the text before it.
    void theFirstFileFormOfALargeTextIsTakenInSlices_data() {
        QTest::addColumn<bool>("bySave");
        QTest::addColumn<bool>("editWhileTaken");
        QTest::newRow("save, text unchanged") << true << false;
        QTest::newRow("save, edited while taken") << true << true;
        QTest::newRow("tick, text unchanged") << false << false;
        QTest::newRow("tick, edited while taken") << false << true;
    }
    void theFirstFileFormOfALargeTextIsTakenInSlices() {
        QFETCH(bool, bySave);
        QFETCH(bool, editWhileTaken);
        std::u16string text;
        while (text.size() < (3u << 20))
            text += longDocument();
        DocumentBox box;
        box.setDocumentText(text);
        int turns = 0;
        QTimer turn;
        QObject::connect(&turn, &QTimer::timeout, &box, [&] {
            if (turns++ == 0 && editWhileTaken) {
                QTextCursor end(box.document());
                end.movePosition(QTextCursor::End);
                end.insertText(u"x"_s);
            }
        });
        turn.start(0);
        std::optional<FileFormMirror::ForSave> forSave;
        std::optional<FileForm> form;
        if (bySave)
            forSave.emplace(box.fileFormMirror());
        else
            form = box.fileForm();
        const int turnsWhileTaken = turns;
        turn.stop();
        QVERIFY(turnsWhileTaken > 0);
        QCOMPARE(box.documentText(), editWhileTaken ? text + u"x" : text);
        if (!bySave) {
            QVERIFY(form->bytes() == documentFileBytes(box.documentText()));
            return;
        }
        const FileFormMirror::ToSave toSave = forSave->ready();
        QVERIFY(toSave.form.bytes() == documentFileBytes(box.documentText()));
        QVERIFY(toSave.unheld.has_value());
        QCOMPARE(toSave.unheld->character, std::u16string(u"€"));
    }

    // The file form the look goes by follows the edits.
    void findsTheCharacterAnEditBroughtIn() {
        DocumentBox box;
        box.setDocumentText(u"a?\r\nb\nc\r\nd");
        QVERIFY(!unheldOf(box));
        box.setSelStart(11);
        box.insertPlainText(u"\u20AC"_s);
        std::optional<UnheldCharacter> found = unheldOf(box);
        QVERIFY(found);
        QCOMPARE(found->character, u"\u20AC");
        QCOMPARE(found->line, std::size_t(3));
        box.setSelStart(7);
        box.insertPlainText(u"\U0001F600"_s);
        found = unheldOf(box);
        QVERIFY(found);
        QCOMPARE(found->character, u"\U0001F600");
        QCOMPARE(found->line, std::size_t(2));
        box.undo();
        box.undo();
        QVERIFY(!unheldOf(box));
    }

    // The box's search skips building the document text; it finds what a search of that text finds.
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
                QVERIFY2(box.firstPositionOf(needle) == findFirst(text, needle),
                         qPrintable(u"document \"%1\", needle \"%2\""_s.arg(spelled(text), spelled(needle))));
        }
    }

    void searchCountsCrLfAsTwoAfterEditing() {
        DocumentBox box;
        box.setDocumentText(u"ab\ncd\ref");
        box.show();
        box.setSelStart(1);
        QTest::keyClick(&box, Qt::Key_Return); // a\r\nb\ncd\ref
        QCOMPARE(box.firstPositionOf(u"ef"), std::size_t{9});
        QCOMPARE(box.firstPositionOf(u"b"), std::size_t{4});
        QCOMPARE(box.firstPositionOf(u"\r\nb\nc"), std::size_t{2});
    }

    // The file form follows every change the box reports, so after any edit it is what
    // converting the whole text gives: kept invalid bytes, the JIS-side forms, each break as itself.
    void fileFormFollowsEveryEdit_data() {
        QTest::addColumn<bool>("longText");
        QTest::newRow("short document") << false;
        QTest::newRow("document of many pieces") << true;
    }
    void fileFormFollowsEveryEdit() {
        QFETCH(bool, longText);
        DocumentBox box;
        box.show();
        const std::u16string start = longText ? longDocument() : u"ab\ncd\r\n\u301Cef\rgh\uF781\r\n";
        const qsizetype middle = static_cast<qsizetype>(start.size() / 2);
        const std::vector<Edit> edits{
            {"load", [&](DocumentBox& b) { b.setDocumentText(start); }},
            {"typing",
             [](DocumentBox& b) {
                 b.setSelStart(1);
                 QTest::keyClicks(&b, u"xyz"_s);
             }},
            {"typing in the middle",
             [&](DocumentBox& b) {
                 b.setSelStart(middle);
                 QTest::sendKeyEvent(QTest::Click, &b, Qt::Key_A, u"あ"_s, Qt::NoModifier);
             }},
            {"Enter",
             [&](DocumentBox& b) {
                 b.setSelStart(middle);
                 QTest::keyClick(&b, Qt::Key_Return);
             }},
            {"typing a kept lead byte before a break",
             [](DocumentBox& b) {
                 b.setSelStart(2);
                 b.insertPlainText(u"\uF781"_s);
             }},
            {"paste over a selection across breaks",
             [&](DocumentBox& b) {
                 QApplication::clipboard()->setText(u"p\rq\nr\r\ns\u2029t"_s);
                 select(b, 3, middle);
                 b.paste();
             }},
            {"undo", [](DocumentBox& b) { b.undo(); }},
            {"undo again", [](DocumentBox& b) { b.undo(); }},
            {"redo", [](DocumentBox& b) { b.redo(); }},
            {"deleting across breaks",
             [&](DocumentBox& b) {
                 select(b, 4, middle / 2 + 3);
                 QTest::keyClick(&b, Qt::Key_Delete);
             }},
            {"Backspace joins two lines",
             [](DocumentBox& b) {
                 QTextCursor cursor(b.document()->findBlockByNumber(b.blockCount() / 2));
                 b.setTextCursor(cursor);
                 QTest::keyClick(&b, Qt::Key_Backspace);
             }},
            {"undo the join", [](DocumentBox& b) { b.undo(); }},
            {"deleting to the end",
             [&](DocumentBox& b) {
                 select(b, 5, 1 << 30);
                 b.textCursor().removeSelectedText();
             }},
            {"undo all",
             [](DocumentBox& b) {
                 while (b.document()->isUndoAvailable())
                     b.undo();
             }},
            {"redo all",
             [](DocumentBox& b) {
                 while (b.document()->isRedoAvailable())
                     b.redo();
             }},
            {"select all and type",
             [](DocumentBox& b) {
                 b.selectAll();
                 QTest::keyClicks(&b, u"new"_s);
             }},
            {"new document", [](DocumentBox& b) { b.setDocumentText({}); }},
            {"typing into the empty document",
             [](DocumentBox& b) {
                 QTest::keyClicks(&b, u"a"_s);
                 QTest::keyClick(&b, Qt::Key_Return);
             }},
            {"load again", [&](DocumentBox& b) { b.setDocumentText(start); }},
            {"append at the end",
             [](DocumentBox& b) {
                 b.moveCursor(QTextCursor::End);
                 QApplication::clipboard()->setText(u"\nend\r"_s);
                 b.paste();
             }},
        };
        for (const Edit& edit : edits) {
            edit.run(box);
            QVERIFY2(box.fileForm().bytes() == documentFileBytes(box.documentText()), edit.name);
        }
    }
};

QTEST_MAIN(tst_TextBox)
#include "tst_text_box.moc"
