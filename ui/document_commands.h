#pragma once

#include <string>

class DocumentBox;
class QString;
class QWidget;

// What the load, save and new commands use of the window that runs them.
class DocumentWindow {
  public:
    // The parent of the commands' message boxes.
    virtual QWidget& messageParent() = 0;
    // The shown folder and the file name box, joined.
    virtual std::u16string documentPath() const = 0;
    virtual DocumentBox& textBox() = 0;
    // Puts the file name box back to the name a new document has.
    virtual void resetFileName() = 0;
    virtual void setTitle(const QString& title) = 0;
    // The hourglass over the window while a document is read or written.
    virtual void setBusy(bool busy) = 0;
    // A save has landed at path, and the window is at rest again.
    virtual void documentSaved(const std::u16string& /*path*/) {}

  protected:
    ~DocumentWindow() = default;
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
