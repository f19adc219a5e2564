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

  signals:
    void unloaded();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // The controls, each named as its object is.
    QGroupBox* Frame1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* cmd_option_ok = nullptr;
    QPushButton* cmd_option_notok = nullptr;

    void buildControls();
    void option1_Load();
    bool loadSettings();
    void cmd_option_ok_Click();
    void cmd_option_notok_Click();

    const QString settingsFile_;
    BackupTimer& timer_;
    QWidget& messageParent_;
};
