#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The About dialog: name, version and author beside the About picture.
class Form3 : public QWidget {
    Q_OBJECT
  public:
    Form3();

    QLabel* Label3;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Image1;
    QPushButton* Command1;

  private:
    void Command1_Click();
};
