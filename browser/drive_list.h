#pragma once

#include "browser/volumes.h"

#include <QComboBox>

#include <vector>

// Drive1.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    DriveList(std::vector<Volume> volumes, const QString& currentDirectory, QWidget* parent = nullptr);

    // The chosen drive's root, with its trailing separator.
    QString drive() const;
    // The folder the system keeps as current on the chosen drive.
    QString currentFolder() const;

signals:
    void Change();
};
