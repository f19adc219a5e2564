// The real main window against faults from outside: a full disk, places a save cannot write,
// files a load must refuse or survive, and settings files that are no settings.

#include "core/document_file.h"
#include "main_window_suite.h"
#include "small_disks.h"
#include "ui/backup_timer.h"
#include "ui/document_box.h"
#include "ui/folder_list.h"
#include "ui/form1.h"
#include "ui/settings_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <random>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString overwriteQuestion = u"同じファイル名がある場合は上書き保存されます。\n\nよろしいですか？"_s;
const QString saveFailed = u"エラーが発生しました"_s;
const QString loadFailed = u"ファイルがありません"_s;
const QString settingsMissing =
    u"option.ini がありません。\n\n次の「設定」画面の「OK」を押すと自動的に option.ini が作成されます。"_s;
const QByteArray earlierBytes = "earlier\r\n";

// Everything in a folder, hidden files too, so a stray temporary file shows.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// ASCII and Japanese, so the file's bytes are not all alike.
std::u16string memoOfBytes(std::size_t bytes) {
    std::u16string text;
    while (text.size() * 2 < bytes)
        text += u"メモ memo 0123456789\r\n";
    return text;
}

QByteArray randomBytes(int size, unsigned seed, bool withNuls) {
    QByteArray bytes;
    std::mt19937 random(seed);
    for (int i = 0; i < size; ++i)
        bytes += char(withNuls && random() % 4 == 0 ? 0 : random());
    return bytes;
}

// Fills the disk to leave about free bytes.
bool leaveFree(const QString& disk, qint64 free) {
    QFile filler(disk + u"/filler"_s);
    if (!filler.open(QIODevice::WriteOnly)) return false;
    const QByteArray block(1024, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    // Give back what must stay free, in whole pages.
    return filler.resize(std::max<qint64>(0, filler.size() - free));
}

// What a save cannot get past: where the folder list stands and what the file name box holds.
struct Obstacle {
    QString folderShown;
    QString name;
    QString skipReason; // set where this system cannot build the obstacle
};

struct UnwritablePlace {
    const char* row;
    // Builds the obstacle in folder; false where that failed.
    bool (*make)(const QString& folder, Mounts& mounts, Obstacle& obstacle);
    // What the failed save must have left as it was, beyond the folders' entries; null for nothing.
    bool (*leftAlone)(const QString& folder);
};

const UnwritablePlace unwritablePlaces[] = {
    {"read-only target",
     [](const QString& folder, Mounts&, Obstacle& obstacle) {
         obstacle.name = u"read-only.txt"_s;
         // No write bit at all: read-only for the editor, for root too.
         return writeFileBytes(folder + u"/read-only.txt"_s, earlierBytes) &&
                QFile::setPermissions(folder + u"/read-only.txt"_s, QFile::ReadOwner | QFile::ReadGroup);
     },
     [](const QString& folder) { return readFileBytes(folder + u"/read-only.txt"_s) == earlierBytes; }},
    {"target that is a folder",
     [](const QString& folder, Mounts&, Obstacle& obstacle) {
         obstacle.name = u"memo.txt"_s;
         return QDir(folder).mkdir(u"memo.txt"_s);
     },
     [](const QString& folder) { return QDir(folder + u"/memo.txt"_s).isEmpty(); }},
    {"folder without write access for a new file",
     [](const QString& folder, Mounts& mounts, Obstacle& obstacle) {
         obstacle.folderShown = folder + u"/closed"_s;
         obstacle.name = u"new.txt"_s;
         // Root writes through any mode bits; a read-only mount holds for root too.
         if (geteuid() != 0)
             return QDir(folder).mkdir(u"closed"_s) &&
                    QFile::setPermissions(obstacle.folderShown, QFile::ReadOwner | QFile::ExeOwner);
         if (!mounts.mountSmallDisk(obstacle.folderShown, "size=64k,mode=0755", obstacle.skipReason))
             return true;
         return mount(nullptr, QFile::encodeName(obstacle.folderShown).constData(), nullptr,
                      MS_REMOUNT | MS_RDONLY, nullptr) == 0;
     },
     nullptr},
    {"path through a missing folder",
     [](const QString&, Mounts&, Obstacle& obstacle) {
         obstacle.name = u"missing/memo.txt"_s;
         return true;
     },
     nullptr},
    {"name longer than the file system allows",
     [](const QString&, Mounts&, Obstacle& obstacle) {
         obstacle.name = QString(300, u'a') + u".txt"_s;
         return true;
     },
     nullptr},
};

struct LoadedFile {
    const char* row;
    // Puts the file at path; false where that failed.
    bool (*make)(const QString& path);
    bool loads;
};

const LoadedFile loadedFiles[] = {
    {"1 GB file",
     [](const QString& path) {
         // Sparse: the size is what a load must refuse, before it reads any of it.
         return writeFileBytes(path, {}) && QFile(path).resize(qint64(1) << 30);
     },
     false},
    {"binary with NUL bytes",
     [](const QString& path) { return writeFileBytes(path, randomBytes(256 * 1024, 9, true)); }, true},
    {"one 50 MB line without line ends",
     [](const QString& path) { return writeFileBytes(path, QByteArray(50'000'000, 'x')); }, true},
    {"FIFO without a writer",
     [](const QString& path) { return mkfifo(QFile::encodeName(path).constData(), 0644) == 0; }, false},
    {"endless device", [](const QString& path) { return QFile::link(u"/dev/zero"_s, path); }, false},
    {"folder", [](const QString& path) { return QDir().mkdir(path); }, false},
};

struct NoSettings {
    const char* row;
    // Puts the settings file at ini; false where that failed.
    bool (*make)(const QString& ini);
    // What the Settings dialog shows as the interval.
    QString shownTime;
    // The file after OK, given what it held before (empty for a folder).
    bool (*afterOk)(const QString& ini, const QByteArray& before);
    // Whether OK can store its values; where it cannot, it says so.
    bool okStores;
};

const NoSettings noSettings[] = {
    {"a folder", [](const QString& ini) { return QDir().mkdir(ini); }, u"1000"_s,
     [](const QString& ini, const QByteArray&) { return QFileInfo(ini).isDir(); }, false},
    {"binary", [](const QString& ini) { return writeFileBytes(ini, randomBytes(64 * 1024, 11, false)); },
     u"1000"_s,
     [](const QString& ini, const QByteArray& before) {
         const QByteArray now = readFileBytes(ini);
         return now.startsWith(before) &&
                now.mid(before.size()) == QByteArray("\r\n[Data]\r\nCheck=1\r\nTime=1000\r\n");
     },
     true},
    {"100 MB long",
     [](const QString& ini) {
         QByteArray huge = "[Data]\r\nCheck=0\r\nTime=5000\r\n";
         huge.append(100 * 1024 * 1024, 'x');
         return writeFileBytes(ini, huge);
     },
     // OK never loses what a file too big to be settings holds.
     u"1000"_s, [](const QString& ini, const QByteArray& before) { return readFileBytes(ini) == before; },
     false},
    // Read, but its value keeps only its first 255 bytes, and as a number it is far too large.
    {"a 1 MB line",
     [](const QString& ini) {
         return writeFileBytes(ini, "[Data]\r\nCheck=1\r\nTime=" + QByteArray(1'000'000, '9') + "\r\n");
     },
     QString(255, u'9'),
     [](const QString& ini, const QByteArray&) {
         return readFileBytes(ini) == "[Data]\r\nCheck=1\r\nTime=" + QByteArray(255, '9') + "\r\n";
     },
     true},
};

// What a save from the menu showed: the question, and the failure message if one came.
struct SaveBoxes {
    int count = 0;
    BoxSeen question, failure;
};

} // namespace

Q_DECLARE_METATYPE(const UnwritablePlace*)
Q_DECLARE_METATYPE(const LoadedFile*)
Q_DECLARE_METATYPE(const NoSettings*)

class tst_Faults : public MainWindowSuite {
    Q_OBJECT

    Mounts mounts_;

    Form1& open(const QString& currentDirectory = {}) {
        window_ = makeMainWindow({dir_->path(), currentDirectory});
        return *window_;
    }

    // Save from the menu, answering Yes and then the failure message if one comes.
    SaveBoxes saveFromMenu(Form1& w) {
        BoxAnswer answers({QMessageBox::YesRole, QMessageBox::AcceptRole}, &w);
        action(u"file_save")->trigger();
        return {answers.count(), answers.seen(0), answers.seen(1)};
    }

  public:
    static void initMain() { enterOwnMountNamespace(); }

  private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        if (window_) window_->close();
        window_.reset();
        mounts_.unmountAll();
        if (dir_) {
            QFile::setPermissions(dir_->filePath(u"closed"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::setPermissions(dir_->filePath(u"read-only.txt"_s), QFile::ReadOwner | QFile::WriteOwner);
        }
        closeAndCheckNoneLeftOpen();
    }

    // The machine's own namespace never sees a small disk, so a suite that dies leaves no mount behind.
    void smallDisksAreMountedOnlyInTheSuitesOwnNamespace() {
        const QString disk = dir_->filePath(u"disk"_s);
        QString reason;
        if (!mounts_.mountSmallDisk(disk, "size=64k,mode=0755", reason)) QSKIP(qPrintable(reason));
        QVERIFY(writeFileBytes(disk + u"/memo.txt"_s, "memo"));
        QVERIFY(!mountedWhereTheSuiteStarted(disk));
        // The look from outside works: what is mounted there, the root, shows.
        QVERIFY(mountedWhereTheSuiteStarted(u"/"_s));
    }

    // The new text is larger than what is free even after the old file would be emptied: a writer
    // that empties the file before writing leaves it cut short here.
    void menuSaveOnAFullDiskKeepsTheEarlierFile() {
        const QString disk = dir_->filePath(u"disk"_s);
        QString reason;
        if (!mounts_.mountSmallDisk(disk, "size=64k,mode=0755", reason)) QSKIP(qPrintable(reason));
        const QByteArray earlier = QByteArray::fromStdString(documentFileBytes(memoOfBytes(8 << 10)));
        QVERIFY(writeFileBytes(disk + u"/memo.txt"_s, earlier));
        QVERIFY(leaveFree(disk, 16 << 10));
        const QStringList before = entriesOf(disk);

        Form1& w = open();
        QVERIFY(control<FolderList>("Dir1")->setPath(disk));
        control<QLineEdit>("txtFileName")->setText(u"memo.txt"_s);
        const std::u16string text = memoOfBytes(40 << 10);
        control<DocumentBox>("txtDisplayBox")->setDocumentText(text);
        const SaveBoxes save = saveFromMenu(w);
        QCOMPARE(save.question.text, overwriteQuestion);
        QVERIFY(save.failure.shown);
        QCOMPARE(save.failure.text, saveFailed);
        QCOMPARE(save.failure.buttons.size(), 1);
        QVERIFY(readFileBytes(disk + u"/memo.txt"_s) == earlier);
        QCOMPARE(entriesOf(disk), before);
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QVERIFY(!w.isBusy());
        QVERIFY(control<DocumentBox>("txtDisplayBox")->documentText() == text);

        // Through a link from another folder: the temporary file goes beside the real file, on the
        // full disk, and goes again.
        QVERIFY(QFile::link(disk + u"/memo.txt"_s, dir_->filePath(u"link.txt"_s)));
        const QStringList linkFolder = entriesOf(dir_->path());
        QVERIFY(control<FolderList>("Dir1")->setPath(dir_->path()));
        control<QLineEdit>("txtFileName")->setText(u"link.txt"_s);
        const SaveBoxes throughLink = saveFromMenu(w);
        QCOMPARE(throughLink.question.text, overwriteQuestion);
        QCOMPARE(throughLink.failure.text, saveFailed);
        QVERIFY(readFileBytes(disk + u"/memo.txt"_s) == earlier);
        QCOMPARE(entriesOf(disk), before);
        QCOMPARE(entriesOf(dir_->path()), linkFolder);

        // With room again, the same save goes through.
        QVERIFY(QFile::remove(disk + u"/filler"_s));
        const SaveBoxes room = saveFromMenu(w);
        QCOMPARE(room.question.text, overwriteQuestion);
        QCOMPARE(room.count, 1);
        QVERIFY(!room.failure.shown);
        QVERIFY(readFileBytes(disk + u"/memo.txt"_s) == QByteArray::fromStdString(documentFileBytes(text)));
    }

    void backupTickOnAFullDiskIsSilentAndKeepsTheEarlierBackup() {
        const QString disk = dir_->filePath(u"disk"_s);
        QString reason;
        if (!mounts_.mountSmallDisk(disk, "size=64k,mode=0755", reason)) QSKIP(qPrintable(reason));
        const QByteArray earlier = QByteArray::fromStdString(documentFileBytes(memoOfBytes(8 << 10)));
        QVERIFY(writeFileBytes(disk + u"/BackUp.txt"_s, earlier));
        QVERIFY(leaveFree(disk, 16 << 10));
        const QStringList before = entriesOf(disk);
        QVERIFY(writeFileBytes(dir_->filePath(u"option.ini"_s), "[Data]\r\nCheck=1\r\nTime=20\r\n"));

        Form1& w = open(disk);
        control<DocumentBox>("txtDisplayBox")->setDocumentText(memoOfBytes(40 << 10));
        QSignalSpy ticks(control<BackupTimer>("Timer1"), &BackupTimer::Timer);
        {
            // A box from a tick would block the ticks after it, so five ticks and no box is silence.
            BoxAnswer ok(QMessageBox::AcceptRole, &w);
            w.load();
            QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 5, eventBoundMs);
            QCOMPARE(ok.count(), 0);
        }
        QVERIFY(control<BackupTimer>("Timer1")->isEnabled());
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QVERIFY(!w.isBusy());
        // The backup is written on a thread of its own; the window's end waits for it, so no write
        // is half done while the folder is looked at.
        window_.reset();
        QVERIFY(readFileBytes(disk + u"/BackUp.txt"_s) == earlier);
        QCOMPARE(entriesOf(disk), before);
    }

    // In a folder that is sticky and anyone may write, like /tmp, another user can plant links. Neither
    // the backup nor a save writes through them; the user's own link there is still followed.
    void linksPlantedInASharedFolderAreNeverWrittenThrough() {
        if (geteuid() != 0) QSKIP("making a link that belongs to another user needs root");
        const QString shared = dir_->filePath(u"shared"_s);
        QVERIFY(QDir().mkdir(shared));
        QCOMPARE(chmod(QFile::encodeName(shared).constData(), 01777), 0);
        const QString precious = dir_->filePath(u"precious.txt"_s);
        const QByteArray earlier = "precious\r\n";
        QVERIFY(writeFileBytes(precious, earlier));
        for (const QString& planted : {u"BackUp.txt"_s, u"memo.txt"_s}) {
            QVERIFY(QFile::link(precious, shared + u'/' + planted));
            QCOMPARE(lchown(QFile::encodeName(shared + u'/' + planted).constData(), 65534, 65534), 0);
        }
        QVERIFY(QFile::link(precious, shared + u"/mine.txt"_s));
        const QStringList before = entriesOf(shared);
        QVERIFY(writeFileBytes(dir_->filePath(u"option.ini"_s), "[Data]\r\nCheck=1\r\nTime=20\r\n"));

        Form1& w = open(shared);
        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"memo\r\n");
        QSignalSpy ticks(control<BackupTimer>("Timer1"), &BackupTimer::Timer);
        {
            BoxAnswer ok(QMessageBox::AcceptRole, &w);
            w.load();
            QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, eventBoundMs);
            QCOMPARE(ok.count(), 0);
        }
        QVERIFY(control<BackupTimer>("Timer1")->isEnabled());
        // The window's end waits for the backup's writer thread, so no write is still on its way.
        window_.reset();
        QVERIFY(readFileBytes(precious) == earlier);

        Form1& again = open(shared);
        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"memo\r\n");
        control<QLineEdit>("txtFileName")->setText(u"memo.txt"_s);
        const SaveBoxes planted = saveFromMenu(again);
        QCOMPARE(planted.question.text, overwriteQuestion);
        QVERIFY(planted.failure.shown);
        QCOMPARE(planted.failure.text, saveFailed);
        QCOMPARE(again.windowTitle(), u"ヌペカ"_s);
        QVERIFY(readFileBytes(precious) == earlier);

        control<QLineEdit>("txtFileName")->setText(u"mine.txt"_s);
        const SaveBoxes mine = saveFromMenu(again);
        QCOMPARE(mine.question.text, overwriteQuestion);
        QVERIFY(!mine.failure.shown);
        QCOMPARE(readFileBytes(precious), QByteArray("memo\r\n\r\n"));

        QCOMPARE(entriesOf(shared), before);
        for (const QString& link : before)
            QCOMPARE(QFileInfo(shared + u'/' + link).symLinkTarget(), precious);
        QCOMPARE(entriesOf(dir_->path()), (QStringList{u"option.ini"_s, u"precious.txt"_s, u"shared"_s}));
    }

    void saveThatCannotWriteShowsTheMessageAndLeavesNoTemporaryFile_data() {
        QTest::addColumn<const UnwritablePlace*>("place");
        for (const UnwritablePlace& place : unwritablePlaces)
            QTest::newRow(place.row) << &place;
    }
    void saveThatCannotWriteShowsTheMessageAndLeavesNoTemporaryFile() {
        QFETCH(const UnwritablePlace*, place);
        const QString folder = dir_->path();
        Obstacle obstacle{folder, {}, {}};
        QVERIFY(place->make(folder, mounts_, obstacle));
        if (!obstacle.skipReason.isEmpty()) QSKIP(qPrintable(obstacle.skipReason));
        const QStringList before = entriesOf(folder);
        const QStringList beforeShown = entriesOf(obstacle.folderShown);

        Form1& w = open();
        QVERIFY(control<FolderList>("Dir1")->setPath(obstacle.folderShown));
        control<QLineEdit>("txtFileName")->setText(obstacle.name);
        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"new text\r\n");
        const SaveBoxes save = saveFromMenu(w);
        QCOMPARE(save.question.text, overwriteQuestion);
        QVERIFY(save.failure.shown);
        QCOMPARE(save.failure.text, saveFailed);
        QVERIFY(!save.failure.overrideCursorBusy);
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QCOMPARE(entriesOf(folder), before);
        QCOMPARE(entriesOf(obstacle.folderShown), beforeShown);
        if (place->leftAlone) QVERIFY(place->leftAlone(folder));
    }

    void loadRefusesOrReadsWholeAndNeverHangs_data() {
        QTest::addColumn<const LoadedFile*>("file");
        for (const LoadedFile& file : loadedFiles)
            QTest::newRow(file.row) << &file;
    }
    void loadRefusesOrReadsWholeAndNeverHangs() {
        QFETCH(const LoadedFile*, file);
        const QString path = dir_->filePath(u"file.txt"_s);
        QVERIFY(file->make(path));

        Form1& w = open();
        control<QLineEdit>("txtFileName")->setText(u"file.txt"_s);
        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"earlier\r\n");
        BoxAnswer ok(QMessageBox::AcceptRole, &w);
        action(u"file_open")->trigger();
        QCOMPARE(ok.seen().shown, !file->loads);
        if (!file->loads) {
            QCOMPARE(ok.count(), 1);
            QCOMPARE(ok.seen().text, loadFailed);
            QVERIFY(control<DocumentBox>("txtDisplayBox")->documentText() == u"earlier\r\n");
        } else {
            const std::optional<std::u16string> expected =
                readDocumentFile(QFile::encodeName(path).toStdString());
            QVERIFY(expected);
            QVERIFY(control<DocumentBox>("txtDisplayBox")->documentText() == *expected);
        }
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QVERIFY(!w.isBusy());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Each of these reads as an unusable value: the backup stays on at the interval it had, every
    // tick still writes, and the Settings dialog says the file is missing and shows its layout.
    void settingsFileThatIsNoSettings_data() {
        QTest::addColumn<const NoSettings*>("settings");
        for (const NoSettings& settings : noSettings)
            QTest::newRow(settings.row) << &settings;
    }
    void settingsFileThatIsNoSettings() {
        QFETCH(const NoSettings*, settings);
        const QString ini = dir_->filePath(u"option.ini"_s);
        QVERIFY(settings->make(ini));
        const QByteArray settingsBefore = QFileInfo(ini).isFile() ? readFileBytes(ini) : QByteArray();

        Form1& w = open();
        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"memo\r\n");
        control<BackupTimer>("Timer1")->setEnabled(false);
        QVERIFY(control<BackupTimer>("Timer1")->setInterval(20));
        {
            BoxAnswer ok(QMessageBox::AcceptRole, &w);
            w.load();
            QVERIFY(control<BackupTimer>("Timer1")->isEnabled());
            QCOMPARE(control<BackupTimer>("Timer1")->interval(), 20);
            QSignalSpy ticks(control<BackupTimer>("Timer1"), &BackupTimer::Timer);
            QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, eventBoundMs);
            QCOMPARE(ok.count(), 0);
        }
        QVERIFY(control<BackupTimer>("Timer1")->isEnabled());
        QCOMPARE(control<BackupTimer>("Timer1")->interval(), 20);
        // Written by the backup's own thread, a moment after the tick.
        QTRY_COMPARE_WITH_TIMEOUT(readFileBytes(dir_->filePath(u"BackUp.txt"_s)), QByteArray("memo\r\n\r\n"),
                                  eventBoundMs);

        {
            BoxAnswer ok(QMessageBox::AcceptRole, &w);
            action(u"option_mein")->trigger();
            QCOMPARE(ok.count(), 1);
            QCOMPARE(ok.seen().text, settingsMissing);
        }
        option1* dialog = w.settingsDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->Check1->checkState(), Qt::Checked);
        QCOMPARE(dialog->Text1->text(), settings->shownTime);
        QVERIFY(control<BackupTimer>("Timer1")->isEnabled());
        QCOMPARE(control<BackupTimer>("Timer1")->interval(), 20);
        if (!settingsBefore.isEmpty()) QVERIFY(readFileBytes(ini) == settingsBefore);

        // OK stores what the dialog shows where the file can take it, and never loses what a file
        // too big to be settings holds.
        {
            BoxAnswer ok(QMessageBox::AcceptRole, &w);
            QTest::mouseClick(dialog->findChild<QWidget*>(u"cmd_option_ok"_s), Qt::LeftButton);
            QCOMPARE(ok.count(), settings->okStores ? 0 : 1);
            if (!settings->okStores)
                QCOMPARE(ok.seen().text, u"設定を保存できませんでした。\n\n「"_s +
                                             QDir::toNativeSeparators(dir_->path()) +
                                             u"」に option.ini を書き込めません。"_s);
        }
        // The closed dialog goes with the next deferred delete.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w.settingsDialog());
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        // No backup is half written while the folder is looked at: the window's end waits for it.
        window_.reset();
        QCOMPARE(entriesOf(dir_->path()), (QStringList{u"BackUp.txt"_s, u"option.ini"_s}));
        QVERIFY(settings->afterOk(ini, settingsBefore));
    }
};

QTEST_MAIN(tst_Faults)
#include "tst_faults.moc"
