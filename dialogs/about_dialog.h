#pragma once

#include <QWidget>

// The About dialog.
class Form3 : public QWidget {
    Q_OBJECT
public:
    Form3();
};
