#include "dialogs/search_dialog.h"
#include <QCloseEvent>
Form4::Form4(Form1& main) : main_(main) {}
void Form4::closeEvent(QCloseEvent* event) { event->accept(); }
