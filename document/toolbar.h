#pragma once

#include <QToolBar>

class Form1;

// Toolbar1: three image buttons, each with a key; ButtonClick reports the key.
class Toolbar : public QToolBar {
    Q_OBJECT
  public:
    explicit Toolbar(QWidget* parent = nullptr);

  signals:
    void ButtonClick(const QString& key);
};

// Runs the command of a button's key; an unknown key does nothing.
void Toolbar1_ButtonClick(Form1& form, const QString& key);
