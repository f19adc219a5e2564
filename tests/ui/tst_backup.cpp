#include "app/form1.h"
#include "document/text_box.h"
#include "settings/backup.h"
#include "settings/backup_timer.h"
#include "ui_helpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <memory>

using namespace Qt::StringLiterals;

class tst_Backup : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Form1> window_;

    Form1& makeWindow(const QString& currentDirectory = {}) {
        dir_ = std::make_unique<QTemporaryDir>();
        window_ = std::make_unique<Form1>(Form1::Places{
            dir_->path(), currentDirectory.isEmpty() ? dir_->path() : currentDirectory, {{"/", ""}}});
        return *window_;
    }
    void writeSettings(const QByteArray& bytes) {
        QVERIFY(writeFileBytes(dir_->filePath(u"option.ini"_s), bytes));
    }
    QByteArray backupBytes() const { return readFileBytes(dir_->filePath(u"BackUp.txt"_s)); }
    // Lets the event loop run until a timer of the given interval has fired once: long enough for
    // any tick that was due to have come.
    static void letTimersRun(int milliseconds) {
        QTimer control;
        control.setSingleShot(true);
        QSignalSpy fired(&control, &QTimer::timeout);
        control.start(milliseconds);
        QVERIFY(fired.wait(5000));
    }

  private slots:
    void cleanup() {
        window_.reset();
        dir_.reset();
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
        QVERIFY(ticks.wait(5000));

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
        QVERIFY(ticks.wait(5000));
    }

    // The table of what the settings do is the core's; this shows the window's timer follows it.
    void armingSetsTheWindowsTimerFromTheSettingsFile() {
        Form1& w = makeWindow();
        writeSettings("[Data]\r\nCheck=0\r\nTime=5000\r\n");
        w.load();
        QVERIFY(!w.Timer1->isEnabled());
        QCOMPARE(w.Timer1->interval(), 5000);
        // Out of the timer's range: refused, the interval stays.
        writeSettings("[Data]\r\nCheck=1\r\nTime=100000\r\n");
        ArmBackupTimer(*w.Timer1, w.settingsFilePath());
        QVERIFY(w.Timer1->isEnabled());
        QCOMPARE(w.Timer1->interval(), 5000);
    }

    void firstRunLoadLeavesTheLayoutState() {
        Form1& w = makeWindow();
        w.load();
        QVERIFY(w.Timer1->isEnabled());
        QCOMPARE(w.Timer1->interval(), 1000);
        QCOMPARE(backupBytes(), QByteArray("<none>")); // start-up itself writes nothing
    }

    void ticksWriteTheDocumentAndFollowHandEdits() {
        Form1& w = makeWindow();
        writeSettings("[Data]\r\nCheck=1\r\nTime=20\r\n");
        w.txtDisplayBox->setDocumentText(u"あいう\r\nabc");
        w.load();
        QCOMPARE(w.Timer1->interval(), 20);
        QTRY_COMPARE(backupBytes().toHex(' '), QByteArray("82 a0 82 a2 82 a4 0d 0a 61 62 63 0d 0a"));

        // An unchanged document is still written at every tick.
        QVERIFY(QFile::remove(dir_->filePath(u"BackUp.txt"_s)));
        QTRY_COMPARE(backupBytes().toHex(' '), QByteArray("82 a0 82 a2 82 a4 0d 0a 61 62 63 0d 0a"));

        w.txtDisplayBox->setDocumentText(u"");
        QTRY_COMPARE(backupBytes().toHex(' '), QByteArray("0d 0a"));

        writeSettings("[Data]\r\nCheck=1\r\nTime=30\r\n");
        QTRY_COMPARE(w.Timer1->interval(), 30);

        // Switched off by hand: the tick that reads it still writes one last backup.
        w.txtDisplayBox->setDocumentText(u"last");
        writeSettings("[Data]\r\nCheck=0\r\nTime=30\r\n");
        QTRY_VERIFY(!w.Timer1->isEnabled());
        QCOMPARE(backupBytes(), QByteArray("last\r\n"));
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

        Form1& w = makeWindow(current);
        writeSettings("[Data]\r\nCheck=1\r\nTime=10\r\n");
        w.txtDisplayBox->setDocumentText(u"new text");
        QSignalSpy ticks(w.Timer1, &BackupTimer::Timer);
        w.load();
        QTRY_VERIFY(ticks.count() >= 3);
        QVERIFY(w.Timer1->isEnabled());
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
};

QTEST_MAIN(tst_Backup)
#include "tst_backup.moc"
