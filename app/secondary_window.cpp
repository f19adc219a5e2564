#include "app/secondary_window.h"

#include "app/twips.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

void centreOnScreen(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    window.adjustSize();
    QRect area = screen->availableGeometry();
    QSize size = window.frameGeometry().size().expandedTo(window.size());
    window.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void setUpDialogWindow(QWidget& window, const QString& objectName, const QString& caption,
                       const QString& iconPath, int widthTwips, int heightTwips) {
    window.setObjectName(objectName);
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    window.setWindowTitle(caption);
    window.setWindowIcon(QIcon(iconPath));
    window.setFixedSize(twipsSize(widthTwips, heightTwips));
}
