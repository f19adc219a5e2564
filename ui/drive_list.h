#pragma once

#include "core/browser_volumes.h"

#include <QComboBox>

#include <string>
#include <vector>

// Drive1.
class DriveList : public QComboBox {
    Q_OBJECT
  public:
    // Shows each volume by its root and label, the one holding currentDirectory chosen.
    DriveList(std::vector<Volume> volumes, const QString& currentDirectory, QWidget* parent = nullptr);

    // The chosen drive's root, with its trailing separator.
    QString drive() const;
    // The folder the system keeps as current on the chosen drive: the process's current directory
    // when it lies on that drive, else the drive's root.
    QString currentFolder() const;

  signals:
    // The user chose another drive.
    void Change();

  private:
    void chosen(int index);

    std::vector<Volume> volumes_;
    std::string currentDirectory_;
    int lastIndex_ = -1;
};
