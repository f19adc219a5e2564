#pragma once

class QString;
class QWidget;

// The program's message box: title "ヌペカ", no icon, first button default, a CR in the text shown
// as a line break. Modal; backup ticks still run in its nested loop.
void showMessage(QWidget* parent, const QString& text);
// Yes and No; true only for Yes.
bool askYesNo(QWidget* parent, const QString& text);
// Closes the open message boxes as by their close boxes: a question is answered No, a message OK.
void closeMessageBoxes();
