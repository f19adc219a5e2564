#include "core/backup_place.h"
#include "core/document_file.h"
#include "core/write_turn.h"
#include "file_times.h"
#include "large_memo.h"
#include "main_window_suite.h"
#include "ui/backup_tick.h"
#include "ui/backup_timer.h"
#include "ui/document_box.h"
#include "ui/end_signal.h"
#include "ui/form1.h"
#include "under_wine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>

#ifndef _WIN32
#include "small_disks.h"

#include <fcntl.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

class tst_Backup : public MainWindowSuite {
    Q_OBJECT

    // Read in the file's turn: see readFileBytesInTurn.
    QByteArray backupBytes() const { return readFileBytesInTurn(dir_->filePath(u"BackUp.txt"_s)); }
    // While ticks go on writing it: see fileBytesOnceEqual.
    QByteArray backupOnceEqual(const QByteArray& expected) const {
        return fileBytesOnceEqual(dir_->filePath(u"BackUp.txt"_s), expected);
    }
    std::filesystem::path backupPath() const { return dir_->filePath(u"BackUp.txt"_s).toStdU16String(); }
    static QByteArray fileForm(const DocumentBox& box) {
        return QByteArray::fromStdString(documentFileBytes(box.documentText()));
    }
    // The window with its backup on and no ticks but those a test emits; not shown, since the ticks
    // need no window on screen.
    Form1& makeTickedByHand() {
        Form1& w = open({.shown = false});
        writeSettings("[Data]\r\nCheck=1\r\nTime=0\r\n");
        w.load();
        control<DocumentBox>("txtDisplayBox")->show();
        return w;
    }

#ifndef _WIN32
    Mounts mounts_;
#endif
    // Lets the event loop run until a timer of the given interval has fired once: long enough for
    // any tick that was due to have come.
    static void letTimersRun(int milliseconds) {
        QTimer control;
        control.setSingleShot(true);
        QSignalSpy fired(&control, &QTimer::timeout);
        control.start(milliseconds);
        QVERIFY(fired.wait(eventBoundMs));
    }

  public:
    static void initMain() {
#ifndef _WIN32
        enterOwnMountNamespace();
#endif
    }

  private slots:
    void cleanup() {
        window_.reset();
#ifndef _WIN32
        mounts_.unmountAll();
#endif
        closeAndCheckNoneLeftOpen();
    }

    void timerStartsEnabledAtOneSecond() {
        BackupTimer timer;
        QVERIFY(timer.isEnabled());
        QCOMPARE(timer.interval(), 1000);
    }

    void timerIntervalRange_data() {
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<bool>("taken");
        QTest::newRow("zero") << 0LL << true;
        QTest::newRow("one") << 1LL << true;
        QTest::newRow("top") << 65535LL << true;
        QTest::newRow("beyond top") << 65536LL << false;
        QTest::newRow("hundred thousand") << 100000LL << false;
        QTest::newRow("negative") << -1LL << false;
        QTest::newRow("beyond 32 bits") << 4294967296LL + 5000 << false;
    }
    void timerIntervalRange() {
        QFETCH(qlonglong, value);
        QFETCH(bool, taken);
        BackupTimer timer;
        timer.setInterval(1234);
        QCOMPARE(timer.setInterval(value), taken);
        QCOMPARE(timer.interval(), taken ? int(value) : 1234);
    }

    void timerTicksOnlyWhenEnabledAndNotZero() {
        BackupTimer timer;
        QSignalSpy ticks(&timer, &BackupTimer::Timer);
        QVERIFY(timer.setInterval(10));
        QVERIFY(ticks.wait(eventBoundMs));

        timer.setEnabled(false);
        ticks.clear();
        letTimersRun(60);
        QCOMPARE(ticks.count(), 0);

        // Enabled with 0: no ticks at all, where a bare QTimer would fire as fast as it can.
        QVERIFY(timer.setInterval(0));
        timer.setEnabled(true);
        QVERIFY(timer.isEnabled());
        letTimersRun(60);
        QCOMPARE(ticks.count(), 0);

        QVERIFY(timer.setInterval(10));
        QVERIFY(ticks.wait(eventBoundMs));
    }

    // The table of what the settings do is the core's; this shows the window's timer follows it.
    void armingSetsTheWindowsTimerFromTheSettingsFile() {
        Form1& w = open({.shown = false});
        writeSettings("[Data]\r\nCheck=0\r\nTime=5000\r\n");
        w.load();
        QVERIFY(!control<BackupTimer>("Timer1")->isEnabled());
        QCOMPARE(control<BackupTimer>("Timer1")->interval(), 5000);
        // Out of the timer's range: refused, the interval stays.
        writeSettings("[Data]\r\nCheck=1\r\nTime=100000\r\n");
        ArmBackupTimer(*control<BackupTimer>("Timer1"), w.settingsFilePath());
        QVERIFY(control<BackupTimer>("Timer1")->isEnabled());
        QCOMPARE(control<BackupTimer>("Timer1")->interval(), 5000);
    }

    void firstRunLoadLeavesTheLayoutState() {
        Form1& w = open({.shown = false});
        w.load();
        QVERIFY(control<BackupTimer>("Timer1")->isEnabled());
        QCOMPARE(control<BackupTimer>("Timer1")->interval(), 1000);
        QCOMPARE(backupBytes(), QByteArray("<none>")); // start-up itself writes nothing
    }

    // "BackUp.txt" as an earlier run, or another copy started from the same folder, left it may be the
    // only copy of what was typed there: a start that changes nothing keeps it through its ticks and
    // its close, and the ticks still read the settings.
    void anUntouchedStartLeavesTheEarlierBackupAsItIs() {
        Form1& w = open({.shown = false});
        const QByteArray earlier = "\x82\xa0 an earlier run's text\r\n";
        QVERIFY(writeFileBytes(dir_->filePath(u"BackUp.txt"_s), earlier));
        writeSettings("[Data]\r\nCheck=1\r\nTime=10\r\n");
        QSignalSpy ticks(control<BackupTimer>("Timer1"), &BackupTimer::Timer);
        w.load();
        // Shown as at start-up, and the focus on the text box: none of it is a change of the text.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        control<DocumentBox>("txtDisplayBox")->setFocus();
        QTRY_VERIFY(ticks.count() >= 3);
        writeSettings("[Data]\r\nCheck=1\r\nTime=20\r\n");
        QTRY_COMPARE(control<BackupTimer>("Timer1")->interval(), 20);
        const int seen = int(ticks.count());
        QTRY_VERIFY(ticks.count() >= seen + 3);
        QVERIFY(w.close());
        window_.reset();
        QCOMPARE(backupBytes(), earlier);
        QCOMPARE(entriesOf(dir_->path()), (QStringList{u"BackUp.txt"_s, u"option.ini"_s}));
    }

    // From the first change on, ticks write: a load and New count even where the text stays the same.
    void theFirstChangeIsBackedUpAtTheNextTick_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("typing") << u"typing"_s << QByteArray("typed\r\n");
        QTest::newRow("paste") << u"paste"_s << QByteArray("pasted\r\n");
        QTest::newRow("drop") << u"drop"_s << QByteArray("dropped\r\n");
        QTest::newRow("load of an empty file") << u"load"_s << QByteArray("\r\n");
        QTest::newRow("New of the empty text") << u"new"_s << QByteArray("\r\n");
    }
    void theFirstChangeIsBackedUpAtTheNextTick() {
        QFETCH(QString, change);
        QFETCH(QByteArray, written);
        Form1& w = makeTickedByHand();
        DocumentBox& box = *control<DocumentBox>("txtDisplayBox");
        const QByteArray earlier = "an earlier run's text\r\n";
        QVERIFY(writeFileBytes(dir_->filePath(u"BackUp.txt"_s), earlier));
        const auto tick = [&] { emit control<BackupTimer>("Timer1")->Timer(); };
        tick();
        tick();
        if (change == u"typing") {
            QTest::keyClicks(&box, u"typed"_s);
        } else if (change == u"paste") {
            QApplication::clipboard()->setText(u"pasted"_s);
            box.paste();
        } else if (change == u"drop") {
            QMimeData data;
            data.setText(u"dropped"_s);
            const QPointF at(5, 5);
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(box.viewport(), &enter);
            QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(box.viewport(), &move);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(box.viewport(), &drop);
        } else if (change == u"load") {
            QVERIFY(writeFileBytes(dir_->filePath(u"memo.txt"_s), ""));
            control<QLineEdit>("txtFileName")->setText(u"memo.txt"_s);
            trigger("file_open");
        } else {
            BoxAnswer yes(QMessageBox::YesRole, &w);
            trigger("file_erase");
            QVERIFY(yes.seen().shown);
        }
        QCOMPARE(fileForm(box), written);
        // Nothing came of the untouched ticks: the earlier text is still there for this one to replace.
        QCOMPARE(backupBytes(), earlier);
        tick();
        QCOMPARE(backupOnceEqual(written), written);
    }

    // A close other than Exit writes what was typed since the last tick, where the settings have the
    // backup on; it waits for the write, so the file holds it once the window is closed.
    void aCloseKeepsWhatWasTypedSinceTheLastTick_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("backupOn");
        QTest::addColumn<bool>("kept");
        QTest::newRow("close box") << u"close"_s << true << true;
        QTest::newRow("close box, backup off") << u"close"_s << false << false;
#ifndef _WIN32
        QTest::newRow("end signal") << u"signal"_s << true << true;
#endif
        QTest::newRow("Exit") << u"exit"_s << true << false;
    }
    void aCloseKeepsWhatWasTypedSinceTheLastTick() {
        QFETCH(QString, how);
        QFETCH(bool, backupOn);
        QFETCH(bool, kept);
#ifndef _WIN32
        const EndSignal endSignal;
#endif
        Form1& w = makeTickedByHand();
        w.show();
        DocumentBox& box = *control<DocumentBox>("txtDisplayBox");
        QTest::keyClicks(&box, u"ticked"_s);
        emit control<BackupTimer>("Timer1")->Timer();
        QCOMPARE(backupOnceEqual("ticked\r\n"), QByteArray("ticked\r\n"));
        // Switched off after the last tick: the close reads the file as a tick would.
        if (!backupOn) writeSettings("[Data]\r\nCheck=0\r\nTime=0\r\n");
        QTest::keyClicks(&box, u" and typed"_s);
        if (how == u"close") {
            QVERIFY(w.close());
        } else if (how == u"signal") {
            QCOMPARE(::raise(SIGTERM), 0);
            QTRY_VERIFY(!w.isVisible());
        } else {
            BoxAnswer yes(QMessageBox::YesRole, &w);
            trigger("file_exit");
            QVERIFY(yes.seen().shown);
        }
        // Read before the window goes, whose end would wait for a write still running.
        QCOMPARE(backupBytes(), kept ? QByteArray("ticked and typed\r\n") : QByteArray("ticked\r\n"));
        window_.reset();
        QCOMPARE(backupBytes(), kept ? QByteArray("ticked and typed\r\n") : QByteArray("ticked\r\n"));
        QCOMPARE(entriesOf(dir_->path()), (QStringList{u"BackUp.txt"_s, u"option.ini"_s}));
    }

    // A tick that makes the first file form of a large text turns the event loop while it takes the
    // text: a close that comes meanwhile waits for the tick, and the text the tick took is kept.
    void aCloseDuringATicksFirstFileFormKeepsItsText() {
        Form1& w = makeTickedByHand();
        w.show();
        DocumentBox& box = *control<DocumentBox>("txtDisplayBox");
        const std::u16string text = largeMemo(u'あ', 400'000);
        box.setDocumentText(text);
        QVERIFY(!box.keepsFileForm());
        QTimer::singleShot(0, &w, [&w] { w.close(); });
        emit control<BackupTimer>("Timer1")->Timer();
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), eventBoundMs);
        window_.reset();
        QVERIFY(backupBytes().toStdString() == documentFileBytes(text));
    }

    // The close waits for its last backup as the end of the writer does, and no longer: a write that
    // cannot go on is given up, the earlier file whole, no temporary file left.
    void aCloseWaitsForItsLastBackupOnlySoLong() {
        Form1& w = makeTickedByHand();
        const QByteArray earlier = "earlier\r\n";
        QVERIFY(writeFileBytes(dir_->filePath(u"BackUp.txt"_s), earlier));
        QTest::keyClicks(control<DocumentBox>("txtDisplayBox"), u"typed"_s);
        {
            // Another writer of the file holds it beyond the wait.
            const WriteTurn held(backupPath());
            QVERIFY(w.close());
            // This thread holds the file's turn: read it without one.
            QCOMPARE(readFileBytes(dir_->filePath(u"BackUp.txt"_s)), earlier);
        }
        window_.reset();
        QCOMPARE(backupBytes(), earlier);
        QCOMPARE(entriesOf(dir_->path()), (QStringList{u"BackUp.txt"_s, u"option.ini"_s}));
    }

    void ticksWriteTheDocumentAndFollowHandEdits() {
        Form1& w = open({.shown = false});
        writeSettings("[Data]\r\nCheck=1\r\nTime=20\r\n");
        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"あいう\r\nabc");
        w.load();
        QCOMPARE(control<BackupTimer>("Timer1")->interval(), 20);
        const QByteArray written = QByteArray::fromHex("82 a0 82 a2 82 a4 0d 0a 61 62 63 0d 0a");
        QCOMPARE(backupOnceEqual(written).toHex(' '), written.toHex(' '));

        // Removed, the backup of an unchanged document is written again at the next tick.
        QVERIFY(QFile::remove(dir_->filePath(u"BackUp.txt"_s)));
        QCOMPARE(backupOnceEqual(written).toHex(' '), written.toHex(' '));

        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"");
        QCOMPARE(backupOnceEqual("\r\n").toHex(' '), QByteArray("0d 0a"));

        writeSettings("[Data]\r\nCheck=1\r\nTime=30\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(control<BackupTimer>("Timer1")->interval(), 30, eventBoundMs);

        // Switched off by hand: the tick that reads it still writes one last backup.
        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"last");
        writeSettings("[Data]\r\nCheck=0\r\nTime=30\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(!control<BackupTimer>("Timer1")->isEnabled(), eventBoundMs);
        // No tick comes after it; its write lands from the writer's thread.
        QTRY_COMPARE_WITH_TIMEOUT(backupBytes(), QByteArray("last\r\n"), eventBoundMs);
    }

    // A tick reuses the last file form it was given where the text is unchanged, yet writes the text as
    // it is at that tick: unchanged, typed into, undone, or a new text of the same length.
    void handTicksWriteTheExactBytesOfTheTextThen() {
        makeTickedByHand();
        DocumentBox& box = *control<DocumentBox>("txtDisplayBox");
        box.setDocumentText(u"あ\r\nb");

        emit control<BackupTimer>("Timer1")->Timer();
        QTRY_COMPARE_WITH_TIMEOUT(backupBytes().toHex(' '), QByteArray("82 a0 0d 0a 62 0d 0a"), eventBoundMs);

        // Unchanged: the file is written again all the same, with the same text.
        QVERIFY(QFile::remove(dir_->filePath(u"BackUp.txt"_s)));
        emit control<BackupTimer>("Timer1")->Timer();
        QTRY_COMPARE_WITH_TIMEOUT(backupBytes().toHex(' '), QByteArray("82 a0 0d 0a 62 0d 0a"), eventBoundMs);

        box.setSelStart(4);
        QTest::keyClicks(&box, u"c"_s);
        emit control<BackupTimer>("Timer1")->Timer();
        QTRY_COMPARE_WITH_TIMEOUT(backupBytes(), QByteArray("\x82\xa0\r\nbc\r\n"), eventBoundMs);

        // Undo is an edit too: the next tick writes the earlier text again.
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        emit control<BackupTimer>("Timer1")->Timer();
        QTRY_COMPARE_WITH_TIMEOUT(backupBytes(), QByteArray("\x82\xa0\r\nb\r\n"), eventBoundMs);

        // A new document with the same length is still a new text.
        box.setDocumentText(u"い\r\nb");
        emit control<BackupTimer>("Timer1")->Timer();
        QTRY_COMPARE_WITH_TIMEOUT(backupBytes(), QByteArray("\x82\xa2\r\nb\r\n"), eventBoundMs);
        QVERIFY(control<BackupTimer>("Timer1")->isEnabled());
        QCOMPARE(control<BackupTimer>("Timer1")->interval(), 0);
    }
    void unwritableBackupIsSkippedSilently_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("read-only file") << u"read-only"_s;
        QTest::newRow("folder of that name") << u"folder"_s;
        QTest::newRow("missing folder") << u"missing"_s;
    }
    void unwritableBackupIsSkippedSilently() {
        QFETCH(QString, obstacle);
        auto place = std::make_unique<QTemporaryDir>();
        const QString backup = place->filePath(u"BackUp.txt"_s);
        QString current = place->path();
        if (obstacle == u"read-only") {
            QFile f(backup);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier\r\n");
            f.close();
            QCOMPARE(::chmod(QFile::encodeName(backup).constData(), 0444), 0);
        } else if (obstacle == u"folder") {
            QVERIFY(QDir(place->path()).mkdir(u"BackUp.txt"_s));
        } else {
            current = place->filePath(u"missing"_s);
        }

        Form1& w = open({.currentDirectory = current, .shown = false});
        writeSettings("[Data]\r\nCheck=1\r\nTime=10\r\n");
        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"new text");
        QSignalSpy ticks(control<BackupTimer>("Timer1"), &BackupTimer::Timer);
        w.load();
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, eventBoundMs);
        QVERIFY(control<BackupTimer>("Timer1")->isEnabled());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);

        const QStringList left =
            QDir(place->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left, obstacle == u"missing" ? QStringList{} : QStringList{u"BackUp.txt"_s});
        if (obstacle == u"read-only") {
            QFile f(backup);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("earlier\r\n"));
        } else if (obstacle == u"folder") {
            QVERIFY(QFileInfo(backup).isDir());
        }
        window_.reset();
        QFile::setPermissions(backup, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Whatever was edited, the file a tick writes is the whole text as it was at that tick.
    void eachTickWritesTheTextAsItIsThen() {
        makeTickedByHand();
        DocumentBox& box = *control<DocumentBox>("txtDisplayBox");
        std::u16string start;
        for (int i = 0; i < 3000; ++i)
            start += i % 5 ? u"一行の文\u301C\uF781\r\n" : u"LF line\n";
        const auto tick = [&] { emit control<BackupTimer>("Timer1")->Timer(); };
        const std::vector<std::pair<const char*, std::function<void()>>> edits{
            {"load", [&] { box.setDocumentText(start); }},
            {"typing",
             [&] {
                 box.setSelStart(3);
                 QTest::keyClicks(&box, u"abc"_s);
             }},
            {"paste over a selection",
             [&] {
                 QApplication::clipboard()->setText(u"x\ry\nz"_s);
                 box.setSelStart(10);
                 box.setSelLength(20000);
                 box.paste();
             }},
            {"undo", [&] { box.undo(); }},
            {"redo", [&] { box.redo(); }},
            {"deleting across breaks",
             [&] {
                 box.setSelStart(5);
                 box.setSelLength(300);
                 QTest::keyClick(&box, Qt::Key_Delete);
             }},
            {"new document", [&] { box.setDocumentText({}); }},
            {"typing a line",
             [&] {
                 QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_A, u"あ"_s, Qt::NoModifier);
                 QTest::keyClick(&box, Qt::Key_Return);
             }},
        };
        for (const auto& [name, edit] : edits) {
            edit();
            tick();
            const QByteArray expected = fileForm(box);
            QTRY_VERIFY2_WITH_TIMEOUT(backupBytes() == expected, name, eventBoundMs);
        }
    }

    void ticksFasterThanTheWriterEndWithTheNewestText() {
        makeTickedByHand();
        {
            // Holding the file's turn keeps the writer's first write waiting while ticks come.
            const WriteTurn held(backupPath());
            for (int i = 0; i < 20; ++i) {
                control<DocumentBox>("txtDisplayBox")
                    ->setDocumentText(u"text " + std::u16string(1, char16_t(u'a' + i)));
                emit control<BackupTimer>("Timer1")->Timer();
            }
            QCOMPARE(readFileBytes(dir_->filePath(u"BackUp.txt"_s)), QByteArray("<none>"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(backupBytes(), QByteArray("text t\r\n"), eventBoundMs);
        QCOMPARE(entriesOf(dir_->path()), (QStringList{u"BackUp.txt"_s, u"option.ini"_s}));
    }

    void aFailedWriteIsSilentAndTheNextTickWorks_data() {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("read-only BackUp.txt") << false;
#ifndef _WIN32
        // A small file system of the test's own, mounted for it.
        QTest::newRow("full disk") << true;
#endif
    }
    void aFailedWriteIsSilentAndTheNextTickWorks() {
        QFETCH(bool, fullDisk);
        dir_ = std::make_unique<QTemporaryDir>();
        const QString place = dir_->filePath(u"place"_s);
        QVERIFY(QDir().mkpath(place));
#ifndef _WIN32
        QString reason;
        if (fullDisk && !mounts_.mountSmallDisk(place, "size=64k,mode=0755", reason))
            QSKIP(qPrintable(reason));
#endif
        const QString backup = place + u"/BackUp.txt"_s;
        const QByteArray earlier(8 << 10, 'e');
        QVERIFY(writeFileBytes(backup, earlier));
        const QString filler = place + u"/filler"_s;
        if (fullDisk) {
            // Room for the earlier backup, not for a new one beside it.
            QVERIFY(leaveFree(place, 16 << 10));
        } else {
            QCOMPARE(::chmod(QFile::encodeName(backup).constData(), 0444), 0);
        }

        Form1& w = open({.currentDirectory = place, .shown = false});
        writeSettings("[Data]\r\nCheck=1\r\nTime=10\r\n");
        std::u16string text;
        for (int i = 0; i < 1000; ++i)
            text += u"四十バイトほどの一行 forty bytes\r\n";
        control<DocumentBox>("txtDisplayBox")->setDocumentText(text);
        QSignalSpy ticks(control<BackupTimer>("Timer1"), &BackupTimer::Timer);
        w.load();
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 5, eventBoundMs);
        QVERIFY(control<BackupTimer>("Timer1")->isEnabled());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QVERIFY(readFileBytes(backup) == earlier);

        // Room again, or write permission: the ticks that follow write the backup.
        if (fullDisk)
            QVERIFY(QFile::remove(filler));
        else
            QCOMPARE(::chmod(QFile::encodeName(backup).constData(), 0644), 0);
        QVERIFY(fileBytesOnceEqual(backup, fileForm(*control<DocumentBox>("txtDisplayBox"))) ==
                fileForm(*control<DocumentBox>("txtDisplayBox")));
        window_.reset();
        QCOMPARE(entriesOf(place), QStringList{u"BackUp.txt"_s});
    }

    // A tick whose text has not changed leaves the file as the last write left it: no new file, no
    // new modification time. A file that is not that any more is written again at the next tick.
    void anUnchangedTickRewritesNothing() {
        makeTickedByHand();
        DocumentBox& box = *control<DocumentBox>("txtDisplayBox");
        BackupTimer& timer = *control<BackupTimer>("Timer1");
        std::u16string text;
        for (int i = 0; i < 5000; ++i)
            text += u"変わらない行 unchanged\r\n";
        box.setDocumentText(text);
        const QByteArray whole = fileForm(box);
        emit timer.Timer();
        QVERIFY(backupOnceEqual(whole) == whole);

        const auto ticksLeaveItAlone = [&](const char* after) {
            const std::optional<FileStamp> before = stampOf(backupPath());
            QVERIFY2(before, after);
            for (int i = 0; i < 3; ++i) {
                QTest::qWait(20);
                emit timer.Timer();
            }
            QTest::qWait(50);
            QVERIFY2(stampOf(backupPath()) == before, after);
        };
        ticksLeaveItAlone("the first write");

        const QString backup = dir_->filePath(u"BackUp.txt"_s);
        const std::vector<std::pair<const char*, std::function<void()>>> damages{
            {"removed", [&] { QVERIFY(QFile::remove(backup)); }},
            {"truncated", [&] { QVERIFY(QFile::resize(backup, 10)); }},
            {"changed in place, times put back",
             [&] { QVERIFY(overwriteKeepingTimes(backup.toStdU16String(), "Y")); }},
            {"replaced",
             [&] {
                 QVERIFY(writeFileBytes(dir_->filePath(u"other"_s), "other\r\n"));
                 QVERIFY(QFile::remove(backup));
                 QVERIFY(QFile::rename(dir_->filePath(u"other"_s), backup));
             }},
        };
        for (const auto& [name, damage] : damages) {
            damage();
            emit timer.Timer();
            QVERIFY2(backupOnceEqual(whole) == whole, name);
            ticksLeaveItAlone(name);
        }

        box.setSelStart(0);
        QTest::keyClicks(&box, u"edit"_s);
        emit timer.Timer();
        QVERIFY(backupOnceEqual(fileForm(box)) == fileForm(box));
        window_.reset();
        QCOMPARE(entriesOf(dir_->path()), (QStringList{u"BackUp.txt"_s, u"option.ini"_s}));
    }

    // The document saved to "BackUp.txt" itself while a backup waits for the file and a newer
    // snapshot waits behind it: both were taken before the save, and neither is written over it.
    void aSaveToTheBackupsOwnPathIsNotOverwrittenByAnOlderSnapshot() {
        Form1& w = makeTickedByHand();
        auto& box = *control<DocumentBox>("txtDisplayBox");
        BackupTimer& timer = *control<BackupTimer>("Timer1");
        control<QLineEdit>("txtFileName")->setText(u"BackUp.txt"_s);
        // Another writer of the file holds it a while, so the backup's write and then the save wait.
        std::atomic<bool> holding{false};
        std::thread other([&] {
            const WriteTurn turn(backupPath());
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
        while (!holding)
            std::this_thread::yield();
        box.setDocumentText(u"older");
        emit timer.Timer();
        QTest::qWait(20);
        box.setDocumentText(u"older still");
        emit timer.Timer();
        box.setDocumentText(u"saved");
        {
            BoxAnswer yes(QMessageBox::YesRole, &w);
            trigger("file_save");
            QVERIFY(yes.seen().shown);
            QCOMPARE(yes.count(), 1);
        }
        other.join();
        QCOMPARE(backupBytes(), QByteArray("saved\r\n"));
        // The window's end lets every write waiting end first.
        window_.reset();
        QCOMPARE(backupBytes(), QByteArray("saved\r\n"));
        QCOMPARE(entriesOf(dir_->path()), (QStringList{u"BackUp.txt"_s, u"option.ini"_s}));
    }

    // "BackUp.txt" goes into the current directory under the name it has now: renamed, it keeps its
    // backups, and a new folder with its old name gets none.
    void aRenamedCurrentDirectoryKeepsItsBackups() {
        dir_ = std::make_unique<QTemporaryDir>();
        const QString start = dir_->filePath(u"start"_s);
        const QString renamed = dir_->filePath(u"renamed"_s);
        QVERIFY(QDir().mkdir(start));
        Form1& w = open({.currentDirectory = start, .shown = false});
        writeSettings("[Data]\r\nCheck=1\r\nTime=0\r\n");
        w.load();
        auto& box = *control<DocumentBox>("txtDisplayBox");
        BackupTimer& timer = *control<BackupTimer>("Timer1");
        box.setDocumentText(u"first");
        emit timer.Timer();
        QCOMPARE(fileBytesOnceEqual(start + u"/BackUp.txt"_s, "first\r\n"), QByteArray("first\r\n"));

        QVERIFY(QDir().rename(start, renamed));
        QVERIFY(QDir().mkdir(start));
        box.setDocumentText(u"second");
        emit timer.Timer();
        if (underWine()) {
            // Wine names a folder by the name it was opened by, so the tick writes nowhere.
            qInfo("[ WINE     ] not kept under Wine: a renamed current directory is named anew");
        } else {
            QCOMPARE(fileBytesOnceEqual(renamed + u"/BackUp.txt"_s, "second\r\n"), QByteArray("second\r\n"));
        }
        window_.reset();
        QCOMPARE(entriesOf(start), QStringList{});
        QCOMPARE(entriesOf(renamed), QStringList{u"BackUp.txt"_s});
    }

#ifdef __linux__
    // Where no file can be added beside "BackUp.txt" (a folder made immutable) but the file itself may
    // be written, a tick writes nothing and says nothing: a write in place that a crash cuts short
    // would leave it half old, half new.
    void aTickThatCannotWriteSafelyWritesNothing() {
        if (geteuid() != 0) QSKIP("making a folder immutable needs root");
        dir_ = std::make_unique<QTemporaryDir>();
        const QString place = dir_->filePath(u"place"_s);
        QVERIFY(QDir().mkdir(place));
        const QString backup = place + u"/BackUp.txt"_s;
        QVERIFY(writeFileBytes(backup, "earlier\r\n"));
        Form1& w = open({.currentDirectory = place, .shown = false});
        writeSettings("[Data]\r\nCheck=1\r\nTime=0\r\n");
        w.load();

        // Cleared again when the test ends, however it ends, so the folder can go.
        struct Immutable {
            int fd = -1;
            int flags = 0;
            bool set = false;
            explicit Immutable(const QString& folder)
                : fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
                if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return;
                int immutable = flags | FS_IMMUTABLE_FL;
                set = ::ioctl(fd, FS_IOC_SETFLAGS, &immutable) == 0;
            }
            ~Immutable() {
                if (set) ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
                if (fd >= 0) ::close(fd);
            }
        } immutable(place);
        if (!immutable.set) QSKIP("this file system keeps no immutable flag");
        QVERIFY(!writeFileBytes(place + u"/probe"_s, "x"));
        QVERIFY(writeFileBytes(backup, "earlier\r\n"));

        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"new text");
        emit control<BackupTimer>("Timer1")->Timer();
        QVERIFY(!QApplication::activeModalWidget());
        // The window's end waits for the write.
        window_.reset();
        QCOMPARE(readFileBytes(backup), QByteArray("earlier\r\n"));
        QCOMPARE(entriesOf(place), QStringList{u"BackUp.txt"_s});
    }
#endif

#ifndef _WIN32
    // SIGTERM ends the program as its close box does: the window closes, its end lets the write in
    // flight finish, and no temporary file stays.
    void anEndSignalClosesTheWindowAndLeavesTheBackupWhole() {
        const EndSignal endSignal;
        Form1& w = makeTickedByHand();
        w.show();
        std::u16string big;
        for (int i = 0; i < 400'000; ++i)
            big += u"終了の間も書く line being written\r\n";
        const QByteArray earlier = "earlier\r\n";
        QVERIFY(writeFileBytes(dir_->filePath(u"BackUp.txt"_s), earlier));
        control<DocumentBox>("txtDisplayBox")->setDocumentText(big);
        emit control<BackupTimer>("Timer1")->Timer();
        QCOMPARE(::raise(SIGTERM), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), eventBoundMs);
        window_.reset();
        const QByteArray now = backupBytes();
        QVERIFY(now == earlier || now == QByteArray::fromStdString(documentFileBytes(big)));
        QCOMPARE(entriesOf(dir_->path()), (QStringList{u"BackUp.txt"_s, u"option.ini"_s}));
    }
#endif

    // The end of the window waits for the write in flight, so the file is the earlier one or the new
    // one, whole, and no temporary file stays.
    void exitDuringAWriteLeavesTheOldOrTheNewFileWhole() {
        std::u16string big;
        for (int i = 0; i < 400'000; ++i)
            big += u"終了の間も書く line being written\r\n";
        const QByteArray bigForm = QByteArray::fromStdString(documentFileBytes(big));
        for (const int waitMs : {0, 2, 10, 40}) {
            makeTickedByHand();
            const QByteArray earlier = "earlier\r\n";
            QVERIFY(writeFileBytes(dir_->filePath(u"BackUp.txt"_s), earlier));
            control<DocumentBox>("txtDisplayBox")->setDocumentText(big);
            emit control<BackupTimer>("Timer1")->Timer();
            QTest::qSleep(waitMs);
            window_.reset();
            const QByteArray now = backupBytes();
            QVERIFY2(now == earlier || now == bigForm, qPrintable(u"after %1 ms"_s.arg(waitMs)));
            QCOMPARE(entriesOf(dir_->path()), (QStringList{u"BackUp.txt"_s, u"option.ini"_s}));
        }
    }
};

QTEST_MAIN(tst_Backup)
#include "tst_backup.moc"
