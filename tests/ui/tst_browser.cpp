#include "main_window_suite.h"
#include "ui/document_box.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/folder_list.h"
#include "ui/form1.h"
#include "ui/japanese_ui.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <memory>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace {

QStringList texts(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

// A file list entry by its name, which is one of its own in one folder.
QListWidgetItem* fileEntry(QListWidget& list, const QString& name) {
    const QList<QListWidgetItem*> found = list.findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
}

// A folder list entry by its path: an ancestor may carry the same name as a folder below it.
QListWidgetItem* folderEntry(QListWidget& list, const QString& path) {
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->data(FolderList::PathRole).toString() == path) return list.item(i);
    return nullptr;
}

// Hides an entry as the platform does: a leading dot does on Linux; on Windows it hides nothing, the
// attribute does.
bool hide(const QString& path) {
#ifdef _WIN32
    return SetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()), FILE_ATTRIBUTE_HIDDEN);
#else
    return QFileInfo(path).fileName().startsWith(u'.');
#endif
}

QPoint placeOf(QListWidget& list, QListWidgetItem* item) {
    list.scrollToItem(item);
    return list.visualItemRect(item).center();
}

void click(QListWidget& list, QListWidgetItem* item) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, placeOf(list, item));
}

// What a person's double-click delivers: press, release, double-click press, release.
void doubleClick(QListWidget& list, QListWidgetItem* item) {
    const QPoint at = placeOf(list, item);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class tst_Browser : public MainWindowSuite {
    Q_OBJECT

    QString work_;
    // The root of the drive the test's folders are on, as the lists show it: / or C:\ .
    const QString root_ = QDir::toNativeSeparators(QDir::rootPath());
    const QChar separator_ = QDir::separator();

    // A path in the test's folder in the platform's form, as the lists hold it.
    QString at(const QString& relative) const { return QDir::toNativeSeparators(dir_->filePath(relative)); }
    // The parts of a folder's path below the root.
    QStringList partsOf(const QString& folder) const {
        return folder.mid(root_.size()).split(separator_, Qt::SkipEmptyParts);
    }
    void write(const QString& relative, const QByteArray& bytes = "x") {
        QFile f(at(relative));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void makeFolder(const QString& relative) { QVERIFY(QDir().mkpath(at(relative))); }

    // work/ is the process's current directory as the window is told it.
    void makeTree() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        work_ = at(u"work"_s);
        for (const char16_t* folder : {u"work/sub", u"work/Zeta", u"work/.dotdir", u"vol/inner"})
            makeFolder(QString::fromUtf16(folder));
        for (const char16_t* file :
             {u"work/b.txt", u"work/A.TXT", u"work/.hidden.txt", u"work/notes.ini", u"work/README",
              u"work/list.asx", u"work/sub/inner.txt", u"vol/vol.txt", u"vol/inner/deep.txt"})
            write(QString::fromUtf16(file));
        write(u"work/メモ.txt"_s, "first\r\nsecond");
        for (const char16_t* hidden : {u"work/.dotdir", u"work/.hidden.txt"})
            QVERIFY(hide(at(QString::fromUtf16(hidden))));
    }

    Form1& open(const QString& currentDirectory, std::vector<Volume> volumes) {
        window_ = makeMainWindow({dir_->path(), currentDirectory, std::move(volumes)});
        [&] { QVERIFY(QApplication::activeWindow() == window_.get()); }();
        return *window_;
    }
    Form1& open() { return open(work_, {{root_.toStdString(), ""}}); }
    std::string root(const QString& relative) const { return (at(relative) + separator_).toStdString(); }
    void press(Qt::Key key) { QTest::keyClick(window_.get(), key); }

  private slots:
    void initTestCase() { QVERIFY(installJapaneseTranslation()); }

    void init() { makeTree(); }

    void cleanup() { closeAndCheckNoneLeftOpen(); }

    void startsOnTheCurrentDirectory() {
        open();
        QCOMPARE(control<DriveList>("Drive1")->currentText(), root_);
        QCOMPARE(control<DriveList>("Drive1")->drive(), root_);
        QCOMPARE(control<FolderList>("Dir1")->path(), work_);
        QCOMPARE(control<FileList>("File1")->path(), work_);
        QCOMPARE(control<FileList>("File1")->pattern(), u"*.txt"_s);
        QCOMPARE(texts(*control<FileList>("File1")), (QStringList{u"A.TXT"_s, u"b.txt"_s, u"メモ.txt"_s}));
        QCOMPARE(control<FileList>("File1")->fileName(), QString());
        QCOMPARE(control<QLineEdit>("txtFileName")->text(), u"【ファイル名】.txt"_s);

        // The ancestors from the root down, the current folder, then its subfolders one step deeper.
        const QStringList parts = partsOf(work_);
        QStringList expected{root_};
        expected << parts << u"sub"_s << u"Zeta"_s;
        QCOMPARE(texts(*control<FolderList>("Dir1")), expected);
        for (int i = 0; i < control<FolderList>("Dir1")->count(); ++i)
            QCOMPARE(control<FolderList>("Dir1")->item(i)->data(FolderList::DepthRole).toInt(),
                     std::min<int>(i, parts.size() + 1));
        QCOMPARE(control<FolderList>("Dir1")->currentItem()->text(), u"work"_s);
        QCOMPARE(control<FolderList>("Dir1")->item(0)->data(FolderList::PathRole).toString(), root_);
        QCOMPARE(folderEntry(*control<FolderList>("Dir1"), at(u"work/sub"_s))
                     ->data(FolderList::PathRole)
                     .toString(),
                 at(u"work/sub"_s));
    }

    void pathKeepsTheSeparatorOnlyAtTheRoot() {
        open();
        QSignalSpy changed(control<FolderList>("Dir1"), &FolderList::Change);
        QVERIFY(control<FolderList>("Dir1")->setPath(at(u"work/sub/"_s)));
        QCOMPARE(control<FolderList>("Dir1")->path(), at(u"work/sub"_s));
        QVERIFY(control<FolderList>("Dir1")->setPath(root_));
        QCOMPARE(control<FolderList>("Dir1")->path(), root_);
        QCOMPARE(control<FileList>("File1")->path(), root_);
        QCOMPARE(changed.count(), 2);

        // A file or a missing folder in place of a folder: refused, nothing changes.
        for (const QString& unreadable : {at(u"work/b.txt"_s), at(u"missing"_s)}) {
            QVERIFY(!control<FolderList>("Dir1")->setPath(unreadable));
            QCOMPARE(control<FolderList>("Dir1")->path(), root_);
        }
        QCOMPARE(changed.count(), 2);
        QCOMPARE(control<FolderList>("Dir1")->item(0)->text(), root_);
    }

    void walksFromTheRootByDoubleClickAndEnter() {
        open();
        QVERIFY(control<FolderList>("Dir1")->setPath(root_));
        QSignalSpy changed(control<FolderList>("Dir1"), &FolderList::Change);
        const QStringList parts = partsOf(work_);
        for (int i = 0; i < parts.size(); ++i) {
            const QString path = root_ + parts.mid(0, i + 1).join(separator_);
            QListWidgetItem* next = folderEntry(*control<FolderList>("Dir1"), path);
            QVERIFY2(next, qPrintable(path));
            if (i % 2 == 0) {
                doubleClick(*control<FolderList>("Dir1"), next);
            } else {
                click(*control<FolderList>("Dir1"), next);
                QTest::keyClick(control<FolderList>("Dir1"), Qt::Key_Return);
            }
            QCOMPARE(control<FolderList>("Dir1")->path(), path);
            QCOMPARE(control<FileList>("File1")->path(), control<FolderList>("Dir1")->path());
            QCOMPARE(changed.count(), i + 1);
        }
        QCOMPARE(texts(*control<FileList>("File1")), (QStringList{u"A.TXT"_s, u"b.txt"_s, u"メモ.txt"_s}));

        // Up again through an ancestor entry.
        doubleClick(*control<FolderList>("Dir1"), control<FolderList>("Dir1")->item(0));
        QCOMPARE(control<FolderList>("Dir1")->path(), root_);
    }

    void selectingAFolderOnlyShowsTheHint() {
        Form1& w = open();
        QSignalSpy clicked(control<FolderList>("Dir1"), &FolderList::Click);
        QSignalSpy changed(control<FolderList>("Dir1"), &FolderList::Change);
        click(*control<FolderList>("Dir1"), folderEntry(*control<FolderList>("Dir1"), at(u"work/sub"_s)));
        QCOMPARE(w.statusText(), u"フォルダを指定してください。"_s);
        QCOMPARE(control<FolderList>("Dir1")->path(), work_);
        QCOMPARE(texts(*control<FileList>("File1")), (QStringList{u"A.TXT"_s, u"b.txt"_s, u"メモ.txt"_s}));

        w.setStatusHint(QString());
        QTest::keyClick(control<FolderList>("Dir1"), Qt::Key_Down);
        QCOMPARE(control<FolderList>("Dir1")->currentItem()->text(), u"Zeta"_s);
        QCOMPARE(w.statusText(), u"フォルダを指定してください。"_s);
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(changed.count(), 0);

        // Rebuilding the list by code selects the current folder without a Click.
        QVERIFY(control<FolderList>("Dir1")->setPath(at(u"work/sub"_s)));
        QCOMPARE(clicked.count(), 2);
    }

    void aFileClickCopiesItsNameAndADoubleClickLoadsIt() {
        Form1& w = open();
        QStringList order;
        connect(control<FileList>("File1"), &FileList::Click, this,
                [&] { order << u"Click "_s + control<QLineEdit>("txtFileName")->text(); });
        connect(control<FileList>("File1"), &FileList::DblClick, this,
                [&] { order << u"DblClick "_s + control<QLineEdit>("txtFileName")->text(); });

        click(*control<FileList>("File1"), fileEntry(*control<FileList>("File1"), u"b.txt"_s));
        QCOMPARE(w.statusText(), u"ダブルクリックでファイルオープン。"_s);
        QCOMPARE(control<QLineEdit>("txtFileName")->text(), u"b.txt"_s);
        QTest::keyClick(control<FileList>("File1"), Qt::Key_Up);
        QCOMPARE(control<QLineEdit>("txtFileName")->text(), u"A.TXT"_s);
        QTest::keyClick(control<FileList>("File1"), Qt::Key_End);
        QCOMPARE(control<QLineEdit>("txtFileName")->text(), u"メモ.txt"_s);
        QCOMPARE(order, (QStringList{u"Click b.txt"_s, u"Click A.TXT"_s, u"Click メモ.txt"_s}));

        order.clear();
        doubleClick(*control<FileList>("File1"), fileEntry(*control<FileList>("File1"), u"b.txt"_s));
        QCOMPARE(order, (QStringList{u"Click b.txt"_s, u"DblClick b.txt"_s}));

        // A double-click that arrives without its first press still names the file before loading.
        order.clear();
        QTest::mouseDClick(
            control<FileList>("File1")->viewport(), Qt::LeftButton, {},
            placeOf(*control<FileList>("File1"), fileEntry(*control<FileList>("File1"), u"メモ.txt"_s)));
        QTest::mouseRelease(control<FileList>("File1")->viewport(), Qt::LeftButton);
        QCOMPARE(order, (QStringList{u"Click メモ.txt"_s, u"DblClick メモ.txt"_s}));
        QCOMPARE(control<DocumentBox>("txtDisplayBox")->documentText(), u"first\r\nsecond\r\n");
    }

    // Enter on a file loads it as a double-click does: on the one the arrow keys reached, and on the
    // one the focus lands on unselected, which it names first.
    void enterInTheFileListLoads() {
        open();
        QStringList order;
        auto* list = control<FileList>("File1");
        connect(list, &FileList::Click, this,
                [&] { order << u"Click "_s + control<QLineEdit>("txtFileName")->text(); });
        connect(list, &FileList::DblClick, this,
                [&] { order << u"DblClick "_s + control<QLineEdit>("txtFileName")->text(); });
        list->setFocus();
        QVERIFY(list->currentItem() && !list->currentItem()->isSelected());
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(order, (QStringList{u"Click A.TXT"_s, u"DblClick A.TXT"_s}));
        QCOMPARE(control<DocumentBox>("txtDisplayBox")->documentText(), u"x\r\n");

        order.clear();
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(order, (QStringList{u"Click メモ.txt"_s, u"DblClick メモ.txt"_s}));
        QCOMPARE(control<DocumentBox>("txtDisplayBox")->documentText(), u"first\r\nsecond\r\n");
    }

    // Two long Japanese names that differ only at their ends look alike in the narrow lists; each
    // entry's tool tip holds its whole name, in the folder list as in the file list.
    void toolTipsHoldTheWholeName() {
        const QString common = u"2026年12月26日_営業部_定例会議_議事録_"_s;
        for (const QString& end : {u"最終版"_s, u"修正版"_s}) {
            makeFolder(u"work/"_s + common + end);
            write(u"work/"_s + common + end + u".txt"_s);
        }
        open();
        const auto tipOf = [](QListWidget& list, QListWidgetItem* item) {
            QToolTip::hideText();
            const QPoint at = placeOf(list, item);
            QHelpEvent hover(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(list.viewport(), &hover);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        for (const QString& end : {u"最終版"_s, u"修正版"_s}) {
            auto* files = control<FileList>("File1");
            const QString file = common + end + u".txt"_s;
            QVERIFY(fileEntry(*files, file));
            QVERIFY(files->visualItemRect(fileEntry(*files, file)).width() <
                    files->fontMetrics().horizontalAdvance(file));
            QCOMPARE(tipOf(*files, fileEntry(*files, file)), file);
            auto* folders = control<FolderList>("Dir1");
            const QString folder = common + end;
            QVERIFY(folderEntry(*folders, at(u"work/"_s + folder)));
            QCOMPARE(tipOf(*folders, folderEntry(*folders, at(u"work/"_s + folder))), folder);
        }
        QCOMPARE(tipOf(*control<FileList>("File1"), fileEntry(*control<FileList>("File1"), u"b.txt"_s)),
                 u"b.txt"_s);
        QToolTip::hideText();
    }

    // A save that lands in the folder the file list shows puts the file in the list at once and
    // selects it there; one that lands elsewhere, through a name with a folder, leaves the list be.
    // The file name box keeps what it holds either way.
    void aFileJustSavedIsListedAndSelected_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("selected");
        QTest::newRow("into the shown folder")
            << u"2026年12月26日_議事録.txt"_s
            << QStringList{u"2026年12月26日_議事録.txt"_s, u"A.TXT"_s, u"b.txt"_s, u"メモ.txt"_s}
            << u"2026年12月26日_議事録.txt"_s;
        QTest::newRow("a name the pattern hides")
            << u"new.ini"_s << QStringList{u"A.TXT"_s, u"b.txt"_s, u"メモ.txt"_s} << QString();
        QTest::newRow("into a subfolder") << u"sub"_s + QDir::separator() + u"other.txt"_s
                                          << QStringList{u"A.TXT"_s, u"b.txt"_s, u"メモ.txt"_s} << u"b.txt"_s;
    }
    void aFileJustSavedIsListedAndSelected() {
        QFETCH(QString, name);
        QFETCH(QStringList, listed);
        QFETCH(QString, selected);
        open();
        auto* list = control<FileList>("File1");
        click(*list, fileEntry(*list, u"b.txt"_s));
        QSignalSpy clicks(list, &FileList::Click);
        control<QLineEdit>("txtFileName")->setText(name);
        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"memo");
        BoxAnswer yes(QMessageBox::YesRole);
        trigger("file_save");
        QCOMPARE(yes.count(), 1);
        QCOMPARE(readFileBytes(at(u"work/"_s + name)), QByteArray("memo\r\n"));

        QCOMPARE(texts(*list), listed);
        QCOMPARE(list->fileName(), selected);
        if (!selected.isEmpty()) QCOMPARE(list->currentItem()->text(), selected);
        QCOMPARE(control<QLineEdit>("txtFileName")->text(), name);
        QCOMPARE(clicks.count(), 0);
    }

    void theFileNameBoxSurvivesChangesOfFolderAndPattern() {
        open();
        click(*control<FileList>("File1"), fileEntry(*control<FileList>("File1"), u"b.txt"_s));
        doubleClick(*control<FolderList>("Dir1"),
                    folderEntry(*control<FolderList>("Dir1"), at(u"work/sub"_s)));
        QCOMPARE(control<FileList>("File1")->path(), at(u"work/sub"_s));
        QCOMPARE(texts(*control<FileList>("File1")), QStringList{u"inner.txt"_s});
        QCOMPARE(control<QLineEdit>("txtFileName")->text(), u"b.txt"_s);
        press(Qt::Key_F9);
        QCOMPARE(control<QLineEdit>("txtFileName")->text(), u"b.txt"_s);
        press(Qt::Key_F5);
        QCOMPARE(control<QLineEdit>("txtFileName")->text(), u"b.txt"_s);
    }

    void thePatternItemsAndRefresh() {
        open();
        press(Qt::Key_F9);
        QCOMPARE(control<FileList>("File1")->pattern(), u"*.*"_s);
        QCOMPARE(
            texts(*control<FileList>("File1")),
            (QStringList{u"A.TXT"_s, u"b.txt"_s, u"list.asx"_s, u"notes.ini"_s, u"README"_s, u"メモ.txt"_s}));
        press(Qt::Key_F7);
        QCOMPARE(texts(*control<FileList>("File1")), QStringList{u"notes.ini"_s});
        press(Qt::Key_F8);
        QCOMPARE(texts(*control<FileList>("File1")), QStringList{u"list.asx"_s});
        press(Qt::Key_F6);
        QCOMPARE(texts(*control<FileList>("File1")), (QStringList{u"A.TXT"_s, u"b.txt"_s, u"メモ.txt"_s}));

        // A file made since the last reading shows after a refresh, and the pattern stays.
        write(u"work/c.txt"_s);
        QCOMPARE(texts(*control<FileList>("File1")), (QStringList{u"A.TXT"_s, u"b.txt"_s, u"メモ.txt"_s}));
        press(Qt::Key_F5);
        QCOMPARE(control<FileList>("File1")->pattern(), u"*.txt"_s);
        QCOMPARE(texts(*control<FileList>("File1")),
                 (QStringList{u"A.TXT"_s, u"b.txt"_s, u"c.txt"_s, u"メモ.txt"_s}));

        // From "*.*" the refresh passes through "*.txt" and comes back.
        press(Qt::Key_F9);
        write(u"work/new.dat"_s);
        QSignalSpy reread(control<FileList>("File1")->model(), &QAbstractItemModel::rowsInserted);
        press(Qt::Key_F5);
        QCOMPARE(reread.count(), 2);
        QCOMPARE(control<FileList>("File1")->pattern(), u"*.*"_s);
        QVERIFY(texts(*control<FileList>("File1")).contains(u"new.dat"_s));

        // A pattern outside the refresh table: refresh reads nothing again.
        control<FileList>("File1")->setPattern(u"*.dat"_s);
        write(u"work/later.dat"_s);
        press(Qt::Key_F5);
        QCOMPARE(texts(*control<FileList>("File1")), QStringList{u"new.dat"_s});
    }

    void choosingADriveMovesBothLists() {
        open(work_, {{root_.toStdString(), ""}, {root(u"vol"_s), "データ"}});
        QCOMPARE(control<DriveList>("Drive1")->itemText(1), at(u"vol/ [データ]"_s));
        QSignalSpy driveChanged(control<DriveList>("Drive1"), &DriveList::Change);
        QTest::keyClick(control<DriveList>("Drive1"), Qt::Key_Down);
        QCOMPARE(driveChanged.count(), 1);
        QCOMPARE(control<DriveList>("Drive1")->drive(), at(u"vol/"_s));
        QCOMPARE(control<FolderList>("Dir1")->path(), at(u"vol"_s));
        QCOMPARE(texts(*control<FileList>("File1")), QStringList{u"vol.txt"_s});

        // Back on the drive of the current directory: that directory again, not the drive's root.
        QTest::keyClick(control<DriveList>("Drive1"), Qt::Key_Up);
        QCOMPARE(control<FolderList>("Dir1")->path(), work_);
        QCOMPARE(control<FileList>("File1")->path(), work_);
        QCOMPARE(driveChanged.count(), 2);
    }

    void theCurrentFolderOfADriveFollowsTheLongestRoot() {
        // The current directory lies on both roots as text; the longer one holds it.
        open(at(u"vol/inner"_s), {{root_.toStdString(), ""}, {root(u"vol"_s), ""}});
        QCOMPARE(control<DriveList>("Drive1")->currentIndex(), 1);
        QTest::keyClick(control<DriveList>("Drive1"), Qt::Key_Up);
        QCOMPARE(control<FolderList>("Dir1")->path(), root_);
        QTest::keyClick(control<DriveList>("Drive1"), Qt::Key_Down);
        QCOMPARE(control<FolderList>("Dir1")->path(), at(u"vol/inner"_s));
        QCOMPARE(texts(*control<FileList>("File1")), QStringList{u"deep.txt"_s});
    }

    void aDriveThatCannotBeReadShowsTheMessageOnce() {
        open(work_, {{root_.toStdString(), ""}, {root(u"absent"_s), ""}});
        click(*control<FileList>("File1"), fileEntry(*control<FileList>("File1"), u"b.txt"_s));
        BoxAnswer ok(QMessageBox::AcceptRole);
        QTest::keyClick(control<DriveList>("Drive1"), Qt::Key_Down);
        const BoxSeen& seen = ok.seen();
        QVERIFY(seen.shown);
        QCOMPARE(ok.count(), 1);
        QCOMPARE(seen.text, u"メディアを挿入してください"_s);
        QCOMPARE(seen.title, u"ヌペカ"_s);
        QCOMPARE(seen.buttons.size(), 1);

        QCOMPARE(control<DriveList>("Drive1")->currentIndex(), 1);
        QCOMPARE(control<DriveList>("Drive1")->drive(), at(u"absent/"_s));
        QCOMPARE(control<FolderList>("Dir1")->path(), work_);
        QCOMPARE(control<FileList>("File1")->path(), work_);
        QCOMPARE(texts(*control<FileList>("File1")), (QStringList{u"A.TXT"_s, u"b.txt"_s, u"メモ.txt"_s}));
        QCOMPARE(control<QLineEdit>("txtFileName")->text(), u"b.txt"_s);
    }

    void aFolderThatVanishesLeavesTheListsUsable() {
        open();
        QSignalSpy changed(control<FolderList>("Dir1"), &FolderList::Change);
        // Opening an entry whose folder is gone leaves everything as it was.
        QVERIFY(QDir(at(u"work/Zeta"_s)).removeRecursively());
        doubleClick(*control<FolderList>("Dir1"),
                    folderEntry(*control<FolderList>("Dir1"), at(u"work/Zeta"_s)));
        QCOMPARE(control<FolderList>("Dir1")->path(), work_);
        QCOMPARE(changed.count(), 0);
        QVERIFY(folderEntry(*control<FolderList>("Dir1"), at(u"work/sub"_s)));

        // The shown folder itself gone: the file list is empty after a refresh, and the folder list
        // still leads back up.
        doubleClick(*control<FolderList>("Dir1"),
                    folderEntry(*control<FolderList>("Dir1"), at(u"work/sub"_s)));
        QVERIFY(QDir(at(u"work/sub"_s)).removeRecursively());
        press(Qt::Key_F5);
        QCOMPARE(control<FileList>("File1")->count(), 0);
        QCOMPARE(control<FolderList>("Dir1")->path(), at(u"work/sub"_s));
        doubleClick(*control<FolderList>("Dir1"), folderEntry(*control<FolderList>("Dir1"), work_));
        QCOMPARE(control<FolderList>("Dir1")->path(), work_);
        QCOMPARE(texts(*control<FileList>("File1")), (QStringList{u"A.TXT"_s, u"b.txt"_s, u"メモ.txt"_s}));
    }
};

QTEST_MAIN(tst_Browser)
#include "tst_browser.moc"
