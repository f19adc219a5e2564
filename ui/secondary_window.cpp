#include "ui/secondary_window.h"

#include "ui/twips.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMargins>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

// The frame the window manager put around the last window that was shown. Qt learns a frame only once
// its window is mapped, so a new window is placed with the frame of the one before it: where the two
// frames match, as with one window manager's title bars, it opens in its place and never moves.
QMargins lastFrameMargins;

// The middle of the area, but never with the frame's top-left corner outside it: a frame larger
// than the area keeps its title bar and menus on the screen and lets the rest run off the far edges.
QPoint centredFramePosition(const QRect& area, const QSize& frame) {
    return {area.x() + std::max(0, (area.width() - frame.width()) / 2),
            area.y() + std::max(0, (area.height() - frame.height()) / 2)};
}

QRect availableArea(const QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Waits for the window's first exposure, when its frame is known and nothing is painted yet. A frame
// other than the one it was placed with moves the window once, to the centre, and is remembered for
// the next window. Qt's idea of where the window is can lag behind the window manager's at this
// moment, so the frame is compared, not the position.
class FrameCentring : public QObject {
  public:
    FrameCentring(QWidget& window, QMargins assumed) : QObject(&window), window_(window), assumed_(assumed) {
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show && window_.windowHandle()) {
            window_.removeEventFilter(this);
            window_.windowHandle()->installEventFilter(this);
        } else if (watched == window_.windowHandle() && event->type() == QEvent::Expose &&
                   window_.windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            centreFrame(*window_.windowHandle());
            deleteLater();
        }
        return false;
    }

  private:
    void centreFrame(QWindow& window) {
        lastFrameMargins = window.frameMargins();
        if (lastFrameMargins == assumed_) return;
        const QRect area = availableArea(window_);
        if (!area.isEmpty())
            window.setFramePosition(centredFramePosition(area, window.size().grownBy(lastFrameMargins)));
    }

    QWidget& window_;
    const QMargins assumed_;
};

// Marks the windows that a screen reader announces as dialogs.
constexpr char dialogProperty[] = "nupekaDialog";

// A top-level window of its own is a plain widget to the accessibility layer, which a screen reader
// takes for a filler; the dialogs are dialogs to it, by their title, however they are built.
QAccessibleInterface* dialogInterface(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->isWindow() && widget->property(dialogProperty).toBool())
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    return nullptr;
}

} // namespace

SecondaryWindow::Running::Running(SecondaryWindow& window) : window_(window) {
    ++window_.running_;
}

// Deleted later, by the event loop that ran the handler, once this has returned.
SecondaryWindow::Running::~Running() {
    if (--window_.running_ == 0 && window_.goneDue_) window_.deleteLater();
}

bool SecondaryWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Close && event->isAccepted() && !closed_) {
        closed_ = true;
        // The loop that delivered the close deletes it after that; a handler still running holds
        // it until it returns.
        if (running_ > 0)
            goneDue_ = true;
        else
            deleteLater();
    }
    return handled;
}

void centreOnScreen(QWidget& window) {
    const QRect area = availableArea(window);
    if (area.isEmpty()) return;
    window.adjustSize();
    // Before the first show, a window's position is where the top-left corner of its frame goes.
    window.move(centredFramePosition(area, window.size().grownBy(lastFrameMargins)));
    new FrameCentring(window, lastFrameMargins);
}

void setUpDialogWindow(QWidget& window, const QString& objectName, const QString& caption,
                       const QString& iconPath, int widthTwips, int heightTwips) {
    static const bool dialogRole = (QAccessible::installFactory(dialogInterface), true);
    window.setProperty(dialogProperty, dialogRole);
    window.setObjectName(objectName);
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    window.setWindowTitle(caption);
    window.setWindowIcon(QIcon(iconPath));
    window.setFixedSize(twipsSize(widthTwips, heightTwips));
}
