#include "main_window_suite.h"
#include "ui/about_dialog.h"
#include "ui/document_box.h"
#include "ui/form1.h"
#include "ui/japanese_ui.h"
#include "ui/search_dialog.h"
#include "ui/settings_dialog.h"
#include "ui/toolbar.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>

using namespace Qt::StringLiterals;

class tst_Form1 : public MainWindowSuite {
    Q_OBJECT

    int ended_ = 0;

    Form1& open() {
        MainWindowSuite::open();
        window_->setEndProcess([this] { ++ended_; });
        return *window_;
    }
    void writeSettings(const QByteArray& bytes) {
        QVERIFY(writeFileBytes(dir_->filePath(u"option.ini"_s), bytes));
    }

  private slots:
    void initTestCase() { QVERIFY(installJapaneseTranslation()); }

    void cleanup() {
        closeAndCheckNoneLeftOpen();
        ended_ = 0;
    }

    void startsAtRest() {
        Form1& w = open();
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QCOMPARE(control<QLineEdit>("txtFileName")->text(), u"【ファイル名】.txt"_s);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>("txtFileName"));
        QVERIFY(control<DocumentBox>("txtDisplayBox")->document()->isEmpty());
        QCOMPARE(w.statusText(), QString());
        QCOMPARE(control<QLabel>("Label1")->text(), u"ファイル名："_s);
        QCOMPARE(control<QGroupBox>("Frame_dirve")->title(), u"ドライブ と フォルダ"_s);
        QCOMPARE(control<QGroupBox>("Frame_file")->title(), u"ファイルリスト"_s);
        QCOMPARE(control<QGroupBox>("Frame_txtbox")->title(), u"テキストボックス"_s);
        QVERIFY(control<QLineEdit>("txtFileName")->alignment() & Qt::AlignRight);
        QVERIFY(control<QLabel>("Label1")->alignment() & Qt::AlignRight);
        QCOMPARE(control<DocumentBox>("txtDisplayBox")->lineWrapMode(), QPlainTextEdit::NoWrap);
        const QWidgetList tops = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(tops.begin(), tops.end(), [](QWidget* t) { return t->isVisible(); }), 1);
    }

    void layoutInTwips_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("pixels");
        // 15 twips to a pixel.
        QTest::newRow("Toolbar1") << u"Toolbar1"_s << QRect(0, 0, 392, 27);
        QTest::newRow("Label1") << u"Label1"_s << QRect(16, 44, 65, 17);
        QTest::newRow("txtFileName") << u"txtFileName"_s << QRect(89, 40, 193, 25);
        QTest::newRow("Frame_dirve") << u"Frame_dirve"_s << QRect(8, 72, 201, 153);
        QTest::newRow("Drive1") << u"Drive1"_s << QRect(16, 88, 185, 20);
        QTest::newRow("Dir1") << u"Dir1"_s << QRect(16, 112, 185, 104);
        QTest::newRow("Frame_file") << u"Frame_file"_s << QRect(216, 72, 169, 153);
        QTest::newRow("File1") << u"File1"_s << QRect(224, 88, 153, 126);
        QTest::newRow("Frame_txtbox") << u"Frame_txtbox"_s << QRect(8, 232, 377, 193);
        QTest::newRow("txtDisplayBox") << u"txtDisplayBox"_s << QRect(16, 248, 361, 169);
        QTest::newRow("StatusBar1") << u"StatusBar1"_s << QRect(0, 432, 392, 17);
    }
    void layoutInTwips() {
        QFETCH(QString, name);
        QFETCH(QRect, pixels);
        Form1& w = open();
        auto* control = w.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget(), w.centralWidget());
        QCOMPARE(control->geometry(), pixels);
    }

    void fixedWindowWithMinimiseAndClose() {
        Form1& w = open();
        QCOMPARE(w.centralWidget()->size(), QSize(392, 449));
        QCOMPARE(w.centralWidget()->y(), w.menuBar()->height());
        QCOMPARE(w.minimumSize(), w.maximumSize());
        const Qt::WindowFlags flags = w.windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    }

    void tabOrderAndFocus() {
        Form1& w = open();
        const QList<QWidget*> order = {static_cast<QWidget*>(control<QLineEdit>("txtFileName")),
                                       w.findChild<QWidget*>(u"Drive1"_s),
                                       w.findChild<QWidget*>(u"Dir1"_s),
                                       control<DocumentBox>("txtDisplayBox"),
                                       w.findChild<QWidget*>(u"File1"_s),
                                       control<QLineEdit>("txtFileName")};
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
        QCOMPARE(control<Toolbar>("Toolbar1")->focusPolicy(), Qt::NoFocus);
        QCOMPARE(control<QStatusBar>("StatusBar1")->focusPolicy(), Qt::NoFocus);
        for (QWidget* focusable : order)
            QVERIFY2(!focusable->accessibleName().isEmpty(), qPrintable(focusable->objectName()));
    }

    // What a screen reader announces for the window and each of its controls: the role, the name
    // that says what the control is for, in the window's own words, and for the drive list its drive
    // as the value, not as the name.
    void screenReaderRolesAndNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<QString>("value");
        QTest::newRow("Form1") << u"Form1"_s << int(QAccessible::Window) << u"ヌペカ"_s << QString();
        QTest::newRow("Toolbar1") << u"Toolbar1"_s << int(QAccessible::ToolBar) << u"ツールバー"_s
                                  << QString();
        QTest::newRow("txtFileName") << u"txtFileName"_s << int(QAccessible::EditableText) << u"ファイル名"_s
                                     << u"【ファイル名】.txt"_s;
        QTest::newRow("Drive1") << u"Drive1"_s << int(QAccessible::ComboBox) << u"ドライブ"_s
                                << QDir::toNativeSeparators(QDir::rootPath());
        QTest::newRow("Dir1") << u"Dir1"_s << int(QAccessible::List) << u"フォルダ"_s << QString();
        QTest::newRow("File1") << u"File1"_s << int(QAccessible::List) << u"ファイルリスト"_s << QString();
        QTest::newRow("txtDisplayBox")
            << u"txtDisplayBox"_s << int(QAccessible::EditableText) << u"テキストボックス"_s << QString();
    }
    void screenReaderRolesAndNames() {
        QFETCH(QString, name);
        QFETCH(int, role);
        QFETCH(QString, accessibleName);
        QFETCH(QString, value);
        Form1& w = open();
        QWidget* widget = name == w.objectName() ? &w : w.findChild<QWidget*>(name);
        QVERIFY(widget);
        QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(seen);
        QCOMPARE(int(seen->role()), role);
        QCOMPARE(seen->text(QAccessible::Name), accessibleName);
        if (!value.isEmpty()) QCOMPARE(seen->text(QAccessible::Value), value);
    }

    void menuBar_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("entries"); // name|caption|shortcut, "-name" for a separator
        QTest::newRow("file") << u"file|ファイル(&F)"_s
                              << QStringList{u"file_erase|新規作成(&N)|Ctrl+N"_s,
                                             u"file_open|開く(&O)|Ctrl+O"_s,
                                             u"file_save|保存(&S)|Ctrl+S"_s,
                                             u"-line_1"_s,
                                             u"option_mein|設定|"_s,
                                             u"-line_2"_s,
                                             u"file_exit|終了(&X)|"_s};
        QTest::newRow("Search") << u"Search|検索(&S)"_s << QStringList{u"Search_Search|検索(&F)|Ctrl+F"_s};
        QTest::newRow("jikkou") << u"jikkou|実行"_s
                                << QStringList{u"jikkou_koushin|ファイルリストの更新|F5"_s};
        QTest::newRow("cange") << u"cange|切り替え(&C)"_s
                               << QStringList{u">mode|モード"_s, u">cange_|拡張子"_s};
        QTest::newRow("mode") << u"mode|モード"_s << QStringList{u"mode_change|コンパクトモード|Ctrl+F1"_s};
        QTest::newRow("cange_") << u"cange_|拡張子"_s
                                << QStringList{u"cange_txt|テキストファイル(*.txt)|F6"_s,
                                               u"cange_ini|構成設定(*.ini)|F7"_s,
                                               u"cange_asx|オーディオ/ビデオ再生リスト(*.asx)|F8"_s,
                                               u"cange_all|すべてのファイル(*.*)|F9"_s};
        QTest::newRow("jouhou") << u"jouhou|情報"_s << QStringList{u"jouhou_b|バージョン情報|"_s};
    }
    void menuBar() {
        QFETCH(QString, menu);
        QFETCH(QStringList, entries);
        Form1& w = open();
        const QStringList head = menu.split(u'|');
        auto* m = w.menuBar()->findChild<QMenu*>(head[0]);
        QVERIFY(m);
        QCOMPARE(m->title(), head[1]);
        const QList<QAction*> actions = m->actions();
        QCOMPARE(actions.size(), entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            const QString& e = entries[i];
            QAction* a = actions[i];
            if (e.startsWith(u'-')) {
                QVERIFY(a->isSeparator());
                QCOMPARE(a->objectName(), e.mid(1));
            } else if (e.startsWith(u'>')) {
                const QStringList f = e.mid(1).split(u'|');
                QVERIFY(a->menu());
                QCOMPARE(a->menu()->objectName(), f[0]);
                QCOMPARE(a->text(), f[1]);
            } else {
                const QStringList f = e.split(u'|');
                QCOMPARE(a->objectName(), f[0]);
                QCOMPARE(a->text(), f[1]);
                QCOMPARE(a->shortcut().toString(), f[2]);
                QCOMPARE(a->isEnabled(), f[0] != u"mode_change"_s);
                QVERIFY(a->isVisible());
                QVERIFY(!a->isCheckable());
            }
        }
        // Only the top-level menus of the bar, in order.
        QStringList top;
        for (QAction* a : w.menuBar()->actions())
            top << a->menu()->objectName();
        QCOMPARE(top, (QStringList{u"file"_s, u"Search"_s, u"jikkou"_s, u"cange"_s, u"jouhou"_s}));
    }

    void compactModeIsUnreachable() {
        Form1& w = open();
        QAction* mode = action(u"mode_change");
        QSignalSpy triggered(mode, &QAction::triggered);
        QTest::keyClick(&w, Qt::Key_F1, Qt::ControlModifier);
        mode->trigger(); // a disabled action ignores even this
        QCOMPARE(triggered.count(), 0);
    }

    void statusHintsFollowClicksOnly() {
        Form1& w = open();
        QWidget* client = w.centralWidget();
        QTest::mouseClick(client, Qt::LeftButton, {}, QPoint(300, 32)); // bare background
        QCOMPARE(w.statusText(), u"待機"_s);
        QTest::mouseClick(control<QLineEdit>("txtFileName"), Qt::LeftButton);
        QCOMPARE(w.statusText(), u"ファイル名を入力してください。"_s);
        // The label, a frame's own border, the toolbar and the status bar set nothing.
        QTest::mouseClick(control<QLabel>("Label1"), Qt::LeftButton);
        QTest::mouseClick(control<QGroupBox>("Frame_dirve"), Qt::LeftButton, {}, QPoint(100, 148));
        QTest::mouseClick(control<Toolbar>("Toolbar1"), Qt::LeftButton, {}, QPoint(380, 10));
        QTest::mouseClick(control<QStatusBar>("StatusBar1"), Qt::LeftButton);
        QCOMPARE(w.statusText(), u"ファイル名を入力してください。"_s);
        // Moving on by keyboard shows no hint.
        control<DocumentBox>("txtDisplayBox")->setFocus();
        QTest::keyClick(control<DocumentBox>("txtDisplayBox"), Qt::Key_Tab);
        QCOMPARE(w.statusText(), u"ファイル名を入力してください。"_s);
        QTest::mouseClick(control<DocumentBox>("txtDisplayBox")->viewport(), Qt::LeftButton);
        QCOMPARE(w.statusText(), u"テキストを入力してください。"_s);
        QTest::mouseClick(client, Qt::LeftButton, {}, QPoint(300, 32));
        QCOMPARE(w.statusText(), u"待機"_s);
    }

    void openingMenusKeepsTheStatusText() {
        Form1& w = open();
        w.setStatusHint(u"待機"_s);
        auto* file = w.menuBar()->findChild<QMenu*>(u"file"_s);
        file->popup(w.mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(file, eventBoundMs));
        for (QAction* a : file->actions())
            if (!a->isSeparator()) QTest::mouseMove(file, file->actionGeometry(a).center());
        file->setActiveAction(action(u"file_open"));
        QCOMPARE(w.statusText(), u"待機"_s);
        file->close();
        QCOMPARE(w.statusText(), u"待機"_s);
    }

    void exitAnsweredNoChangesNothing() {
        Form1& w = open();
        control<DocumentBox>("txtDisplayBox")->setPlainText(u"memo"_s);
        BoxAnswer no(QMessageBox::NoRole);
        action(u"file_exit")->trigger();
        QCOMPARE(no.count(), 1);
        const BoxSeen& seen = no.seen();
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, u"ヌペカ"_s);
        QCOMPARE(seen.text, u"保存されていないデータは消去されます。\n\nよろしいですか？"_s);
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        // As on a Japanese system: the answers with their access keys.
        QCOMPARE(seen.buttons, (QStringList{u"はい(&Y)"_s, u"いいえ(&N)"_s}));
        QCOMPARE(seen.defaultButton, u"はい(&Y)"_s);
        QCOMPARE(ended_, 0);
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QCOMPARE(control<DocumentBox>("txtDisplayBox")->toPlainText(), u"memo"_s);
    }

    void exitAnsweredYesUnloadsTheDialogsInOrderAndEnds() {
        Form1& w = open();
        writeSettings("[Data]\r\nCheck=1\r\nTime=1000\r\n");
        action(u"option_mein")->trigger();
        action(u"Search_Search")->trigger();
        action(u"jouhou_b")->trigger();
        QStringList closed;
        for (QWidget* d : {static_cast<QWidget*>(w.aboutDialog()), static_cast<QWidget*>(w.searchDialog()),
                           static_cast<QWidget*>(w.settingsDialog())}) {
            QVERIFY(d);
            connect(d, &QObject::destroyed, this,
                    [&closed, name = d->metaObject()->className()] { closed << name; });
        }
        // Each runs its unload step on the way out.
        QStringList unloaded;
        connect(w.aboutDialog(), &Form3::unloaded, this, [&unloaded] { unloaded << u"Form3"_s; });
        connect(w.searchDialog(), &Form4::unloaded, this, [&unloaded] { unloaded << u"Form4"_s; });
        connect(w.settingsDialog(), &option1::unloaded, this, [&unloaded] { unloaded << u"option1"_s; });
        BoxAnswer yes(QMessageBox::YesRole);
        action(u"file_exit")->trigger();
        QCOMPARE(yes.count(), 1);
        QCOMPARE(unloaded, (QStringList{u"Form3"_s, u"Form4"_s, u"option1"_s}));
        QCOMPARE(closed, (QStringList{u"Form3"_s, u"Form4"_s, u"option1"_s}));
        QCOMPARE(ended_, 1);
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
    }

    void closingAsksNothingAndTakesTheDialogs() {
        Form1& w = open();
        control<DocumentBox>("txtDisplayBox")->setPlainText(u"unsaved"_s);
        action(u"Search_Search")->trigger();
        action(u"jouhou_b")->trigger();
        BoxAnswer no(QMessageBox::NoRole);
        QVERIFY(w.close());
        QCOMPARE(no.count(), 0);
        QVERIFY(!w.searchDialog());
        QVERIFY(!w.aboutDialog());
        QCOMPARE(ended_, 0);
    }

    void titleProtocolAcrossDialogs() {
        Form1& w = open();
        writeSettings("[Data]\r\nCheck=1\r\nTime=1000\r\n");
        action(u"option_mein")->trigger();
        QCOMPARE(w.windowTitle(), u"ヌペカ - 設定"_s);
        action(u"Search_Search")->trigger();
        QCOMPARE(w.windowTitle(), u"ヌペカ - 検索"_s);
        action(u"jouhou_b")->trigger();
        QCOMPARE(w.windowTitle(), u"ヌペカ - 検索"_s);
        QWidget* settings = w.settingsDialog();
        action(u"option_mein")->trigger(); // already open: to the front, no second window
        QCOMPARE(w.settingsDialog(), settings);
        QCOMPARE(w.windowTitle(), u"ヌペカ - 設定"_s);
        w.searchDialog()->close(); // closing one sets the program title while the other stays open
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QVERIFY(w.settingsDialog()->isVisible());
        w.aboutDialog()->close();
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        w.settingsDialog()->close();
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
    }

    void busyShowsTheHourglass() {
        Form1& w = open();
        w.setBusy(true);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        w.setBusy(true); // still one level: one reset restores the arrow
        w.setBusy(false);
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

QTEST_MAIN(tst_Form1)
#include "tst_form1.moc"
