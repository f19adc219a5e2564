// The load, save and new commands of the main window, driven through their menu items and keys.

#include "core/document_file.h"
#include "large_memo.h"
#include "main_window_suite.h"
#include "ui/backup_timer.h"
#include "ui/document_box.h"
#include "ui/document_commands.h"
#include "ui/file_list.h"
#include "ui/folder_list.h"
#include "ui/form1.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

const QString programTitle = u"ヌペカ"_s;
const QString defaultFileName = u"【ファイル名】.txt"_s;
const QString overwriteQuestion = u"同じファイル名がある場合は上書き保存されます。\n\nよろしいですか？"_s;
const QString discardQuestion = u"保存されていないデータは消去されます。\n\nよろしいですか？"_s;

QString unheldQuestion(int line, const QString& character) {
    return u"%1 行目の「%2」など、シフトJIS で保存できない文字があります。保存できない文字は「?」として保存されます。\n\nよろしいですか？"_s
        .arg(line)
        .arg(character);
}

// A window of the commands' own, without the main window: it writes down each call, and a message
// box as it opens, in order.
class StepWindow : public DocumentWindow {
  public:
    explicit StepWindow(QString target) : target_(std::move(target)) {}
    QWidget& messageParent() override { return parent_; }
    std::u16string documentPath() const override { return target_.toStdU16String(); }
    DocumentBox& textBox() override { return box_; }
    void resetFileName() override { steps << u"reset file name"_s; }
    void setTitle(const QString& title) override { steps << u"title "_s + title; }
    void setBusy(bool busy) override { steps << (busy ? u"busy"_s : u"not busy"_s); }

    QStringList steps;

  private:
    QString target_;
    QWidget parent_;
    DocumentBox box_;
};

// Runs during once, at the first turn of the event loop that finds the window busy: from inside a
// load or a save, which keep the window answering while they work.
class WhileBusy : public QObject {
  public:
    WhileBusy(Form1& window, std::function<void()> during) : window_(window), during_(std::move(during)) {
        connect(&poll_, &QTimer::timeout, this, [this] {
            if (!window_.isBusy()) return;
            poll_.stop();
            title_ = window_.windowTitle();
            ran_ = true;
            during_();
        });
        poll_.start(0);
    }
    bool ran() const { return ran_; }
    QString title() const { return title_; }

  private:
    Form1& window_;
    std::function<void()> during_;
    QTimer poll_;
    bool ran_ = false;
    QString title_;
};

// A memo of about the given size with every kind of break, Japanese text and a bare LF at a line's
// end, so that a fill in slices cuts it in many places.
QByteArray mixedMemo(int bytes) {
    QByteArray memo;
    for (int line = 0; memo.size() < bytes; ++line) {
        memo += "\x83\x81\x83\x82 line " + QByteArray::number(line) + " \x8A\xBF\x8E\x9A";
        memo += line % 7 == 3 ? "\r" : line % 5 == 1 ? "\n" : line % 11 == 4 ? "\r\n\r\n" : "\r\n";
    }
    return memo;
}

void postKey(QWidget& to, Qt::Key key, const QString& text) {
    QCoreApplication::postEvent(&to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(&to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

} // namespace

class tst_Documents : public MainWindowSuite {
    Q_OBJECT

    QString inFolder(const QString& name) const { return dir_->filePath(name); }
    // A megabyte memo.txt in the folder, named in the file name box, and the text box holding what
    // the command is to work on: an earlier text for a load, the memo's own text for a save. Gives the
    // memo's text.
    std::u16string memoToWorkOn(const QString& command) {
        const QByteArray memo = mixedMemo(1 << 20);
        if (!writeFileBytes(inFolder(u"memo.txt"_s), memo)) qFatal("memo.txt could not be written");
        control<QLineEdit>("txtFileName")->setText(u"memo.txt"_s);
        const std::u16string text = documentFileText(memo.toStdString());
        control<DocumentBox>("txtDisplayBox")
            ->setDocumentText(command == u"file_open"_s ? u"earlier\r\n" : text);
        return text;
    }

    // What the user did before a load, one step a word: "type", "save", "fail save" (to a folder),
    // "load", "new", "undo".
    void runSteps(Form1& w, const QStringList& steps) {
        auto* box = control<DocumentBox>("txtDisplayBox");
        auto* name = control<QLineEdit>("txtFileName");
        for (const QString& step : steps) {
            if (step == u"type"_s) {
                QTest::keyClicks(box, u"typed"_s);
            } else if (step == u"undo"_s) {
                for (int i = 0; i < 5; ++i)
                    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
            } else if (step == u"save"_s || step == u"fail save"_s) {
                if (step == u"fail save"_s) name->setText(u"sub"_s);
                BoxAnswer answers({QMessageBox::YesRole, QMessageBox::AcceptRole}, &w);
                trigger("file_save");
                QCOMPARE(answers.count(), step == u"save"_s ? 1 : 2);
                name->setText(u"memo.txt"_s);
            } else if (step == u"load"_s) {
                BoxAnswer yes(QMessageBox::YesRole, &w);
                trigger("file_open");
            } else if (step == u"new"_s) {
                BoxAnswer yes(QMessageBox::YesRole, &w);
                trigger("file_erase");
                name->setText(u"memo.txt"_s);
            }
        }
    }

  private slots:
    void cleanup() {
        closeAndCheckNoneLeftOpen();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void loadReadsTheFileByItsLineRules_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("document");
        QTest::newRow("last line without an end") << QByteArray("one\r\ntwo") << u"one\r\ntwo\r\n"_s;
        QTest::newRow("CR LF lines come back as they are")
            << QByteArray("one\r\ntwo\r\n") << u"one\r\ntwo\r\n"_s;
        QTest::newRow("LF alone stays inside the line") << QByteArray("a\nb\n") << u"a\nb\n\r\n"_s;
        QTest::newRow("CR alone ends a line") << QByteArray("a\rb\r") << u"a\r\nb\r\n"_s;
        QTest::newRow("empty file") << QByteArray() << QString();
        QTest::newRow("code page 932 with half-width kana")
            << QByteArray("\x83\x81\x83\x82\xB1\xB2 \x8A\xBF\x8E\x9A\r\n") << u"メモｱｲ 漢字\r\n"_s;
        QTest::newRow("tab and NUL") << QByteArray("a\tb\0c", 5) << u"a\tb\0c\r\n"_s;
    }
    void loadReadsTheFileByItsLineRules() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, document);
        Form1& w = open();
        QVERIFY(writeFileBytes(inFolder(u"memo.txt"_s), bytes));
        control<QLineEdit>("txtFileName")->setText(u"memo.txt"_s);
        w.setTitle(u"ヌペカ - 検索"_s);
        QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(QString::fromStdU16String(control<DocumentBox>("txtDisplayBox")->documentText()), document);
        QCOMPARE(w.windowTitle(), programTitle);
        QVERIFY(!w.isBusy());
        QCOMPARE(control<QLineEdit>("txtFileName")->text(), u"memo.txt"_s);
    }

    void loadFailureShowsItsMessageWhileStillBusy_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << u"missing.txt"_s;
        QTest::newRow("empty name: the folder itself") << QString();
        QTest::newRow("a folder") << u"sub"_s;
#ifdef _WIN32
        // Device names stand for their device in every folder.
        QTest::newRow("a device") << u"NUL"_s;
        QTest::newRow("the console") << u"CONIN$"_s;
#else
        QTest::newRow("a FIFO") << u"fifo"_s;
        QTest::newRow("a device") << u"zero"_s;
#endif
        QTest::newRow("through a missing folder") << u"nowhere/memo.txt"_s;
    }
    void loadFailureShowsItsMessageWhileStillBusy() {
        QFETCH(QString, name);
        Form1& w = open();
        QVERIFY(QDir(dir_->path()).mkdir(u"sub"_s));
#ifndef _WIN32
        QCOMPARE(mkfifo(inFolder(u"fifo"_s).toLocal8Bit().constData(), 0644), 0);
        QVERIFY(QFile::link(u"/dev/zero"_s, inFolder(u"zero"_s)));
#endif
        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"earlier\r\n");
        control<QLineEdit>("txtFileName")->setText(name);
        BoxAnswer ok(QMessageBox::AcceptRole, &w);
        trigger("file_open");
        const BoxSeen& failure = ok.seen();
        QCOMPARE(ok.count(), 1);
        QVERIFY(failure.shown);
        QCOMPARE(failure.text, u"ファイルがありません"_s);
        QCOMPARE(failure.title, programTitle);
        QCOMPARE(failure.buttons, QStringList{u"OK"_s});
        QCOMPARE(failure.icon, QMessageBox::NoIcon);
        QVERIFY(failure.overrideCursorBusy);
        QCOMPARE(failure.mainTitle, u"ヌペカ－読み込み中・・・"_s);
        QCOMPARE(w.windowTitle(), programTitle);
        QVERIFY(!w.isBusy());
        QCOMPARE(control<DocumentBox>("txtDisplayBox")->documentText(), u"earlier\r\n");
        QCOMPARE(control<QLineEdit>("txtFileName")->text(), name);
    }

    void saveAsksThenWritesTheTextAndOneLineEnd_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty document") << QString() << QByteArray("\r\n");
        QTest::newRow("one more line end each time")
            << u"one\r\ntwo\r\n"_s << QByteArray("one\r\ntwo\r\n\r\n");
        QTest::newRow("Japanese") << u"メモｱｲ 漢字"_s
                                  << QByteArray("\x83\x81\x83\x82\xB1\xB2 \x8A\xBF\x8E\x9A\r\n");
        QTest::newRow("bare LF and tab") << u"a\nb\tc"_s << QByteArray("a\nb\tc\r\n");
    }
    void saveAsksThenWritesTheTextAndOneLineEnd() {
        QFETCH(QString, document);
        QFETCH(QByteArray, bytes);
        Form1& w = open();
        QVERIFY(writeFileBytes(inFolder(defaultFileName), "older and longer content\r\n"));
        control<DocumentBox>("txtDisplayBox")->setDocumentText(document.toStdU16String());
        BoxAnswer yes(QMessageBox::YesRole, &w);
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        const BoxSeen& question = yes.seen();
        QCOMPARE(yes.count(), 1);
        QVERIFY(question.shown);
        QCOMPARE(question.text, overwriteQuestion);
        QCOMPARE(question.buttons.size(), 2);
        QCOMPARE(question.defaultButton, question.buttons.first());
        QVERIFY(!question.overrideCursorBusy);
        QCOMPARE(readFileBytes(inFolder(defaultFileName)), bytes);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{defaultFileName});
        QCOMPARE(w.windowTitle(), programTitle);
        QVERIFY(!w.isBusy());
    }

    void loadThenSaveKeepsTheBytesApartFromTheClosingLineEnd() {
        Form1& w = open();
        static const char raw[] = "\x83\x81\x83\x82\r\n"         // メモ
                                  "bare\nLF\tand\0NUL\r\n"       // LF alone and NUL inside a line
                                  "\x81\x60\x5C\x7E\x87\x40\r\n" // wave dash, backslash, tilde, circled one
                                  "\x82\r\n";                    // a lead byte that the line end cuts off
        const QByteArray memo(raw, sizeof raw - 1);
        QVERIFY(writeFileBytes(inFolder(u"memo.txt"_s), memo));
        control<QLineEdit>("txtFileName")->setText(u"memo.txt"_s);
        {
            BoxAnswer none(QMessageBox::AcceptRole);
            trigger("file_open");
            QCOMPARE(none.count(), 0);
        }
        BoxAnswer yes(QMessageBox::YesRole, &w);
        trigger("file_save");
        QCOMPARE(yes.count(), 1);
        QCOMPARE(readFileBytes(inFolder(u"memo.txt"_s)), memo + "\r\n");
    }

    // The first save of a large text takes it with the event loop turning: a close that comes
    // meanwhile ends the save before its question, and nothing is written after the window closed.
    void aCloseWhileTheSaveTakesTheTextEndsItUnasked() {
        Form1& w = open();
        DocumentBox& box = *control<DocumentBox>("txtDisplayBox");
        box.setDocumentText(largeMemo(u'あ', 400'000));
        QVERIFY(!box.keepsFileForm());
        control<QLineEdit>("txtFileName")->setText(u"memo.txt"_s);
        QTimer::singleShot(0, &w, [&w] { w.close(); });
        BoxAnswer yes(QMessageBox::YesRole);
        trigger("file_save");
        QVERIFY(!w.isVisible());
        QCOMPARE(yes.count(), 0);
        QVERIFY(!QFile::exists(inFolder(u"memo.txt"_s)));
    }

    void saveAnsweredNoWritesNothing() {
        Form1& w = open();
        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"memo");
        w.setTitle(u"ヌペカ - 設定"_s);
        BoxAnswer no(QMessageBox::NoRole, &w);
        trigger("file_save");
        QCOMPARE(no.count(), 1);
        QVERIFY(no.seen().shown);
        QVERIFY(!QFile::exists(inFolder(defaultFileName)));
        QCOMPARE(w.windowTitle(), u"ヌペカ - 設定"_s);
        QVERIFY(!w.isBusy());
    }

    // What the code page cannot hold is written as "?", but only once the user has said so; a No
    // leaves everything as a No to the overwrite question does.
    void saveAsksBeforeWritingWhatTheCodePageCannotHold_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QByteArray>("bytes");
        const QString older = u"older"_s;
        QTest::newRow("yes: written as ?") << u"森鷗外😀 ¥100"_s << unheldQuestion(1, u"鷗"_s) << true
                                           << QByteArray("\x90\x58?\x8A\x4F? ?100\r\n");
        QTest::newRow("no: nothing written")
            << u"森鷗外😀 ¥100"_s << unheldQuestion(1, u"鷗"_s) << false << QByteArray("older\r\n");
        QTest::newRow("a bare LF ends no line, a CR alone does")
            << u"one\r\ntwo\nthree\rfour ¥"_s << unheldQuestion(3, u"¥"_s) << false
            << QByteArray("older\r\n");
        QTest::newRow("a character beyond the BMP")
            << u"\r\n😀"_s << unheldQuestion(2, u"😀"_s) << true << QByteArray("\r\n?\r\n");
        QTest::newRow("a surrogate alone, by its code")
            << u"a\xDC00"_s << unheldQuestion(1, u"U+DC00"_s) << true << QByteArray("a?\r\n");
        QTest::newRow("held in another form, kept bytes and ? itself: no question")
            << u"\u301C\u2014\u2016\u2212\u00A2\u00A3\u00AC\uF781?"_s << QString() << true
            << QByteArray("\x81\x60\x81\x5C\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA\x81?\r\n");
    }
    void saveAsksBeforeWritingWhatTheCodePageCannotHold() {
        QFETCH(QString, document);
        QFETCH(QString, question);
        QFETCH(bool, yes);
        QFETCH(QByteArray, bytes);
        Form1& w = open();
        QVERIFY(writeFileBytes(inFolder(defaultFileName), "older\r\n"));
        control<DocumentBox>("txtDisplayBox")->setDocumentText(document.toStdU16String());
        w.setTitle(u"ヌペカ - 設定"_s);
        BoxAnswer answers({QMessageBox::YesRole, yes ? QMessageBox::YesRole : QMessageBox::NoRole}, &w);
        trigger("file_save");
        QCOMPARE(answers.count(), question.isEmpty() ? 1 : 2);
        QCOMPARE(answers.seen(0).text, overwriteQuestion);
        if (!question.isEmpty()) {
            const BoxSeen& asked = answers.seen(1);
            QCOMPARE(asked.text, question);
            QCOMPARE(asked.title, programTitle);
            QCOMPARE(asked.buttons.size(), 2);
            QCOMPARE(asked.defaultButton, asked.buttons.first());
            QVERIFY(!asked.overrideCursorBusy);
            QCOMPARE(asked.mainTitle, u"ヌペカ - 設定"_s);
        }
        QCOMPARE(readFileBytes(inFolder(defaultFileName)), bytes);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{defaultFileName});
        QCOMPARE(w.windowTitle(), yes ? programTitle : u"ヌペカ - 設定"_s);
        QVERIFY(!w.isBusy());
    }

    // Two lines copied from another program: LF on Linux, CR LF on Windows, CR from old programs.
    void pastedLineBreaksAreSavedAsLineEnds_data() {
        QTest::addColumn<QString>("pasted");
        QTest::newRow("LF") << u"one\ntwo\n"_s;
        QTest::newRow("CR LF") << u"one\r\ntwo\r\n"_s;
        QTest::newRow("CR") << u"one\rtwo\r"_s;
    }
    void pastedLineBreaksAreSavedAsLineEnds() {
        QFETCH(QString, pasted);
        Form1& w = open();
        QApplication::clipboard()->setText(pasted);
        auto* box = control<DocumentBox>("txtDisplayBox");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        BoxAnswer yes(QMessageBox::YesRole, &w);
        trigger("file_save");
        QCOMPARE(yes.count(), 1);
        QCOMPARE(readFileBytes(inFolder(defaultFileName)), QByteArray("one\r\ntwo\r\n\r\n"));
    }

    // A copy inside the text box keeps a loaded file's bare LF as it is.
    void copiedInsideTheBoxABareLfStaysOne() {
        Form1& w = open();
        QVERIFY(writeFileBytes(inFolder(u"memo.txt"_s), "a\nb\r\n"));
        control<QLineEdit>("txtFileName")->setText(u"memo.txt"_s);
        trigger("file_open");
        auto* box = control<DocumentBox>("txtDisplayBox");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        BoxAnswer yes(QMessageBox::YesRole, &w);
        trigger("file_save");
        QCOMPARE(yes.count(), 1);
        QCOMPARE(readFileBytes(inFolder(u"memo.txt"_s)), QByteArray("a\nb\r\na\nb\r\n\r\n"));
    }

    void saveFailureShowsItsMessageAfterThePointerIsBack_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty name: the folder itself") << QString();
        QTest::newRow("read-only file") << u"readonly.txt"_s;
        QTest::newRow("a folder") << u"sub"_s;
        QTest::newRow("through a missing folder") << u"nowhere/memo.txt"_s;
        QTest::newRow("a name too long") << QString(300, u'a');
    }
    void saveFailureShowsItsMessageAfterThePointerIsBack() {
        QFETCH(QString, name);
        Form1& w = open();
        QVERIFY(QDir(dir_->path()).mkdir(u"sub"_s));
        QVERIFY(writeFileBytes(inFolder(u"readonly.txt"_s), "keep me\r\n"));
        QVERIFY(QFile::setPermissions(inFolder(u"readonly.txt"_s), QFile::ReadOwner | QFile::ReadGroup));
        const QStringList before =
            QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"new text");
        control<QLineEdit>("txtFileName")->setText(name);
        BoxAnswer answers({QMessageBox::YesRole, QMessageBox::AcceptRole}, &w);
        trigger("file_save");
        QCOMPARE(answers.count(), 2);
        QCOMPARE(answers.seen(0).text, overwriteQuestion);
        const BoxSeen& failure = answers.seen(1);
        QVERIFY(failure.shown);
        QCOMPARE(failure.text, u"エラーが発生しました"_s);
        QCOMPARE(failure.buttons, QStringList{u"OK"_s});
        QVERIFY(!failure.overrideCursorBusy);
        QCOMPARE(failure.mainTitle, u"ヌペカ－書き込み中・・・"_s);
        QCOMPARE(w.windowTitle(), programTitle);
        QVERIFY(!w.isBusy());
        QCOMPARE(readFileBytes(inFolder(u"readonly.txt"_s)), QByteArray("keep me\r\n"));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 before);
        QCOMPARE(control<DocumentBox>("txtDisplayBox")->documentText(), u"new text");
    }

    void newAsksThenClearsNameAndText_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("yes") << int(QMessageBox::YesRole) << true;
        QTest::newRow("no") << int(QMessageBox::NoRole) << false;
    }
    void newAsksThenClearsNameAndText() {
        QFETCH(int, answer);
        QFETCH(bool, cleared);
        Form1& w = open();
        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"memo\r\n");
        control<QLineEdit>("txtFileName")->setText(u"memo.txt"_s);
        w.setTitle(u"ヌペカ - 検索"_s);
        BoxAnswer answered(QMessageBox::ButtonRole(answer), &w);
        QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
        const BoxSeen& question = answered.seen();
        QCOMPARE(answered.count(), 1);
        QVERIFY(question.shown);
        QCOMPARE(question.text, discardQuestion);
        QCOMPARE(question.defaultButton, question.buttons.first());
        QCOMPARE(control<QLineEdit>("txtFileName")->text(), cleared ? defaultFileName : u"memo.txt"_s);
        QCOMPARE(control<DocumentBox>("txtDisplayBox")->documentText(), cleared ? u"" : u"memo\r\n");
        QCOMPARE(w.windowTitle(), u"ヌペカ - 検索"_s);
        QVERIFY(QDir(dir_->path()).entryList(QDir::Files).isEmpty());
    }

    void newAsksAlsoWhenTheDocumentIsEmpty() {
        Form1& w = open();
        BoxAnswer yes(QMessageBox::YesRole, &w);
        trigger("file_erase");
        QCOMPARE(yes.count(), 1);
        QCOMPARE(control<DocumentBox>("txtDisplayBox")->documentText(), u"");
    }

    // Text edited since it was last loaded, saved or cleared by New is what a load would throw
    // away: only then does the load ask first, with New's question.
    void loadAsksFirstOnlyOverEditedText_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("asks");
        QTest::newRow("untouched since start-up") << QStringList() << false;
        QTest::newRow("typed") << QStringList{u"type"_s} << true;
        QTest::newRow("typed, then saved") << QStringList{u"type"_s, u"save"_s} << false;
        QTest::newRow("typed, then a save that failed") << QStringList{u"type"_s, u"fail save"_s} << true;
        QTest::newRow("saved, then typed") << QStringList{u"type"_s, u"save"_s, u"type"_s} << true;
        QTest::newRow("loaded") << QStringList{u"load"_s} << false;
        QTest::newRow("loaded, then typed") << QStringList{u"load"_s, u"type"_s} << true;
        QTest::newRow("typed, then New") << QStringList{u"type"_s, u"new"_s} << false;
        QTest::newRow("typed, then undone") << QStringList{u"load"_s, u"type"_s, u"undo"_s} << false;
    }
    void loadAsksFirstOnlyOverEditedText() {
        QFETCH(QStringList, before);
        QFETCH(bool, asks);
        Form1& w = open();
        QVERIFY(QDir(dir_->path()).mkdir(u"sub"_s));
        QVERIFY(writeFileBytes(inFolder(u"memo.txt"_s), "from the file\r\n"));
        control<QLineEdit>("txtFileName")->setText(u"memo.txt"_s);
        runSteps(w, before);
        const std::u16string file = documentFileText(readFileBytes(inFolder(u"memo.txt"_s)).toStdString());
        BoxAnswer yes(QMessageBox::YesRole, &w);
        trigger("file_open");
        QCOMPARE(yes.count(), asks ? 1 : 0);
        if (asks) {
            QCOMPARE(yes.seen().text, discardQuestion);
            QCOMPARE(yes.seen().title, programTitle);
            QCOMPARE(yes.seen().buttons.size(), 2);
            QCOMPARE(yes.seen().defaultButton, yes.seen().buttons.first());
        }
        QVERIFY(control<DocumentBox>("txtDisplayBox")->documentText() == file);
        QCOMPARE(w.windowTitle(), programTitle);
    }

    // Menu, toolbar and file list alike ask before anything else: a No leaves the text, the file
    // name box, the title and the pointer as they were; a Yes loads.
    void theLoadQuestionFromEachEntryPoint_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("yes");
        for (const QString& entry : {u"Ctrl+O"_s, u"toolbar"_s, u"double-click"_s}) {
            QTest::addRow("%s, No", qPrintable(entry)) << entry << false;
            QTest::addRow("%s, Yes", qPrintable(entry)) << entry << true;
        }
    }
    void theLoadQuestionFromEachEntryPoint() {
        QFETCH(QString, entry);
        QFETCH(bool, yes);
        Form1& w = open();
        QVERIFY(writeFileBytes(inFolder(u"memo.txt"_s), "from the file\r\n"));
        trigger("jikkou_koushin");
        auto* box = control<DocumentBox>("txtDisplayBox");
        control<QLineEdit>("txtFileName")->setText(u"memo.txt"_s);
        QTest::keyClicks(box, u"typed"_s);
        w.setTitle(u"ヌペカ - 検索"_s);
        BoxAnswer answer(yes ? QMessageBox::YesRole : QMessageBox::NoRole, &w);
        if (entry == u"Ctrl+O"_s) {
            QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
        } else if (entry == u"toolbar"_s) {
            QTest::mouseClick(control<QToolButton>("key_open"), Qt::LeftButton);
        } else {
            // What a person's double-click delivers: press, release, double-click press, release.
            auto* list = control<FileList>("File1");
            const QList<QListWidgetItem*> items = list->findItems(u"memo.txt"_s, Qt::MatchExactly);
            QCOMPARE(items.size(), 1);
            const QPoint at = list->visualItemRect(items.first()).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(answer.count(), 1);
        QCOMPARE(answer.seen().text, discardQuestion);
        QVERIFY(!answer.seen().overrideCursorBusy);
        QCOMPARE(answer.seen().mainTitle, u"ヌペカ - 検索"_s);
        QCOMPARE(QString::fromStdU16String(box->documentText()), yes ? u"from the file\r\n"_s : u"typed"_s);
        QCOMPARE(control<QLineEdit>("txtFileName")->text(), u"memo.txt"_s);
        QCOMPARE(w.windowTitle(), yes ? programTitle : u"ヌペカ - 検索"_s);
        QVERIFY(!w.isBusy());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A big memo goes into the box in slices and comes out of the box and into the file as a
    // whole conversion gives it, with the file form made away from the box or by it.
    void bigMemoLoadsAndSavesWhole_data() {
        QTest::addColumn<bool>("keepsFileForm");
        QTest::newRow("box keeps its file form (backup on)") << true;
        QTest::newRow("first save makes it (backup off)") << false;
    }
    void bigMemoLoadsAndSavesWhole() {
        QFETCH(bool, keepsFileForm);
        Form1& w = open();
        // No tick comes to ask for the file form meanwhile, however long the load takes.
        QVERIFY(writeFileBytes(inFolder(u"option.ini"_s), "[Data]\r\nCheck=0\r\n"));
        w.load();
        auto* box = control<DocumentBox>("txtDisplayBox");
        const QByteArray memo = mixedMemo(3 << 20);
        QVERIFY(writeFileBytes(inFolder(u"memo.txt"_s), memo));
        control<QLineEdit>("txtFileName")->setText(u"memo.txt"_s);
        box->setDocumentText(u"earlier\r\n");
        if (keepsFileForm) box->fileForm();
        trigger("file_open");
        const std::u16string text = documentFileText(memo.toStdString());
        QVERIFY(box->documentText() == text);
        QCOMPARE(box->keepsFileForm(), keepsFileForm);
        if (keepsFileForm) QVERIFY(box->fileForm().bytes() == documentFileBytes(text));

        BoxAnswer yes(QMessageBox::YesRole, &w);
        trigger("file_save");
        QCOMPARE(yes.count(), 1);
        QVERIFY(readFileBytes(inFolder(u"memo.txt"_s)).toStdString() == documentFileBytes(text));
        // Kept from the first save on, and kept up to date by an edit.
        QVERIFY(box->keepsFileForm());
        QTextCursor cursor(box->document());
        cursor.insertText(u"x"_s);
        QVERIFY(box->fileForm().bytes() == documentFileBytes(u"x" + text));
    }

    // The window answers while a load or a save works; what comes meanwhile waits: a backup tick
    // runs after the command (its settings read puts the interval back to the file's 0), and keys
    // are typed after it, in order, at the start of the loaded text and not into the saved file.
    void whileBusyTheWindowAnswersAndTicksAndKeysWait_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("busyTitle");
        QTest::newRow("load") << u"file_open"_s << u"ヌペカ－読み込み中・・・"_s;
        QTest::newRow("save") << u"file_save"_s << u"ヌペカ－書き込み中・・・"_s;
    }
    void whileBusyTheWindowAnswersAndTicksAndKeysWait() {
        QFETCH(QString, command);
        QFETCH(QString, busyTitle);
        Form1& w = open();
        auto* box = control<DocumentBox>("txtDisplayBox");
        auto* timer = control<BackupTimer>("Timer1");
        QVERIFY(writeFileBytes(inFolder(u"option.ini"_s), "[Data]\r\nCheck=1\r\nTime=0\r\n"));
        w.load();
        QCOMPARE(timer->interval(), 0);
        const std::u16string text = memoToWorkOn(command);
        // Ticks only by hand below.
        QVERIFY(timer->setInterval(60000));

        int intervalDuring = -1;
        WhileBusy during(w, [&] {
            emit timer->Timer();
            intervalDuring = timer->interval();
            postKey(*box, Qt::Key_A, u"a"_s);
            postKey(*box, Qt::Key_B, u"b"_s);
        });
        {
            BoxAnswer yes(QMessageBox::YesRole, &w);
            trigger(command);
            QCOMPARE(yes.count(), command == u"file_save"_s ? 1 : 0);
        }
        QVERIFY(during.ran());
        QCOMPARE(during.title(), busyTitle);
        QCOMPARE(intervalDuring, 60000);
        QCOMPARE(timer->interval(), 0);
        QCOMPARE(w.windowTitle(), programTitle);
        QVERIFY(!w.isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(box->documentText() == u"ab" + text, eventBoundMs);
        if (command == u"file_save"_s) {
            QVERIFY(readFileBytes(inFolder(u"memo.txt"_s)).toStdString() == documentFileBytes(text));
            // The first save's file form stays with the box only where nothing changed the text
            // while it was written.
            QVERIFY(box->keepsFileForm());
        }
    }

    // A drop while a load or a save works is refused, its drag entering too: its text is neither
    // in the box nor in the file, and the drag's source keeps it. What the box shows is what the
    // file holds, and a drop after the command goes in.
    void aDropWhileBusyIsRefused_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("load") << u"file_open"_s;
        QTest::newRow("save") << u"file_save"_s;
    }
    void aDropWhileBusyIsRefused() {
        QFETCH(QString, command);
        Form1& w = open();
        auto* box = control<DocumentBox>("txtDisplayBox");
        const std::u16string text = memoToWorkOn(command);
        QMimeData dropped;
        dropped.setText(u"dropped"_s);
        // Whether the drag was let in, and whether the drop was taken.
        auto drop = [&](bool& entered, bool& accepted) {
            const QPoint at(4, 4);
            QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(box->viewport(), &enter);
            entered = enter.isAccepted();
            QDropEvent event(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(box->viewport(), &event);
            accepted = event.isAccepted();
        };
        bool entered = true;
        bool accepted = true;
        WhileBusy during(w, [&] { drop(entered, accepted); });
        {
            BoxAnswer yes(QMessageBox::YesRole, &w);
            trigger(command);
        }
        QVERIFY(during.ran());
        QVERIFY(!entered);
        QVERIFY(!accepted);
        QVERIFY(box->documentText() == text);
        if (command == u"file_save"_s)
            QVERIFY(readFileBytes(inFolder(u"memo.txt"_s)).toStdString() == documentFileBytes(text));

        drop(entered, accepted);
        QVERIFY(entered);
        QVERIFY(accepted);
        QVERIFY(box->documentText() != text);
        QVERIFY(QString::fromStdU16String(box->documentText()).contains(u"dropped"_s));
    }

    // An accessibility action while a load works, a screen reader's press of 新規作成 in the menu
    // or on the toolbar, runs after the load as a key would: its question comes over the loaded
    // text, with the window at rest; after a load that fails, once its message is answered.
    void anAccessibilityActionWhileLoadingRunsAfterIt_data() {
        QTest::addColumn<bool>("toolbar");
        QTest::addColumn<bool>("loadFails");
        QTest::newRow("menu item") << false << false;
        QTest::newRow("toolbar button") << true << false;
        QTest::newRow("menu item, a load that fails") << false << true;
    }
    void anAccessibilityActionWhileLoadingRunsAfterIt() {
        QFETCH(bool, toolbar);
        QFETCH(bool, loadFails);
        Form1& w = open();
        auto* box = control<DocumentBox>("txtDisplayBox");
        const QByteArray memo = mixedMemo(1 << 20);
        QVERIFY(writeFileBytes(inFolder(u"memo.txt"_s), memo));
        control<QLineEdit>("txtFileName")->setText(loadFails ? u"missing.txt"_s : u"memo.txt"_s);
        const std::u16string text = documentFileText(memo.toStdString());
        QAccessibleInterface* newCommand = nullptr;
        if (toolbar) {
            newCommand = QAccessible::queryAccessibleInterface(control<QToolButton>("key_Erase"));
        } else {
            QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(control<QMenu>("file"));
            QVERIFY(menu);
            for (int i = 0; i < menu->childCount() && !newCommand; ++i)
                if (menu->child(i)->object() == action("file_erase")) newCommand = menu->child(i);
        }
        QVERIFY(newCommand && newCommand->actionInterface());
        QVERIFY(
            newCommand->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        WhileBusy during(
            w, [&] { newCommand->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); });
        BoxAnswer answers(loadFails ? std::initializer_list{QMessageBox::AcceptRole, QMessageBox::NoRole}
                                    : std::initializer_list{QMessageBox::NoRole},
                          &w);
        trigger("file_open");
        QVERIFY(during.ran());
        const int question = loadFails ? 1 : 0;
        QTRY_COMPARE(answers.count(), question + 1);
        if (loadFails) QCOMPARE(answers.seen(0).text, u"ファイルがありません"_s);
        QCOMPARE(answers.seen(question).text, discardQuestion);
        QCOMPARE(answers.seen(question).mainTitle, programTitle);
        QVERIFY(!answers.seen(question).overrideCursorBusy);
        QVERIFY(box->documentText() == (loadFails ? std::u16string() : text));
        QVERIFY(!w.isBusy());
    }

    // A close asked for while a load or a save works closes the window after the command.
    void closeWhileBusyClosesAfterTheCommand_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("load") << u"file_open"_s;
        QTest::newRow("save") << u"file_save"_s;
    }
    void closeWhileBusyClosesAfterTheCommand() {
        QFETCH(QString, command);
        Form1& w = open();
        auto* box = control<DocumentBox>("txtDisplayBox");
        const std::u16string text = memoToWorkOn(command);
        bool openAfterClose = false;
        WhileBusy during(w, [&] {
            w.close();
            openAfterClose = w.isVisible();
        });
        {
            BoxAnswer yes(QMessageBox::YesRole, &w);
            trigger(command);
        }
        QVERIFY(during.ran());
        QVERIFY(openAfterClose);
        QVERIFY(!w.isVisible());
        QVERIFY(box->documentText() == text);
        if (command == u"file_save"_s)
            QVERIFY(readFileBytes(inFolder(u"memo.txt"_s)).toStdString() == documentFileBytes(text));
    }

    // The order is deliberate: a failed load shows its message under the hourglass and the reading
    // title, a failed save only after the pointer is back.
    void failuresShowTheirMessageAtTheirOwnStep() {
        dir_ = std::make_unique<QTemporaryDir>();
        StepWindow window(dir_->filePath(u"missing/memo.txt"_s));
        {
            BoxAnswer ok(QMessageBox::AcceptRole);
            ok.whileOpen([&window] { window.steps << u"message"_s; });
            loadCommand(window);
            QCOMPARE(ok.count(), 1);
        }
        QCOMPARE(window.steps, (QStringList{u"busy"_s, u"title ヌペカ－読み込み中・・・"_s, u"message"_s,
                                            u"title ヌペカ"_s, u"not busy"_s}));
        window.steps.clear();
        {
            BoxAnswer answers({QMessageBox::YesRole, QMessageBox::AcceptRole});
            answers.whileOpen([&window] { window.steps << u"message"_s; });
            saveCommand(window, u"failed"_s);
            QCOMPARE(answers.count(), 2);
            QCOMPARE(answers.seen(1).text, u"failed"_s);
        }
        QCOMPARE(window.steps, (QStringList{u"message"_s, u"busy"_s, u"title ヌペカ－書き込み中・・・"_s,
                                            u"not busy"_s, u"message"_s, u"title ヌペカ"_s}));
    }

    // The question about characters the code page cannot hold comes while nothing is busy yet.
    void unheldCharactersAreAskedAboutBeforeTheSaveStarts() {
        dir_ = std::make_unique<QTemporaryDir>();
        StepWindow window(dir_->filePath(u"memo.txt"_s));
        window.textBox().setDocumentText(u"\u00A5");
        for (const bool yes : {false, true}) {
            window.steps.clear();
            BoxAnswer answers({QMessageBox::YesRole, yes ? QMessageBox::YesRole : QMessageBox::NoRole});
            answers.whileOpen([&window] { window.steps << u"message"_s; });
            saveCommand(window, u"failed"_s);
            QCOMPARE(answers.count(), 2);
            QCOMPARE(answers.seen(1).text, unheldQuestion(1, u"¥"_s));
            QCOMPARE(window.steps, yes ? (QStringList{u"message"_s, u"message"_s, u"busy"_s,
                                                      u"title ヌペカ－書き込み中・・・"_s, u"title ヌペカ"_s,
                                                      u"not busy"_s})
                                       : (QStringList{u"message"_s, u"message"_s}));
            QCOMPARE(readFileBytes(dir_->filePath(u"memo.txt"_s)), yes ? QByteArray("?\r\n") : "<none>");
        }
    }
};

QTEST_MAIN(tst_Documents)
#include "tst_documents.moc"
