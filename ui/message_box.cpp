#include "ui/message_box.h"

#include "ui/titles.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

using namespace Qt::StringLiterals;

namespace {

QMessageBox::StandardButton run(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton first) {
    QString shown = text;
    shown.replace(u'\r', u'\n');
    QMessageBox box(QMessageBox::NoIcon, titles::program, shown, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(first);
    box.setObjectName(u"messageBox"_s);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void showMessage(QWidget* parent, const QString& text) {
    run(parent, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool askYesNo(QWidget* parent, const QString& text) {
    return run(parent, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

void closeMessageBoxes() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) box->close();
}
