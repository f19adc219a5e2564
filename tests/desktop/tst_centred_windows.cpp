// Where the windows open as a person sees them: the frame that the window manager draws around each
// window, read back from the X server, sits in the middle of the screen's available area (with its
// top-left corner inside it where the window is larger), for the main window at start-up and for
// each dialog at every opening; and which title-bar buttons each
// window asks for and what the window manager lets a person do with it. Runs on a display of its own
// (on_x_display.sh), under a window manager with a title bar or under none, on a large screen and on
// one that the main window at scale 2 is taller than.

#include "main_window_suite.h"
#include "ui/application.h"
#include "ui/form1.h"
#include "ui/secondary_window.h"

#include <QAction>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString xwininfo(const QStringList& arguments) {
    QProcess process;
    process.start(u"xwininfo"_s, arguments);
    process.waitForFinished(eventBoundMs);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// A number that xwininfo prints after "name:", decimal or 0x hexadecimal; 0 where there is none.
qlonglong field(const QString& text, const QString& name) {
    const QRegularExpression pattern(QRegularExpression::escape(name) + u":\\s*(-?\\w+)"_s);
    return pattern.match(text).captured(1).toLongLong(nullptr, 0);
}

// The frame around a top-level window as the X server has it: the window's ancestor just below the
// root, which is the window manager's frame, or the window itself where nothing frames it.
QRect frameOnDisplay(WId window) {
    qlonglong id = static_cast<qlonglong>(window);
    for (int depth = 0; depth < 8; ++depth) {
        const QString tree = xwininfo({u"-children"_s, u"-id"_s, QString::number(id)});
        const qlonglong parent = field(tree, u"Parent window id"_s);
        if (parent == 0 || parent == field(tree, u"Root window id"_s)) break;
        id = parent;
    }
    const QString info = xwininfo({u"-id"_s, QString::number(id)});
    return {int(field(info, u"Absolute upper-left X"_s)), int(field(info, u"Absolute upper-left Y"_s)),
            int(field(info, u"Width"_s)), int(field(info, u"Height"_s))};
}

// What xprop prints for one property of a window, without the property's name and type.
QString xprop(WId window, const QString& property) {
    QProcess process;
    process.start(u"xprop"_s, {u"-notype"_s, u"-id"_s, QString::number(window), property});
    process.waitForFinished(eventBoundMs);
    const QString text = QString::fromLocal8Bit(process.readAllStandardOutput());
    return text.mid(text.indexOf(u'=') + 1).trimmed();
}

// The window's _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status; empty where unset.
QList<qlonglong> motifHints(WId window) {
    QList<qlonglong> fields;
    for (const QString& field : xprop(window, u"_MOTIF_WM_HINTS"_s).split(u',', Qt::SkipEmptyParts))
        fields << field.trimmed().toLongLong(nullptr, 0);
    return fields;
}

// "minimum" or "maximum" size from the window's WM_NORMAL_HINTS; invalid where unset.
QSize sizeHint(WId window, const QString& bound) {
    const QRegularExpression pattern(bound + u" size: (\\d+) by (\\d+)"_s);
    const QRegularExpressionMatch match = pattern.match(xprop(window, u"WM_NORMAL_HINTS"_s));
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

// How far a frame is from its place, in pixels along the farther axis: its middle from the middle of
// the area along a side where it fits, its near edge from the area's along a side where it does not.
double offPlace(const QRect& frame, const QRect& area) {
    const auto along = [](int start, int length, int areaStart, int areaLength) {
        if (length > areaLength) return std::abs(double(start - areaStart));
        return std::abs((start + length / 2.0) - (areaStart + areaLength / 2.0));
    };
    return std::max(along(frame.x(), frame.width(), area.x(), area.width()),
                    along(frame.y(), frame.height(), area.y(), area.height()));
}

// Records where the frame of each window is on the display the moment the window is first exposed,
// before the window itself can react: what a person sees first.
class FirstSight : public QObject {
  public:
    FirstSight() { qApp->installEventFilter(this); }
    ~FirstSight() override { qApp->removeEventFilter(this); }
    QRect of(const QWidget& window) const { return seen_.value(window.windowHandle()); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (window && event->type() == QEvent::Expose && window->isExposed() && !seen_.contains(window)) {
            seen_.insert(window, frameOnDisplay(window->winId()));
            // A window built later may take the address of one that is gone.
            connect(window, &QObject::destroyed, this, [this, window] { seen_.remove(window); });
        }
        return false;
    }

  private:
    QHash<const QWindow*, QRect> seen_;
};

} // namespace

class tst_CentredWindows : public MainWindowSuite {
    Q_OBJECT

    std::unique_ptr<FirstSight> firstSight_;
    bool framed_ = false;

    // The X server counts device pixels; Qt's scale factor makes them larger than Qt's own.
    qreal scale() const { return window_->devicePixelRatio(); }
    QRect area() const {
        const QRect logical = window_->screen()->availableGeometry();
        return {(QPointF(logical.topLeft()) * scale()).toPoint(), onDisplay(logical.size())};
    }
    QSize onDisplay(const QSize& size) const { return (QSizeF(size) * scale()).toSize(); }

    // The frame settles where it stays, give or take one of Qt's pixels, which is how far a scaled
    // frame's rounding goes; under a window manager it has a title bar above the window.
    void verifyCentred(QWidget& window) {
        QVERIFY(QTest::qWaitForWindowExposed(&window, eventBoundMs));
        QRect frame;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (frame = frameOnDisplay(window.winId()), offPlace(frame, area()) <= scale()),
            qPrintable(describe(frame)), eventBoundMs);
        if (framed_)
            QVERIFY2(frame.height() > onDisplay(window.size()).height() + 10,
                     "no title bar: the window manager left it alone");
        else
            QCOMPARE(frame.size(), onDisplay(window.size()));
    }
    QString describe(const QRect& frame) const {
        return u"frame at (%1, %2), %3 x %4, on an area of %5 x %6"_s.arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(area().width())
            .arg(area().height());
    }
    QWidget* visibleWindow(const QString& name) const {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return w;
        return nullptr;
    }

  private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != u"xcb"_s)
            QSKIP("needs an X display: run it through on_x_display.sh");
        framed_ = qEnvironmentVariable("NUPEKA_WINDOW_MANAGER") == u"openbox"_s;
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(writeFileBytes(dir_->filePath(u"option.ini"_s), "[Data]\r\nCheck=0\r\nTime=1500\r\n"));
        firstSight_ = std::make_unique<FirstSight>();
        // The start-up of the editor itself.
        prepareApplication(*qApp);
        window_ = makeMainWindow({.programFolder = dir_->path(), .shown = false});
        window_->load();
        centreOnScreen(*window_);
        window_->show();
    }

    void cleanupTestCase() {
        closeAndCheckNoneLeftOpen();
        firstSight_.reset();
    }

    // No frame is known before the first window is mapped: the main window may move once, before it
    // is painted, and then stays centred.
    void mainWindowAtStartUp() { verifyCentred(*window_); }

    void dialogs_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("option1") << u"option_mein"_s;
        QTest::newRow("Form4") << u"Search_Search"_s;
        QTest::newRow("Form3") << u"jouhou_b"_s;
    }

    // Each opening builds the dialog afresh; it opens centred, in its place from the first sight.
    void dialogs() {
        QFETCH(QString, command);
        for (int opening = 1; opening <= 2; ++opening) {
            action(qPrintable(command))->trigger();
            QWidget* dialog = visibleWindow(QString::fromLatin1(QTest::currentDataTag()));
            QVERIFY(dialog);
            verifyCentred(*dialog);
            if (QTest::currentTestFailed()) return;
            const QRect first = firstSight_->of(*dialog);
            QVERIFY2(offPlace(first, area()) <= scale(),
                     qPrintable(u"opening %1 first showed the %2"_s.arg(opening).arg(describe(first))));
            dialog->close();
        }
    }

    void titleBarButtons_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("minimise");
        QTest::newRow("Form1") << QString() << true;
        QTest::newRow("option1") << u"option_mein"_s << false;
        QTest::newRow("Form4") << u"Search_Search"_s << false;
        QTest::newRow("Form3") << u"jouhou_b"_s << false;
    }

    // Every window has a fixed border and no maximise button, and only the main window a minimise
    // button. A window asks for its buttons in its Motif hints and for its fixed border in its size
    // hints; a window manager (openbox) names what it then lets a person do with the window.
    void titleBarButtons() {
        QFETCH(QString, command);
        QFETCH(bool, minimise);
        QWidget* window = window_.get();
        if (!command.isEmpty()) {
            action(qPrintable(command))->trigger();
            window = visibleWindow(QString::fromLatin1(QTest::currentDataTag()));
            QVERIFY(window);
        }
        const auto closeDialog = qScopeGuard([&] {
            if (window != window_.get()) window->close();
        });
        QVERIFY(QTest::qWaitForWindowExposed(window, eventBoundMs));
        const WId id = window->winId();

        // The Motif bits: which fields are given; in both lists the first bit turns the list into
        // "all but these".
        constexpr qlonglong functionsGiven = 1, decorationsGiven = 2, allBut = 1;
        constexpr qlonglong minimiseFunction = 8, maximiseFunction = 16, closeFunction = 32;
        constexpr qlonglong titleDecoration = 8, minimiseDecoration = 32, maximiseDecoration = 64;
        const QList<qlonglong> motif = motifHints(id);
        QCOMPARE(motif.size(), 5);
        QCOMPARE(motif[0] & (functionsGiven | decorationsGiven), functionsGiven | decorationsGiven);
        QCOMPARE(motif[1] & (allBut | minimiseFunction | maximiseFunction | closeFunction),
                 (minimise ? minimiseFunction : 0) | closeFunction);
        QCOMPARE(motif[2] & (allBut | titleDecoration | minimiseDecoration | maximiseDecoration),
                 titleDecoration | (minimise ? minimiseDecoration : 0));
        QCOMPARE(sizeHint(id, u"minimum"_s), onDisplay(window->size()));
        QCOMPARE(sizeHint(id, u"maximum"_s), onDisplay(window->size()));

        if (framed_) {
            // openbox keeps a minimise button on every ordinary window whatever the hints say, so a
            // dialog's is not checked here; it takes the fixed border as no resizing and no maximising
            // (and still draws a maximise button that does nothing beside a minimise button).
            QStringList wanted{u"_NET_WM_ACTION_CLOSE"_s, u"_NET_WM_ACTION_MOVE"_s};
            if (minimise) wanted << u"_NET_WM_ACTION_MINIMIZE"_s;
            const QStringList refused{u"_NET_WM_ACTION_RESIZE"_s, u"_NET_WM_ACTION_MAXIMIZE_HORZ"_s,
                                      u"_NET_WM_ACTION_MAXIMIZE_VERT"_s};
            QString allowed;
            const auto asWanted = [&] {
                allowed = xprop(id, u"_NET_WM_ALLOWED_ACTIONS"_s);
                const QStringList actions = allowed.split(u", "_s);
                return std::all_of(wanted.begin(), wanted.end(),
                                   [&](const QString& a) { return actions.contains(a); }) &&
                       std::none_of(refused.begin(), refused.end(),
                                    [&](const QString& a) { return actions.contains(a); });
            };
            QTRY_VERIFY2_WITH_TIMEOUT(asWanted(), qPrintable(u"allowed: "_s + allowed), eventBoundMs);
        }
    }
};

QTEST_MAIN(tst_CentredWindows)
#include "tst_centred_windows.moc"
