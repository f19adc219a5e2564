// What the About, Search and Settings dialogs share, as one table of each dialog and each way of
// closing it: the window's shape, one window at a time, and one report of its unload however it
// closes. What each dialog does is in its own suite.

#include "main_window_suite.h"
#include "ui/about_dialog.h"
#include "ui/backup_timer.h"
#include "ui/document_box.h"
#include "ui/form1.h"
#include "ui/search_dialog.h"
#include "ui/secondary_window.h"
#include "ui/settings_dialog.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QImage iconImage(const QIcon& icon) {
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// What a dialog built alone is handed in place of the main window's pieces.
struct Handed {
    QTemporaryDir dir;
    DocumentBox box;
    QWidget mainWindow;
    BackupTimer timer;
    QWidget messageParent;
};

struct Dialog {
    // The menu item of the main window that opens it.
    const char* menuItem;
    QString title;
    QSize size;
    // The About window shows the program's icon; the other two an icon of their own.
    bool programIcon;
    QWidget* (*openIn)(const Form1& window);
    std::unique_ptr<QWidget> (*buildAlone)(Handed& handed);
};

const Dialog about{"jouhou_b",
                   u"ヌペカの情報"_s,
                   {167, 119},
                   true,
                   [](const Form1& w) -> QWidget* { return w.aboutDialog(); },
                   [](Handed&) -> std::unique_ptr<QWidget> { return std::make_unique<Form3>(); }};
const Dialog search{"Search_Search",
                    u"検索"_s,
                    {279, 89},
                    false,
                    [](const Form1& w) -> QWidget* { return w.searchDialog(); },
                    [](Handed& h) -> std::unique_ptr<QWidget> {
                        h.box.setDocumentText(u"abc\r\ndef");
                        h.mainWindow.show();
                        return std::make_unique<Form4>(h.box, h.mainWindow);
                    }};
const Dialog settings{"option_mein",
                      u"設定"_s,
                      {211, 144},
                      false,
                      [](const Form1& w) -> QWidget* { return w.settingsDialog(); },
                      [](Handed& h) -> std::unique_ptr<QWidget> {
                          const QString file = h.dir.filePath(u"option.ini"_s);
                          if (!writeFileBytes(file, "[Data]\r\nCheck=0\r\nTime=5000\r\n")) return nullptr;
                          return std::make_unique<option1>(file, h.timer, h.messageParent);
                      }};

// One way of closing a dialog.
using CloseStep = void (*)(QWidget& dialog);

void click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// A window's frame as it opened: in the middle of the available area along each side where it
// fits, and at the area's near edge along a side where it does not, so that its top-left corner,
// with the title bar and the menus, is always on the screen.
QString placeWithin(const QRect& frame, const QRect& area) {
    const auto along = [](int start, int length, int areaStart, int areaLength) {
        if (length > areaLength) return start == areaStart;
        return std::abs(2 * (start - areaStart) + length - areaLength) <= 2;
    };
    if (along(frame.x(), frame.width(), area.x(), area.width()) &&
        along(frame.y(), frame.height(), area.y(), area.height()))
        return {};
    return u"frame at (%1, %2), %3 x %4, on an area at (%5, %6), %7 x %8"_s.arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height());
}

} // namespace

Q_DECLARE_METATYPE(const Dialog*)
Q_DECLARE_METATYPE(CloseStep)

class tst_Dialogs : public MainWindowSuite {
    Q_OBJECT

    static void waysOfClosing() {
        QTest::addColumn<const Dialog*>("dialog");
        QTest::addColumn<CloseStep>("closeIt");
        const CloseStep closeBox = [](QWidget& d) { QVERIFY(d.close()); };
        QTest::newRow("About, OK") << &about
                                   << CloseStep([](QWidget& d) { click(static_cast<Form3&>(d).Command1); });
        QTest::newRow("About, close box") << &about << closeBox;
        QTest::newRow("Search, 閉じる")
            << &search << CloseStep([](QWidget& d) { click(static_cast<Form4&>(d).no); });
        QTest::newRow("Search, close box") << &search << closeBox;
        QTest::newRow("Settings, OK")
            << &settings << CloseStep([](QWidget& d) { click(static_cast<option1&>(d).cmd_option_ok); });
        QTest::newRow("Settings, cancel")
            << &settings << CloseStep([](QWidget& d) { click(static_cast<option1&>(d).cmd_option_notok); });
        QTest::newRow("Settings, close box") << &settings << closeBox;
    }

  private slots:
    void cleanup() { closeAndCheckNoneLeftOpen(); }

    // Opened from the main window's menu: a fixed window of its own, one at a time, gone however it
    // closes, having said so once.
    void fromTheMenuAFixedWindowThatReportsItsUnloadOnce_data() { waysOfClosing(); }
    void fromTheMenuAFixedWindowThatReportsItsUnloadOnce() {
        QFETCH(const Dialog*, dialog);
        QFETCH(CloseStep, closeIt);
        Form1& w = open();
        // A settings file, so that the Settings dialog opens without its message first.
        QVERIFY(writeFileBytes(dir_->filePath(u"option.ini"_s), "[Data]\r\nCheck=1\r\nTime=1000\r\n"));
        trigger(dialog->menuItem);
        QWidget* d = dialog->openIn(w);
        QVERIFY(d);
        [[maybe_unused]] bool active = QTest::qWaitForWindowActive(d);
        const QMetaObject& kind = *d->metaObject();

        QCOMPARE(d->windowTitle(), dialog->title);
        QVERIFY(!d->parentWidget());
        // A screen reader hears a dialog open, by its title.
        QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(d);
        QVERIFY(seen);
        QCOMPARE(seen->role(), QAccessible::Dialog);
        QCOMPARE(seen->text(QAccessible::Name), dialog->title);
        QCOMPARE(d->size(), dialog->size);
        QCOMPARE(d->minimumSize(), d->maximumSize());
        const Qt::WindowFlags flags = d->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        if (dialog->programIcon) {
            QCOMPARE(iconImage(d->windowIcon()), iconImage(QIcon(u":/resources/main.ico"_s)));
        } else {
            QVERIFY(!d->windowIcon().isNull());
            QVERIFY(d->windowIcon().cacheKey() != w.windowIcon().cacheKey());
        }

        // Opening it again brings the same window forward.
        trigger(dialog->menuItem);
        QCOMPARE(dialog->openIn(w), d);
        QCOMPARE(visibleWindowsOf(kind), 1);

        QSignalSpy unloaded(d, SIGNAL(unloaded()));
        QVERIFY(unloaded.isValid());
        closeIt(*d);
        QCOMPARE(unloaded.count(), 1);
        QVERIFY(!d->isVisible());
        QCOMPARE(visibleWindowsOf(kind), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog->openIn(w));
    }

    // The main window at start-up and each dialog as it opens; the suite runs this again on screens
    // smaller than the main window (tests/CMakeLists.txt).
    void openCentredWithTheirTopLeftOnTheScreen() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(writeFileBytes(dir_->filePath(u"option.ini"_s), "[Data]\r\nCheck=0\r\nTime=1000\r\n"));
        window_ = makeMainWindow({.programFolder = dir_->path(), .shown = false});
        window_->load();
        centreOnScreen(*window_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QString misplaced;
        QTRY_VERIFY2((misplaced = placeWithin(window_->frameGeometry(), area)).isEmpty(),
                     qPrintable(misplaced));
        for (const Dialog* dialog : {&about, &search, &settings}) {
            trigger(dialog->menuItem);
            QWidget* d = dialog->openIn(*window_);
            QVERIFY(d);
            QVERIFY(QTest::qWaitForWindowExposed(d));
            QTRY_VERIFY2((misplaced = placeWithin(d->frameGeometry(), area)).isEmpty(),
                         qPrintable(dialog->title + u": "_s + misplaced));
            d->close();
        }
    }

    // Built with only what it is handed, not the main window: however it closes, it reports its
    // unload once.
    void builtAloneReportsItsUnloadOnce_data() { waysOfClosing(); }
    void builtAloneReportsItsUnloadOnce() {
        QFETCH(const Dialog*, dialog);
        QFETCH(CloseStep, closeIt);
        Handed handed;
        const std::unique_ptr<QWidget> d = dialog->buildAlone(handed);
        QVERIFY(d);
        d->show();
        QSignalSpy unloaded(d.get(), SIGNAL(unloaded()));
        QVERIFY(unloaded.isValid());
        QCOMPARE(unloaded.count(), 0);
        closeIt(*d);
        QCOMPARE(unloaded.count(), 1);
        QVERIFY(!d->isVisible());
    }
};

QTEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"
