// The Settings dialog, opened from the main window's menu over a settings file of each kind.

#include "main_window_suite.h"
#include "ui/backup_timer.h"
#include "ui/form1.h"
#include "ui/settings_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString missingFileMessage =
    u"option.ini がありません。\n\n次の「設定」画面の「OK」を押すと自動的に option.ini が作成されます。"_s;

} // namespace

class tst_Option1 : public MainWindowSuite {
    Q_OBJECT

    // What the last opening of the dialog showed.
    BoxSeen seen_;
    bool visibleDuringMessage_ = false;

    Form1& open(const QByteArray* settings) {
        dir_ = std::make_unique<QTemporaryDir>();
        if (settings) writeSettings(*settings);
        window_ = makeMainWindow({dir_->path()});
        // Distinct from every state a row expects, so a timer that was left alone shows it.
        control<BackupTimer>("Timer1")->setEnabled(false);
        control<BackupTimer>("Timer1")->setInterval(777);
        return *window_;
    }
    void writeSettings(const QByteArray& bytes) {
        QVERIFY(writeFileBytes(dir_->filePath(u"option.ini"_s), bytes));
    }
    QByteArray settingsBytes() const { return readFileBytes(dir_->filePath(u"option.ini"_s)); }
    // The Settings command, answering the message if one comes.
    option1& showSettings() {
        visibleDuringMessage_ = false;
        BoxAnswer ok(QMessageBox::AcceptRole, window_.get());
        ok.whileOpen([this] { visibleDuringMessage_ = visibleWindowsOf<option1>() > 0; });
        trigger("option_mein");
        if (ok.count() > 1) qFatal("the Settings command showed more than one message");
        seen_ = ok.seen();
        option1* d = window_->settingsDialog();
        if (!d) qFatal("the Settings dialog did not open");
        return *d;
    }

  private slots:
    void cleanup() { closeAndCheckNoneLeftOpen(); }

    void layout() {
        open(nullptr);
        option1& d = showSettings();
        const struct {
            QWidget* control;
            QWidget* parent;
            QRect pixels;
            QString caption;
        } controls[] = {
            {d.Frame1, &d, {8, 8, 193, 97}, d.Frame1->title()},
            {d.Check1, d.Frame1, {8, 24, 17, 20}, d.Check1->text()},
            {d.Label1, d.Frame1, {24, 26, 41, 17}, d.Label1->text()},
            {d.Label2, d.Frame1, {8, 48, 177, 25}, d.Label2->text()},
            {d.Text1, d.Frame1, {8, 64, 65, 18}, d.Text1->text()},
            {d.cmd_option_ok, &d, {80, 112, 57, 25}, d.cmd_option_ok->text()},
            {d.cmd_option_notok, &d, {144, 112, 57, 25}, d.cmd_option_notok->text()},
        };
        const QStringList captions{u"バックアップ機能"_s,
                                   u"Check1"_s,
                                   u"有効"_s,
                                   u"保存する間隔の設定(1000で1秒)"_s,
                                   u"1000"_s,
                                   u"OK"_s,
                                   u"ｷｬﾝｾﾙ"_s};
        for (std::size_t i = 0; i < std::size(controls); ++i) {
            QCOMPARE(controls[i].control->parentWidget(), controls[i].parent);
            QCOMPARE(controls[i].control->geometry(), controls[i].pixels);
            QCOMPARE(controls[i].caption, captions[int(i)]);
        }
        QVERIFY(d.Check1->isTristate());
        QVERIFY(!d.cmd_option_ok->isDefault() && !d.cmd_option_ok->autoDefault());
        QVERIFY(!d.cmd_option_notok->isDefault() && !d.cmd_option_notok->autoDefault());

        // OK first, so it has the focus; then cancel, the box and the interval.
        QVERIFY(QTest::qWaitForWindowActive(&d, eventBoundMs));
        QCOMPARE(QApplication::focusWidget(), d.cmd_option_ok);
        for (QWidget* next : {static_cast<QWidget*>(d.cmd_option_notok), static_cast<QWidget*>(d.Check1),
                              static_cast<QWidget*>(d.Text1), static_cast<QWidget*>(d.cmd_option_ok)}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // Neither button answers Enter or Escape: nothing is written and the dialog stays.
        d.Text1->setFocus();
        QTest::keyClick(d.Text1, Qt::Key_Return);
        QTest::keyClick(d.Text1, Qt::Key_Escape);
        QVERIFY(d.isVisible());
        QCOMPARE(settingsBytes(), QByteArray("<none>"));
    }

    void firstRunShowsTheMessageAndOkCreatesTheFile() {
        Form1& w = open(nullptr);
        option1& d = showSettings();
        QVERIFY(seen_.shown);
        QCOMPARE(seen_.text, missingFileMessage);
        QCOMPARE(seen_.title, u"ヌペカ"_s);
        QCOMPARE(seen_.buttons, QStringList{u"OK"_s});
        QCOMPARE(seen_.icon, QMessageBox::NoIcon);
        // The title is set before the dialog loads, and the message comes before the dialog shows.
        QCOMPARE(seen_.mainTitle, u"ヌペカ - 設定"_s);
        QVERIFY(!visibleDuringMessage_);
        QVERIFY(d.isVisible());
        QCOMPARE(d.Check1->checkState(), Qt::Checked);
        QCOMPARE(d.Text1->text(), u"1000"_s);
        QVERIFY(!control<BackupTimer>("Timer1")->isEnabled());
        QCOMPARE(control<BackupTimer>("Timer1")->interval(), 777);

        QTest::mouseClick(d.cmd_option_ok, Qt::LeftButton);
        QCOMPARE(settingsBytes(), QByteArray("[Data]\r\nCheck=1\r\nTime=1000\r\n"));
        QCOMPARE(visibleWindowsOf<option1>(), 0);
        QCOMPARE(visibleWindowsOf<option1>(), 0);
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QVERIFY(control<BackupTimer>("Timer1")->isEnabled());
        QCOMPARE(control<BackupTimer>("Timer1")->interval(), 1000);
    }

    void loadShowsTheStoredValues_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("message");
        const int layout = Qt::Checked, untouched = 777;
        QTest::newRow("off, 5 s") << QByteArray("[Data]\r\nCheck=0\r\nTime=5000\r\n") << int(Qt::Unchecked)
                                  << u"5000"_s << false << 5000 << false;
        QTest::newRow("on, half rounds to even") << QByteArray("[Data]\r\nCheck=1\r\nTime=2500.5\r\n")
                                                 << layout << u"2500.5"_s << true << 2500 << false;
        QTest::newRow("grey switches the timer off")
            << QByteArray("[Data]\r\nCheck=2\r\nTime=3000\r\n") << int(Qt::PartiallyChecked) << u"3000"_s
            << false << 3000 << false;
        QTest::newRow("1.4: a checked box, the timer off")
            << QByteArray("[Data]\r\nCheck=1.4\r\nTime=3000\r\n") << layout << u"3000"_s << false << 3000
            << false;
        QTest::newRow("interval 0") << QByteArray("[Data]\r\nCheck=1\r\nTime=0\r\n") << layout << u"0"_s
                                    << true << 0 << false;
        QTest::newRow("Check beyond the box") << QByteArray("[Data]\r\nCheck=3\r\nTime=3000\r\n") << layout
                                              << u"1000"_s << false << untouched << true;
        QTest::newRow("Check beyond 16 bits") << QByteArray("[Data]\r\nCheck=65537\r\nTime=3000\r\n")
                                              << layout << u"1000"_s << false << untouched << true;
        QTest::newRow("Check a word") << QByteArray("[Data]\r\nCheck=yes\r\nTime=3000\r\n") << layout
                                      << u"1000"_s << false << untouched << true;
        QTest::newRow("Check missing")
            << QByteArray("[Data]\r\nTime=3000\r\n") << layout << u"1000"_s << false << untouched << true;
        QTest::newRow("Time empty") << QByteArray("[Data]\r\nCheck=1\r\nTime=\r\n") << layout << QString()
                                    << true << untouched << true;
        QTest::newRow("Time a word") << QByteArray("[Data]\r\nCheck=0\r\nTime=abc\r\n") << int(Qt::Unchecked)
                                     << u"abc"_s << false << untouched << true;
        QTest::newRow("Time beyond the timer") << QByteArray("[Data]\r\nCheck=1\r\nTime=70000\r\n") << layout
                                               << u"70000"_s << true << untouched << true;
        QTest::newRow("a folder in place of the file")
            << QByteArray() << layout << u"1000"_s << false << untouched << true;
    }
    void loadShowsTheStoredValues() {
        QFETCH(QByteArray, settings);
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(int, interval);
        QFETCH(bool, message);
        Form1& w = open(settings.isEmpty() ? nullptr : &settings);
        if (settings.isEmpty()) QVERIFY(QDir(dir_->path()).mkdir(u"option.ini"_s));
        option1& d = showSettings();
        QCOMPARE(seen_.shown, message);
        if (message) QCOMPARE(seen_.text, missingFileMessage);
        QCOMPARE(int(d.Check1->checkState()), box);
        QCOMPARE(d.Text1->text(), text);
        QCOMPARE(control<BackupTimer>("Timer1")->isEnabled(), enabled);
        QCOMPARE(control<BackupTimer>("Timer1")->interval(), interval);
        QCOMPARE(w.windowTitle(), u"ヌペカ - 設定"_s);
        d.close();
    }

    void okStoresWhatWasTypedAndAppliesWhatItCan_data() {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("messageNext");
        QTest::addColumn<QString>("shownNext");
        QTest::newRow("unchecked stops the backup at once")
            << false << u"1000"_s << QByteArray("[Data]\r\nCheck=0\r\nTime=1000\r\n") << false << 1000
            << false << u"1000"_s;
        QTest::newRow("a word is stored, not applied")
            << true << u"abc"_s << QByteArray("[Data]\r\nCheck=1\r\nTime=abc\r\n") << true << 5000 << true
            << u"abc"_s;
        QTest::newRow("beyond the timer is stored, not applied")
            << true << u"70000"_s << QByteArray("[Data]\r\nCheck=1\r\nTime=70000\r\n") << true << 5000 << true
            << u"70000"_s;
        QTest::newRow("interval 0") << true << u"0"_s << QByteArray("[Data]\r\nCheck=1\r\nTime=0\r\n") << true
                                    << 0 << false << u"0"_s;
        QTest::newRow("full-width digits as an input method types them")
            << true << u"１５００"_s << QByteArray("[Data]\r\nCheck=1\r\nTime=1500\r\n") << true << 1500
            << false << u"1500"_s;
        QTest::newRow("full-width minus, stored in ASCII and refused by the timer")
            << true << u"－１"_s << QByteArray("[Data]\r\nCheck=1\r\nTime=-1\r\n") << true << 5000 << true
            << u"-1"_s;
        QTest::newRow("minus sign and full-width digits after ASCII ones")
            << true << u"−1０"_s << QByteArray("[Data]\r\nCheck=1\r\nTime=-10\r\n") << true << 5000 << true
            << u"-10"_s;
        QTest::newRow("Japanese as typed")
            << true << u"一秒"_s << QByteArray("[Data]\r\nCheck=1\r\nTime=\x88\xea\x95\x62\r\n") << true
            << 5000 << true << u"一秒"_s;
    }
    void okStoresWhatWasTypedAndAppliesWhatItCan() {
        QFETCH(bool, checked);
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        QFETCH(bool, enabled);
        QFETCH(int, interval);
        QFETCH(bool, messageNext);
        QFETCH(QString, shownNext);
        const QByteArray settings("[Data]\r\nCheck=1\r\nTime=5000\r\n");
        Form1& w = open(&settings);
        option1& d = showSettings();
        QVERIFY(!seen_.shown);
        d.Check1->setChecked(checked);
        d.Text1->setText(typed);
        {
            BoxAnswer ok(QMessageBox::AcceptRole, &w);
            QTest::mouseClick(d.cmd_option_ok, Qt::LeftButton);
            QCOMPARE(ok.count(), 0);
        }
        QCOMPARE(settingsBytes(), stored);
        QCOMPARE(control<BackupTimer>("Timer1")->isEnabled(), enabled);
        QCOMPARE(control<BackupTimer>("Timer1")->interval(), interval);
        QCOMPARE(visibleWindowsOf<option1>(), 0);
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);

        // What the timer refused shows the message at the next opening, with the stored text.
        option1& again = showSettings();
        QCOMPARE(seen_.shown, messageNext);
        QCOMPARE(again.Text1->text(), shownNext);
        again.close();
    }

    // A folder that cannot take option.ini, for root too: OK says so, naming the folder, and closes
    // as it always does, with the timer set from the dialog.
    void okThatCannotWriteSaysSoAndCloses_data() {
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<bool>("readOnlyFile");
        QTest::newRow("a folder under a regular file") << u"file.txt/program"_s << false;
        QTest::newRow("option.ini without any write permission") << QString() << true;
    }
    void okThatCannotWriteSaysSoAndCloses() {
        QFETCH(QString, programFolder);
        QFETCH(bool, readOnlyFile);
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(writeFileBytes(dir_->filePath(u"file.txt"_s), "a file\r\n"));
        const QString folder = programFolder.isEmpty() ? dir_->path() : dir_->filePath(programFolder);
        const QByteArray settings("[Data]\r\nCheck=0\r\nTime=5000\r\n");
        if (readOnlyFile) {
            writeSettings(settings);
            QVERIFY(
                QFile::setPermissions(dir_->filePath(u"option.ini"_s), QFile::ReadOwner | QFile::ReadGroup));
        }
        const QStringList before =
            QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        window_ = makeMainWindow({folder, dir_->path()});
        option1& d = showSettings();
        QCOMPARE(seen_.shown, !readOnlyFile);
        d.findChild<QCheckBox*>(u"Check1"_s)->setCheckState(Qt::Checked);
        d.findChild<QLineEdit*>(u"Text1"_s)->setText(u"1500"_s);
        {
            BoxAnswer ok(QMessageBox::AcceptRole, window_.get());
            QTest::mouseClick(d.findChild<QPushButton*>(u"cmd_option_ok"_s), Qt::LeftButton);
            QCOMPARE(ok.count(), 1);
            QCOMPARE(ok.seen().text, u"設定を保存できませんでした。\n\n「"_s +
                                         QDir::toNativeSeparators(folder) +
                                         u"」に option.ini を書き込めません。"_s);
            QCOMPARE(ok.seen().title, u"ヌペカ"_s);
            QCOMPARE(ok.seen().buttons, QStringList{u"OK"_s});
            QCOMPARE(ok.seen().icon, QMessageBox::NoIcon);
        }
        QCOMPARE(visibleWindowsOf<option1>(), 0);
        QCOMPARE(window_->windowTitle(), u"ヌペカ"_s);
        auto* timer = window_->findChild<BackupTimer*>(u"Timer1"_s);
        QVERIFY(timer->isEnabled());
        QCOMPARE(timer->interval(), 1500);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 before);
        if (readOnlyFile) QCOMPARE(settingsBytes(), settings);
    }

    void greyIsStoredAgainUnlessChanged() {
        const QByteArray settings("[Data]\r\nCheck=2\r\nTime=1000\r\n");
        open(&settings);
        option1& d = showSettings();
        QCOMPARE(d.Check1->checkState(), Qt::PartiallyChecked);
        QTest::mouseClick(d.cmd_option_ok, Qt::LeftButton);
        QCOMPARE(settingsBytes(), settings);
        QVERIFY(!control<BackupTimer>("Timer1")->isEnabled());
    }

    void cancelAndTheCloseBoxWriteNothing_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("cancel") << false;
        QTest::newRow("close box") << true;
    }
    void cancelAndTheCloseBoxWriteNothing() {
        QFETCH(bool, closeBox);
        const QByteArray settings("[Data]\r\nCheck=0\r\nTime=5000\r\n");
        Form1& w = open(&settings);
        option1& d = showSettings();
        d.Check1->setChecked(true);
        d.Text1->setText(u"100"_s);
        if (closeBox)
            d.close();
        else
            QTest::mouseClick(d.cmd_option_notok, Qt::LeftButton);
        QCOMPARE(visibleWindowsOf<option1>(), 0);
        QCOMPARE(settingsBytes(), settings);
        // The timer keeps what the load gave it.
        QVERIFY(!control<BackupTimer>("Timer1")->isEnabled());
        QCOMPARE(control<BackupTimer>("Timer1")->interval(), 5000);
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
    }

    void showingAgainWhileOpenKeepsWhatWasTyped() {
        Form1& w = open(nullptr);
        option1& d = showSettings();
        QVERIFY(seen_.shown);
        d.Text1->setText(u"4321"_s);
        w.setTitle(u"ヌペカ - 検索"_s);
        option1& again = showSettings();
        QCOMPARE(&again, &d);
        QVERIFY(!seen_.shown); // no second load
        QCOMPARE(again.Text1->text(), u"4321"_s);
        QCOMPARE(w.windowTitle(), u"ヌペカ - 設定"_s);
        d.close();

        // A closed dialog keeps nothing.
        option1& fresh = showSettings();
        QCOMPARE(fresh.Text1->text(), u"1000"_s);
        fresh.close();
    }

    // Built with nothing of the main window: the settings file, the timer it sets and a parent for its
    // message; its load step is run as Show runs it.
    void setsTheTimerItIsGiven() {
        QTemporaryDir dir;
        QVERIFY(writeFileBytes(dir.filePath(u"option.ini"_s), "[Data]\r\nCheck=0\r\nTime=5000\r\n"));
        BackupTimer timer;
        QWidget parent;
        option1 d(dir.filePath(u"option.ini"_s), timer, parent);
        d.loadStep();
        QVERIFY(!timer.isEnabled());
        QCOMPARE(timer.interval(), 5000);
    }
};

QTEST_MAIN(tst_Option1)
#include "tst_option1.moc"
