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

    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* search;
    QPushButton* no;

  signals:
    void unloaded();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void search_Click();
    void no_Click();

    DocumentBox& box_;
    QWidget& mainWindow_;
};
