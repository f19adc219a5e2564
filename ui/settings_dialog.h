#pragma once

#include "ui/secondary_window.h"

class BackupTimer;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Settings dialog over a settings file and the backup timer it sets; its load step's message has
// messageParent as its parent. Reports its unload by unloaded().
class option1 : public SecondaryWindow {
    Q_OBJECT
  public:
    option1(QString settingsFile, BackupTimer& timer, QWidget& messageParent);
    void loadStep() override { option1_Load(); }

    QGroupBox* Frame1;
    QCheckBox* Check1;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Text1;
    QPushButton* cmd_option_ok;
    QPushButton* cmd_option_notok;

  signals:
    void unloaded();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void option1_Load();
    bool loadSettings();
    void cmd_option_ok_Click();
    void cmd_option_notok_Click();

    const QString settingsFile_;
    BackupTimer& timer_;
    QWidget& messageParent_;
};
