// Every way the program is asked to end while a question or a message of one of its handlers is
// open: an end signal (SIGTERM, SIGHUP, SIGINT) and a close of the main window. Each case runs the
// program in a process of its own, started as the program starts, so that the signal, the end and
// the exit code are the program's own: this suite starts itself again with the case to run.

#include "suite_support.h"
#include "ui/application.h"
#include "ui/document_box.h"
#include "ui/end_signal.h"
#include "ui/form1.h"
#include "ui/search_dialog.h"
#include "ui/secondary_window.h"
#include "ui/settings_dialog.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <cstring>
#include <functional>

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

const QString memo = u"memo.txt"_s;
const QByteArray memoBytes = "the memo\r\n";
const QByteArray settings = "[Data]\r\nCheck=0\r\nTime=1000\r\n";

void trigger(Form1& window, const char* item) {
    window.findChild<QAction*>(QString::fromLatin1(item))->trigger();
}

// One question or message of a handler: how to bring it up, and its text as the box shows it.
struct Case {
    const char* name;
    QString box;
    // Whether the program folder holds option.ini; without it the Settings dialog says so.
    bool settingsFile;
    // The program folder under a regular file, which can take no option.ini.
    bool unwritableProgramFolder;
    // Run from the event loop; the boxes before the case's own are answered with their first
    // button.
    void (*start)(Form1& window);
};

const Case cases[] = {
    {"the overwrite question", u"同じファイル名がある場合は上書き保存されます。\n\nよろしいですか？"_s, true,
     false, [](Form1& w) { trigger(w, "file_save"); }},
    {"the lost-characters question",
     u"1 行目の「鷗」など、シフトJIS で保存できない文字があります。保存できない文字は「?」として保存されます。\n\nよろしいですか？"_s,
     true, false,
     [](Form1& w) {
         w.findChild<DocumentBox*>(u"txtDisplayBox"_s)->textCursor().insertText(u"森鷗外"_s);
         trigger(w, "file_save");
     }},
    {"the load question", u"保存されていないデータは消去されます。\n\nよろしいですか？"_s, true, false,
     [](Form1& w) {
         w.findChild<DocumentBox*>(u"txtDisplayBox"_s)->textCursor().insertText(u"typed"_s);
         trigger(w, "file_open");
     }},
    {"the load failure message", u"ファイルがありません"_s, true, false,
     [](Form1& w) {
         w.findChild<QLineEdit*>(u"txtFileName"_s)->setText(u"missing.txt"_s);
         trigger(w, "file_open");
     }},
    {"the save failure message", u"エラーが発生しました"_s, true, false,
     [](Form1& w) {
         w.findChild<QLineEdit*>(u"txtFileName"_s)->setText(u"folder"_s);
         trigger(w, "file_save");
     }},
    {"New's question", u"保存されていないデータは消去されます。\n\nよろしいですか？"_s, true, false,
     [](Form1& w) { trigger(w, "file_erase"); }},
    {"Exit's question", u"保存されていないデータは消去されます。\n\nよろしいですか？"_s, true, false,
     [](Form1& w) { trigger(w, "file_exit"); }},
    {"the Settings dialog's missing-file message",
     u"option.ini がありません。\n\n次の「設定」画面の「OK」を押すと自動的に option.ini が作成されます。"_s,
     false, false, [](Form1& w) { trigger(w, "option_mein"); }},
    {"the Settings dialog's failure message", u"設定を保存できませんでした。"_s, false, true,
     [](Form1& w) {
         trigger(w, "option_mein");
         if (option1* dialog = w.settingsDialog()) dialog->cmd_option_ok->click();
     }},
    {"Search's not-found message", u"見つかりません"_s, true, false,
     [](Form1& w) {
         trigger(w, "Search_Search");
         if (Form4* dialog = w.searchDialog()) {
             dialog->Text1->setText(u"nowhere"_s);
             dialog->search->click();
         }
     }},
};

const Case* caseNamed(const QString& name) {
    for (const Case& c : cases)
        if (name == QLatin1StringView(c.name)) return &c;
    return nullptr;
}

QString programFolderOf(const Case& c, const QString& folder) {
    return folder + (c.unwritableProgramFolder ? u"/file.txt/program"_s : u"/program"_s);
}

// What the case's program saw, a line at a time, into a file of the suite's: each line is on the
// disk before the next step, whatever becomes of the process.
QString reportFile;
void say(const QString& line) {
    QFile report(reportFile);
    if (report.open(QIODevice::WriteOnly | QIODevice::Append)) report.write((line + u'\n').toUtf8());
}

// The case's program: started as app/main.cpp starts it, over the case's folder. When the case's box
// opens it is ended by `how` from inside that box's event loop; every other box is answered with
// its first button.
// Arguments: --run, the case, how to end it, the case's folder, the report file.
int runProgram(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // As the system gives them, whatever its code page.
    const QStringList arguments = QCoreApplication::arguments();
    const Case* found = caseNamed(arguments.value(2));
    if (!found) return 2;
    const Case& c = *found;
    const QString how = arguments.value(3);
    const QString folder = arguments.value(4);
    reportFile = arguments.value(5);
    prepareApplication(app);
    const EndSignal endSignal;
    Form1 window({programFolderOf(c, folder), folder + u"/current"_s, rootDriveOnly()});
    window.load();
    centreOnScreen(window);
    window.show();

    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &window, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool()) return;
        box->setProperty("answered", true);
        if (!box->text().startsWith(c.box)) {
            say(u"answered: "_s + box->text());
            box->buttons().first()->click();
            return;
        }
        look.stop();
        say(u"open: "_s + box->text());
        if (how == u"close"_s) {
            // As the window system closes a window, which a modal box does not hold back.
            window.windowHandle()->close();
            return;
        }
#ifndef _WIN32
        const int signal = how == u"SIGTERM"_s ? SIGTERM : how == u"SIGHUP"_s ? SIGHUP : SIGINT;
        ::kill(::getpid(), signal);
#endif
    });
    look.start(0);
    QTimer::singleShot(0, &window, [&] { c.start(window); });
    const int code = app.exec();
    int left = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        left += w->isVisible() ? 1 : 0;
    say(u"ended: %1, windows left: %2"_s.arg(code).arg(left));
    return code;
}

// Every file and folder under a folder, hidden ones included, with the bytes of each file.
QStringList everythingUnder(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // The backup writes what was typed: it is kept, not lost.
        if (info.fileName() == u"BackUp.txt"_s) continue;
        found << QDir(folder).relativeFilePath(path) + u' ' +
                     (info.isFile() ? QString::fromLatin1(readFileBytes(path).toHex()) : u"folder"_s);
    }
    found.sort();
    return found;
}

} // namespace

class tst_Endings : public QObject {
    Q_OBJECT

  private slots:
    // The program ends once, with exit code 0, and nothing is lost: the memo, "option.ini" and
    // every other file are as they were, and no temporary file stays.
    void endsOnceWithNothingLost_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("how");
        for (const Case& c : cases) {
#ifndef _WIN32
            QTest::addRow("SIGTERM, %s", c.name) << QString::fromLatin1(c.name) << u"SIGTERM"_s;
#endif
            QTest::addRow("close, %s", c.name) << QString::fromLatin1(c.name) << u"close"_s;
        }
#ifndef _WIN32
        // The three signals take one way.
        QTest::newRow("SIGHUP, the Settings dialog's failure message")
            << u"the Settings dialog's failure message"_s << u"SIGHUP"_s;
        QTest::newRow("SIGINT, Search's not-found message") << u"Search's not-found message"_s << u"SIGINT"_s;
#endif
    }
    void endsOnceWithNothingLost() {
        QFETCH(QString, name);
        QFETCH(QString, how);
        const Case* c = caseNamed(name);
        QVERIFY(c);
        QTemporaryDir dir;
        QTemporaryDir reports;
        const QString report = reports.filePath(u"report.txt"_s);
        QVERIFY(QDir(dir.path()).mkpath(u"current/folder"_s));
        QVERIFY(writeFileBytes(dir.filePath(u"current/"_s + memo), memoBytes));
        if (c->unwritableProgramFolder) {
            QVERIFY(writeFileBytes(dir.filePath(u"file.txt"_s), "a file\r\n"));
        } else {
            QVERIFY(QDir(dir.path()).mkdir(u"program"_s));
            if (c->settingsFile) QVERIFY(writeFileBytes(dir.filePath(u"program/option.ini"_s), settings));
        }
        const QStringList before = everythingUnder(dir.path());

        QProcess program;
        program.setProgram(QCoreApplication::applicationFilePath());
        program.setArguments({u"--run"_s, name, how, dir.path(), report});
        program.start();
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        // A generous bound: a program that does not end is the fault this looks for.
        const bool finished = program.waitForFinished(90000);
        if (!finished) {
            program.kill();
            program.waitForFinished();
        }
        const QString out = QString::fromUtf8(readFileBytes(report));
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        const QString shown = u"\nseen:\n"_s + out + u"\nstderr:\n"_s + err;
        QVERIFY2(finished, qPrintable(u"the program did not end"_s + shown));
        QVERIFY2(out.contains(u"open: "_s + c->box), qPrintable(u"the box was not open"_s + shown));
        QVERIFY2(program.exitStatus() == QProcess::NormalExit, qPrintable(u"the program crashed"_s + shown));
        QVERIFY2(program.exitCode() == 0, qPrintable(u"exit code %1"_s.arg(program.exitCode()) + shown));
        QVERIFY2(out.count(u"ended: "_s) == 1, qPrintable(shown));
        QVERIFY2(out.contains(u"ended: 0, windows left: 0"_s), qPrintable(shown));
        QCOMPARE(everythingUnder(dir.path()), before);
    }
};

int main(int argc, char* argv[]) {
    if (argc == 6 && std::strcmp(argv[1], "--run") == 0) return runProgram(argc, argv);
    QCoreApplication app(argc, argv);
    tst_Endings suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_endings.moc"
