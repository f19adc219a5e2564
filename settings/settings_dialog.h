#pragma once

#include <QWidget>

class Form1;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Settings dialog; its constructor is its load step.
class option1 : public QWidget {
    Q_OBJECT
  public:
    explicit option1(Form1& main);

    QGroupBox* Frame1;
    QCheckBox* Check1;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Text1;
    QPushButton* cmd_option_ok;
    QPushButton* cmd_option_notok;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void option1_Load();
    bool loadSettings();
    void cmd_option_ok_Click();
    void cmd_option_notok_Click();

    Form1& main_;
};
