#pragma once

#include "ui/secondary_window.h"

class DocumentBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Search dialog: selects the first exact occurrence of Text1 in the text box it searches and
// brings the window of that box to the front. Reports its unload by unloaded().
class Form4 : public SecondaryWindow {
    Q_OBJECT
  public:
    Form4(DocumentBox& box, QWidget& mainWindow);

  signals:
    void unloaded();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // The controls, each named as its object is.
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* search = nullptr;
    QPushButton* no = nullptr;

    void search_Click();
    void no_Click();

    DocumentBox& box_;
    QWidget& mainWindow_;
};
