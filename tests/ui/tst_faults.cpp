// The real main window against faults from outside: a full disk, places a save cannot write,
// files a load must refuse or survive, and settings files that are no settings.

#include "app/form1.h"
#include "browser/folder_list.h"
#include "document/document_file.h"
#include "document/text_box.h"
#include "settings/backup_timer.h"
#include "settings/settings_dialog.h"
#include "suite_support.h"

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

} // namespace

class tst_Faults : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Form1> window_;
    QStringList mounts_;
    // Members, since an armed answer looks for its box until its time is up.
    BoxSeen question_, failure_, seen_;

    Form1& open(const QString& currentDirectory = {}) {
        window_ = std::make_unique<Form1>(Form1::Places{
            dir_->path(), currentDirectory.isEmpty() ? dir_->path() : currentDirectory, {{"/", ""}}});
        window_->setEndProcess([] {});
        window_->show();
        return *window_;
    }
    QAction* action(const char16_t* name) { return window_->findChild<QAction*>(QString::fromUtf16(name)); }

    // A small file system of its own for one test; false (with the reason in skipReason) where
    // this process may not mount one.
    bool mountSmallDisk(const QString& folder, const char* options, QString& skipReason) {
        if (geteuid() != 0) {
            skipReason = u"mounting a small file system needs root"_s;
            return false;
        }
        if (!QDir().mkpath(folder) ||
            mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options) != 0) {
            skipReason =
                u"this system refused to mount a tmpfs: "_s + QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        mounts_ << folder;
        return true;
    }
    // Fills the disk to leave about free bytes.
    static bool leaveFree(const QString& disk, qint64 free) {
        QFile filler(disk + u"/filler"_s);
        if (!filler.open(QIODevice::WriteOnly)) return false;
        const QByteArray block(1024, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        // Give back what must stay free, in whole pages.
        return filler.resize(std::max<qint64>(0, filler.size() - free));
    }

    // Save from the menu, answering Yes and then the failure message if one comes within wait. The
    // overwrite question lands in question_, the failure message in failure_.
    void saveFromMenu(Form1& w, int wait = 300) {
        question_ = failure_ = {};
        answerNextBox(question_, QMessageBox::YesRole, &w,
                      [this, &w, wait] { answerNextBox(failure_, QMessageBox::AcceptRole, &w, {}, wait); });
        action(u"file_save")->trigger();
        QTest::qWait(wait + 50);
    }
    const BoxSeen& loadFromMenu(Form1& w) {
        seen_ = {};
        answerNextBox(seen_, QMessageBox::AcceptRole, &w, {}, 300);
        action(u"file_open")->trigger();
        QTest::qWait(350);
        return seen_;
    }

  private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        if (window_) window_->close();
        window_.reset();
        // Lazily, so a file still open somewhere cannot keep the mount behind.
        for (const QString& m : std::as_const(mounts_))
            umount2(QFile::encodeName(m).constData(), MNT_DETACH);
        mounts_.clear();
        if (dir_) {
            QFile::setPermissions(dir_->filePath(u"closed"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::setPermissions(dir_->filePath(u"read-only.txt"_s), QFile::ReadOwner | QFile::WriteOwner);
        }
        dir_.reset();
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName() + u" left open"_s));
    }

    // The new text is larger than what is free even after the old file would be emptied: a writer
    // that empties the file before writing leaves it cut short here.
    void menuSaveOnAFullDiskKeepsTheEarlierFile() {
        const QString disk = dir_->filePath(u"disk"_s);
        QString reason;
        if (!mountSmallDisk(disk, "size=64k,mode=0755", reason)) QSKIP(qPrintable(reason));
        const QByteArray earlier = QByteArray::fromStdString(documentFileBytes(memoOfBytes(8 << 10)));
        QVERIFY(writeFileBytes(disk + u"/memo.txt"_s, earlier));
        QVERIFY(leaveFree(disk, 16 << 10));
        const QStringList before = entriesOf(disk);

        Form1& w = open();
        QVERIFY(w.Dir1->setPath(disk));
        w.txtFileName->setText(u"memo.txt"_s);
        const std::u16string text = memoOfBytes(40 << 10);
        w.txtDisplayBox->setDocumentText(text);
        saveFromMenu(w);
        QCOMPARE(question_.text, overwriteQuestion);
        const BoxSeen& failure = failure_;
        QVERIFY(failure.shown);
        QCOMPARE(failure.text, saveFailed);
        QCOMPARE(failure.buttons.size(), 1);
        QVERIFY(readFileBytes(disk + u"/memo.txt"_s) == earlier);
        QCOMPARE(entriesOf(disk), before);
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QVERIFY(!w.isBusy());
        QVERIFY(w.txtDisplayBox->documentText() == text);

        // Through a link from another folder: the temporary file goes beside the real file, on the
        // full disk, and goes again.
        QVERIFY(QFile::link(disk + u"/memo.txt"_s, dir_->filePath(u"link.txt"_s)));
        const QStringList linkFolder = entriesOf(dir_->path());
        QVERIFY(w.Dir1->setPath(dir_->path()));
        w.txtFileName->setText(u"link.txt"_s);
        saveFromMenu(w);
        QCOMPARE(question_.text, overwriteQuestion);
        QCOMPARE(failure_.text, saveFailed);
        QVERIFY(readFileBytes(disk + u"/memo.txt"_s) == earlier);
        QCOMPARE(entriesOf(disk), before);
        QCOMPARE(entriesOf(dir_->path()), linkFolder);

        // With room again, the same save goes through.
        QVERIFY(QFile::remove(disk + u"/filler"_s));
        saveFromMenu(w);
        QCOMPARE(question_.text, overwriteQuestion);
        QVERIFY(!failure_.shown);
        QVERIFY(readFileBytes(disk + u"/memo.txt"_s) == QByteArray::fromStdString(documentFileBytes(text)));
    }

    void backupTickOnAFullDiskIsSilentAndKeepsTheEarlierBackup() {
        const QString disk = dir_->filePath(u"disk"_s);
        QString reason;
        if (!mountSmallDisk(disk, "size=64k,mode=0755", reason)) QSKIP(qPrintable(reason));
        const QByteArray earlier = QByteArray::fromStdString(documentFileBytes(memoOfBytes(8 << 10)));
        QVERIFY(writeFileBytes(disk + u"/BackUp.txt"_s, earlier));
        QVERIFY(leaveFree(disk, 16 << 10));
        const QStringList before = entriesOf(disk);
        QVERIFY(writeFileBytes(dir_->filePath(u"option.ini"_s), "[Data]\r\nCheck=1\r\nTime=20\r\n"));

        Form1& w = open(disk);
        w.txtDisplayBox->setDocumentText(memoOfBytes(40 << 10));
        QSignalSpy ticks(w.Timer1, &BackupTimer::Timer);
        seen_ = {};
        answerNextBox(seen_, QMessageBox::AcceptRole, &w, {}, 300);
        w.load();
        QTRY_VERIFY(ticks.count() >= 5);
        QTest::qWait(350);
        QVERIFY(!seen_.shown);
        QVERIFY(w.Timer1->isEnabled());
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
        w.txtDisplayBox->setDocumentText(u"memo\r\n");
        QSignalSpy ticks(w.Timer1, &BackupTimer::Timer);
        seen_ = {};
        answerNextBox(seen_, QMessageBox::AcceptRole, &w, {}, 300);
        w.load();
        QTRY_VERIFY(ticks.count() >= 3);
        QTest::qWait(350);
        QVERIFY(!seen_.shown);
        QVERIFY(w.Timer1->isEnabled());
        QVERIFY(readFileBytes(precious) == earlier);

        w.txtFileName->setText(u"memo.txt"_s);
        saveFromMenu(w);
        QCOMPARE(question_.text, overwriteQuestion);
        QVERIFY(failure_.shown);
        QCOMPARE(failure_.text, saveFailed);
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QVERIFY(readFileBytes(precious) == earlier);

        w.txtFileName->setText(u"mine.txt"_s);
        saveFromMenu(w);
        QCOMPARE(question_.text, overwriteQuestion);
        QVERIFY(!failure_.shown);
        QCOMPARE(readFileBytes(precious), QByteArray("memo\r\n\r\n"));

        QCOMPARE(entriesOf(shared), before);
        for (const QString& link : before)
            QCOMPARE(QFileInfo(shared + u'/' + link).symLinkTarget(), precious);
        QCOMPARE(entriesOf(dir_->path()), (QStringList{u"option.ini"_s, u"precious.txt"_s, u"shared"_s}));
    }

    void saveThatCannotWriteShowsTheMessageAndLeavesNoTemporaryFile_data() {
        QTest::addColumn<QString>("place");
        QTest::newRow("read-only target") << u"read-only"_s;
        QTest::newRow("target that is a folder") << u"folder"_s;
        QTest::newRow("folder without write access for a new file") << u"closed"_s;
        QTest::newRow("path through a missing folder") << u"missing"_s;
        QTest::newRow("name longer than the file system allows") << u"long"_s;
    }
    void saveThatCannotWriteShowsTheMessageAndLeavesNoTemporaryFile() {
        QFETCH(QString, place);
        const QString folder = dir_->path();
        const QByteArray earlier = "earlier\r\n";
        QString folderShown = folder;
        QString name;
        if (place == u"read-only") {
            QVERIFY(writeFileBytes(folder + u"/read-only.txt"_s, earlier));
            // No write bit at all: read-only for the editor, for root too.
            QVERIFY(QFile::setPermissions(folder + u"/read-only.txt"_s, QFile::ReadOwner | QFile::ReadGroup));
            name = u"read-only.txt"_s;
        } else if (place == u"folder") {
            QVERIFY(QDir(folder).mkdir(u"memo.txt"_s));
            name = u"memo.txt"_s;
        } else if (place == u"closed") {
            folderShown = folder + u"/closed"_s;
            QString reason;
            // Root writes through any mode bits; a read-only mount holds for root too.
            if (geteuid() == 0) {
                if (!mountSmallDisk(folderShown, "size=64k,mode=0755", reason)) QSKIP(qPrintable(reason));
                QVERIFY(mount(nullptr, QFile::encodeName(folderShown).constData(), nullptr,
                              MS_REMOUNT | MS_RDONLY, nullptr) == 0);
            } else {
                QVERIFY(QDir(folder).mkdir(u"closed"_s));
                QVERIFY(QFile::setPermissions(folderShown, QFile::ReadOwner | QFile::ExeOwner));
            }
            name = u"new.txt"_s;
        } else if (place == u"missing") {
            name = u"missing/memo.txt"_s;
        } else {
            name = QString(300, u'a') + u".txt"_s;
        }
        const QStringList before = entriesOf(folder);
        const QStringList beforeShown = entriesOf(folderShown);

        Form1& w = open();
        QVERIFY(w.Dir1->setPath(folderShown));
        w.txtFileName->setText(name);
        w.txtDisplayBox->setDocumentText(u"new text\r\n");
        saveFromMenu(w);
        QCOMPARE(question_.text, overwriteQuestion);
        const BoxSeen& failure = failure_;
        QVERIFY(failure.shown);
        QCOMPARE(failure.text, saveFailed);
        QVERIFY(!failure.overrideCursorBusy);
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QCOMPARE(entriesOf(folder), before);
        QCOMPARE(entriesOf(folderShown), beforeShown);
        if (place == u"read-only") QCOMPARE(readFileBytes(folder + u"/read-only.txt"_s), earlier);
        if (place == u"folder") QVERIFY(QDir(folder + u"/memo.txt"_s).isEmpty());
    }

    void loadRefusesOrReadsWholeAndNeverHangs_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("loads");
        QTest::newRow("1 GB file") << u"huge"_s << false;
        QTest::newRow("binary with NUL bytes") << u"binary"_s << true;
        QTest::newRow("one 50 MB line without line ends") << u"long line"_s << true;
        QTest::newRow("FIFO without a writer") << u"fifo"_s << false;
        QTest::newRow("endless device") << u"device"_s << false;
        QTest::newRow("folder") << u"folder"_s << false;
    }
    void loadRefusesOrReadsWholeAndNeverHangs() {
        QFETCH(QString, kind);
        QFETCH(bool, loads);
        const QString path = dir_->filePath(u"file.txt"_s);
        const QByteArray pathBytes = QFile::encodeName(path);
        if (kind == u"huge") {
            // Sparse: the size is what a load must refuse, before it reads any of it.
            QVERIFY(writeFileBytes(path, {}));
            QVERIFY(QFile(path).resize(qint64(1) << 30));
        } else if (kind == u"binary") {
            QByteArray binary;
            std::mt19937 random(9);
            for (int i = 0; i < 256 * 1024; ++i)
                binary += char(random() % 4 == 0 ? 0 : random());
            QVERIFY(writeFileBytes(path, binary));
        } else if (kind == u"long line") {
            QVERIFY(writeFileBytes(path, QByteArray(50'000'000, 'x')));
        } else if (kind == u"fifo") {
            QCOMPARE(mkfifo(pathBytes.constData(), 0644), 0);
        } else if (kind == u"device") {
            QVERIFY(QFile::link(u"/dev/zero"_s, path));
        } else {
            QVERIFY(QDir(dir_->path()).mkdir(u"file.txt"_s));
        }

        Form1& w = open();
        w.txtFileName->setText(u"file.txt"_s);
        w.txtDisplayBox->setDocumentText(u"earlier\r\n");
        const BoxSeen& seen = loadFromMenu(w);
        QCOMPARE(seen.shown, !loads);
        if (!loads) {
            QCOMPARE(seen.text, loadFailed);
            QVERIFY(w.txtDisplayBox->documentText() == u"earlier\r\n");
        } else {
            const std::optional<std::u16string> expected = readDocumentFile(pathBytes.toStdString());
            QVERIFY(expected);
            QVERIFY(w.txtDisplayBox->documentText() == *expected);
        }
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QVERIFY(!w.isBusy());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Each of these reads as an unusable value: the backup stays on at the interval it had, every
    // tick still writes, and the Settings dialog says the file is missing and shows its layout.
    void settingsFileThatIsNoSettings_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shownTime");
        QTest::newRow("a folder") << u"folder"_s << u"1000"_s;
        QTest::newRow("binary") << u"binary"_s << u"1000"_s;
        QTest::newRow("100 MB long") << u"100 MB"_s << u"1000"_s;
        // Read, but its value keeps only its first 255 bytes, and as a number it is far too large.
        QTest::newRow("a 1 MB line") << u"1 MB line"_s << QString(255, u'9');
    }
    void settingsFileThatIsNoSettings() {
        QFETCH(QString, kind);
        QFETCH(QString, shownTime);
        const QString ini = dir_->filePath(u"option.ini"_s);
        if (kind == u"folder") {
            QVERIFY(QDir(dir_->path()).mkdir(u"option.ini"_s));
        } else if (kind == u"binary") {
            QByteArray binary;
            std::mt19937 random(11);
            for (int i = 0; i < 64 * 1024; ++i)
                binary += char(random());
            QVERIFY(writeFileBytes(ini, binary));
        } else if (kind == u"100 MB") {
            QByteArray huge = "[Data]\r\nCheck=0\r\nTime=5000\r\n";
            huge.append(100 * 1024 * 1024, 'x');
            QVERIFY(writeFileBytes(ini, huge));
        } else {
            QVERIFY(writeFileBytes(ini, "[Data]\r\nCheck=1\r\nTime=" + QByteArray(1'000'000, '9') + "\r\n"));
        }
        const QByteArray settingsBefore = QFileInfo(ini).isFile() ? readFileBytes(ini) : QByteArray();

        Form1& w = open();
        w.txtDisplayBox->setDocumentText(u"memo\r\n");
        w.Timer1->setEnabled(false);
        QVERIFY(w.Timer1->setInterval(20));
        seen_ = {};
        answerNextBox(seen_, QMessageBox::AcceptRole, &w, {}, 300);
        w.load();
        QVERIFY(w.Timer1->isEnabled());
        QCOMPARE(w.Timer1->interval(), 20);
        QSignalSpy ticks(w.Timer1, &BackupTimer::Timer);
        QTRY_VERIFY(ticks.count() >= 3);
        QTest::qWait(350);
        QVERIFY(!seen_.shown);
        QVERIFY(w.Timer1->isEnabled());
        QCOMPARE(w.Timer1->interval(), 20);
        QCOMPARE(readFileBytes(dir_->filePath(u"BackUp.txt"_s)), QByteArray("memo\r\n\r\n"));

        failure_ = {};
        answerNextBox(failure_, QMessageBox::AcceptRole, &w, {}, 300);
        action(u"option_mein")->trigger();
        QTest::qWait(350);
        QVERIFY(failure_.shown);
        QCOMPARE(failure_.text, settingsMissing);
        option1* dialog = w.settingsDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->Check1->checkState(), Qt::Checked);
        QCOMPARE(dialog->Text1->text(), shownTime);
        QVERIFY(w.Timer1->isEnabled());
        QCOMPARE(w.Timer1->interval(), 20);
        if (!settingsBefore.isEmpty()) QVERIFY(readFileBytes(ini) == settingsBefore);

        // OK stores what the dialog shows where the file can take it, and never loses what a file
        // too big to be settings holds.
        seen_ = {};
        answerNextBox(seen_, QMessageBox::AcceptRole, &w, {}, 300);
        QTest::mouseClick(dialog->findChild<QWidget*>(u"cmd_option_ok"_s), Qt::LeftButton);
        QTest::qWait(350);
        QVERIFY(!seen_.shown);
        QVERIFY(!w.settingsDialog());
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        // No backup is half written while the folder is looked at: the window's end waits for it.
        window_.reset();
        QCOMPARE(entriesOf(dir_->path()), (QStringList{u"BackUp.txt"_s, u"option.ini"_s}));
        if (kind == u"folder") {
            QVERIFY(QFileInfo(ini).isDir());
        } else if (kind == u"100 MB") {
            QVERIFY(readFileBytes(ini) == settingsBefore);
        } else if (kind == u"binary") {
            const QByteArray now = readFileBytes(ini);
            QVERIFY(now.startsWith(settingsBefore));
            QCOMPARE(now.mid(settingsBefore.size()), QByteArray("\r\n[Data]\r\nCheck=1\r\nTime=1000\r\n"));
        } else {
            QVERIFY(readFileBytes(ini) == "[Data]\r\nCheck=1\r\nTime=" + QByteArray(255, '9') + "\r\n");
        }
    }
};

QTEST_MAIN(tst_Faults)
#include "tst_faults.moc"
