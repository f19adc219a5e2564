#pragma once

#include <QPointer>
#include <QWidget>

// Puts a top-level window, its frame included, in the middle of the screen's available area, its
// frame's top-left corner inside that area however large the window; called before it is shown.
void centreOnScreen(QWidget& window);

// A dialog of its own: no owner, a fixed client size in twips, its icon and a close box, but no
// minimise or maximise button; a dialog named by its caption to a screen reader.
void setUpDialogWindow(QWidget& window, const QString& objectName, const QString& caption,
                       const QString& iconPath, int widthTwips, int heightTwips);

// Secondary windows are single instances without an owner. Show creates the window if it is not
// open (its constructor is its load step) and centres it, or only brings the open one to the front.
template <class Window, class Make> Window& showSecondary(QPointer<Window>& slot, Make make) {
    // A window closed by its own buttons waits for deletion; it is gone all the same.
    if (slot && !slot->isVisible()) delete slot.data();
    if (!slot) {
        slot = make();
        slot->setAttribute(Qt::WA_DeleteOnClose);
        centreOnScreen(*slot);
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return *slot;
}

// Unload closes an open window, which runs its unload step (closeEvent); a closed one is left alone.
template <class Window> void unloadSecondary(QPointer<Window>& slot) {
    if (slot) {
        Window* window = slot;
        window->close();
        delete window;
    }
}
