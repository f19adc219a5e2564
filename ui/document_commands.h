#pragma once

#include "ui/answering_wait.h"

#include <optional>
#include <string>

class DocumentBox;
class QString;
class QWidget;

// What the load, save and new commands use of the window that runs them.
class DocumentWindow {
  public:
    class Busy;
    // What of the window's own a command at work holds back; its end hands them back once each,
    // in this order.
    enum class HeldBack { backupTick, close };

    DocumentWindow() = default;
    DocumentWindow(const DocumentWindow&) = delete;
    DocumentWindow& operator=(const DocumentWindow&) = delete;

    // The parent of the commands' message boxes.
    virtual QWidget& messageParent() = 0;
    // The shown folder and the file name box, joined.
    virtual std::u16string documentPath() const = 0;
    virtual DocumentBox& textBox() = 0;
    // Puts the file name box back to the name a new document has.
    virtual void resetFileName() = 0;
    virtual void setTitle(const QString& title) = 0;
    // A save has landed at path, and the window is at rest again.
    virtual void documentSaved(const std::u16string& /*path*/) {}

    // A load or a save at work, from now until the scope ends: the hourglass over the window, the
    // title given, and user input held back.
    [[nodiscard]] Busy busy(const QString& title);
    // The same with nothing shown: a wait that is not the command's own work.
    [[nodiscard]] Busy busy();

    // For the window's tick and close: false where no command holds them back now, and the window
    // does it now; true where one does, and its end has runHeldBack(what) do it.
    bool holdBack(HeldBack what);
    // Whether a command holds back ticks and closes now.
    bool holdingBack() const;

  protected:
    ~DocumentWindow() = default;
    // The hourglass over the window; a Busy scope alone sets it.
    virtual void setBusy(bool busy) = 0;
    // What a command held back, done once it has ended.
    virtual void runHeldBack(HeldBack /*what*/) {}

  private:
    // The scope at work, the newest where one works inside another.
    Busy* atWork_ = nullptr;
};

// One load or save at work, from its making to its end. While it shows the hourglass or holds user
// input, the window's backup ticks and closes wait (holdBack()); for all its life, so do the
// commands that come by no input event (whenFree()). Its end puts the title and the pointer back and
// hands on the input, in the order it came; the tick and the close that came meanwhile follow,
// in that order, then the held commands. The steps it ends by are named, for the commands that place
// a message between them.
class DocumentWindow::Busy {
  public:
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

    // The hourglass and the title from here on, user input held again.
    void show(const QString& title);
    // Hands on the input held back, in order; the hourglass and the title stay, and so do the
    // ticks and closes while the hourglass does.
    void releaseInput();
    // The arrow back and the input handed on: ticks and closes come through again, while those
    // held back still wait for the end. The title stays until end().
    void showArrow();
    // The program's title back where another was shown, the arrow back and the input handed on.
    // The tick and the close held back still wait for the scope's end.
    void end();
    // Whether a close came while this scope held it back; it closes the window at the scope's end.
    bool closeHeldBack() const { return closeHeld_; }

  private:
    friend class DocumentWindow;
    Busy(DocumentWindow& window, const QString* title);
    bool holdsBack() const { return hourglass_ || input_.has_value(); }

    DocumentWindow& window_;
    Busy* const outer_;
    HeldCalls calls_;
    std::optional<HeldInput> input_;
    bool hourglass_ = false;
    bool titled_ = false;
    bool tickHeld_ = false;
    bool closeHeld_ = false;
};

// Asks whether what was not saved may go; true for Yes. New asks it before it clears the document,
// and Exit before it ends.
bool confirmDiscard(QWidget& parent);

// Over text edited since it was last loaded, saved or cleared by New, it first asks as New does;
// a No ends it with nothing changed.
void loadCommand(DocumentWindow& window);
// failureMessage differs between the menu and the toolbar.
void saveCommand(DocumentWindow& window, const QString& failureMessage);
void newCommand(DocumentWindow& window);
