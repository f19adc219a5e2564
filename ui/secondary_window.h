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

// A secondary window: a single instance without an owner, gone once it is closed, but never while
// one of its handlers still runs. A handler that opens a nested event loop (a message box) holds a
// Running for as long as it runs; a close that comes meanwhile (the main window's, an end signal's)
// runs the window's unload step at once, and the window goes once the last such handler has
// returned, so that handler comes back to a window that is still there.
class SecondaryWindow : public QWidget {
    Q_OBJECT
  public:
    class Running {
      public:
        explicit Running(SecondaryWindow& window);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

      private:
        SecondaryWindow& window_;
    };

    // The window's load step, run by Show once the window is made; it may show a message.
    virtual void loadStep() {}
    // Closed, its unload step run; a handler back from a message box finds out so.
    bool isClosed() const { return closed_; }
    bool isRunning() const { return running_ > 0; }

  protected:
    bool event(QEvent* event) override;

  private:
    int running_ = 0;
    bool closed_ = false;
    bool goneDue_ = false;
};

// Show creates the window if it is not open and runs its load step, then centres and shows it; an
// open window only comes to the front. A window unloaded during its load step is not shown: null.
template <class Window, class Make> Window* showSecondary(QPointer<Window>& slot, Make make) {
    // A window closed by its own buttons waits for deletion; it is gone all the same.
    if (slot && slot->isClosed()) {
        if (!slot->isRunning()) delete slot.data();
        slot = nullptr;
    }
    if (!slot) {
        slot = make();
        {
            const SecondaryWindow::Running running(*slot);
            slot->loadStep();
            if (slot->isClosed()) return nullptr;
        }
        centreOnScreen(*slot);
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

// Unload closes an open window, which runs its unload step (closeEvent), and deletes it, at once
// unless one of its handlers still runs; a window that is not open is left alone.
template <class Window> void unloadSecondary(QPointer<Window>& slot) {
    if (!slot) return;
    Window* window = slot;
    if (!window->isClosed()) window->close();
    if (!window->isRunning()) delete window;
}
