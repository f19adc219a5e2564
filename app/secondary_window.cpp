#include "app/secondary_window.h"

#include <QGuiApplication>
#include <QScreen>

void centreOnScreen(QWidget& window)
{
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window.adjustSize();
    QRect area = screen->availableGeometry();
    QSize size = window.frameGeometry().size().expandedTo(window.size());
    window.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}
