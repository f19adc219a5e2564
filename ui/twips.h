#pragma once

class QWidget;
class QSize;

// Layouts are written in twips; 15 twips make one logical pixel, and Qt scales logical pixels by the
// screen's device pixel ratio.
int twipsToPixels(int twips);
QSize twipsSize(int width, int height);
void placeTwips(QWidget& widget, int left, int top, int width, int height);
