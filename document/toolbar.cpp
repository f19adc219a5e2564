#include "document/toolbar.h"
Toolbar::Toolbar(QWidget* parent) : QToolBar(parent) {}
void Toolbar1_ButtonClick(Form1&, const QString&) {}
