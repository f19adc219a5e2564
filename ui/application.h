#pragma once

class QApplication;

// What the editor sets for the whole application before its main window is made: the painter's
// threads, its name, its icon, Qt's Japanese texts and the Japanese user-interface font.
void prepareApplication(QApplication& app);
