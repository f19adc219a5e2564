#pragma once

#include <QWidget>

class Form1;
class QLabel;
class QLineEdit;
class QPushButton;

// The Search dialog: selects the first exact occurrence of Text1 in the main window's text box.
class Form4 : public QWidget {
    Q_OBJECT
  public:
    explicit Form4(Form1& main);

    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* search;
    QPushButton* no;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void search_Click();
    void no_Click();

    Form1& main_;
};
