#include "ui/twips.h"

#include <QSize>
#include <QWidget>

int twipsToPixels(int twips) {
    return (twips + 7) / 15;
}

QSize twipsSize(int width, int height) {
    return {twipsToPixels(width), twipsToPixels(height)};
}

void placeTwips(QWidget& widget, int left, int top, int width, int height) {
    widget.setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}
