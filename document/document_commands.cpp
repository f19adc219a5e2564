#include "document/document_commands.h"
#include "app/form1.h"
void loadCommand(Form1&) {}
void saveCommand(Form1&, const QString&) {}
void newCommand(Form1&) {}
