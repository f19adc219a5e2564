#include "settings/settings_dialog.h"
#include <QCloseEvent>
option1::option1(Form1& main) : main_(main) {}
void option1::closeEvent(QCloseEvent* event) { event->accept(); }
