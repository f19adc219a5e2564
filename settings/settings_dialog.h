#pragma once

#include <QWidget>

class Form1;

// The Settings dialog; its constructor is its load step.
class option1 : public QWidget {
    Q_OBJECT
public:
    explicit option1(Form1& main);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Form1& main_;
};
