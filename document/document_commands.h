#pragma once

class Form1;
class QString;

void loadCommand(Form1& form);
// failureMessage differs between the menu and the toolbar.
void saveCommand(Form1& form, const QString& failureMessage);
void newCommand(Form1& form);
