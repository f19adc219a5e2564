#pragma once

#include <QToolBar>

// Toolbar1: three image buttons, each with a key; ButtonClick reports the key.
class Toolbar : public QToolBar {
    Q_OBJECT
  public:
    explicit Toolbar(QWidget* parent = nullptr);

  signals:
    void ButtonClick(const QString& key);
};
