#pragma once

#include "ui/secondary_window.h"

class QLabel;
class QPushButton;

// The About dialog: name, version and author beside the About picture. Reports its unload by
// unloaded().
class Form3 : public SecondaryWindow {
    Q_OBJECT
  public:
    Form3();

  signals:
    void unloaded();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // The controls, each named as its object is.
    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* Command1 = nullptr;

    void Command1_Click();
};
