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

    QLabel* Label3;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Image1;
    QPushButton* Command1;

  signals:
    void unloaded();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void Command1_Click();
};
