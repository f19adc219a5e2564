#include "ui/drive_list.h"

#include <QDir>

using namespace Qt::StringLiterals;

DriveList::DriveList(std::vector<Volume> volumes, const QString& currentDirectory, QWidget* parent)
    : QComboBox(parent), volumes_(std::move(volumes)),
      currentDirectory_(QDir::toNativeSeparators(currentDirectory).toStdString()) {
    for (const Volume& volume : volumes_) {
        QString text = QString::fromStdString(volume.root);
        if (!volume.label.empty()) text += u" ["_s + QString::fromStdString(volume.label) + u']';
        addItem(text);
    }
    const std::size_t holding = volumeHolding(volumes_, currentDirectory_);
    if (holding != std::string::npos) setCurrentIndex(static_cast<int>(holding));
    lastIndex_ = currentIndex();
    // activated comes from the user alone, by the pop-up or the arrow keys.
    connect(this, &QComboBox::activated, this, &DriveList::chosen);
}

void DriveList::chosen(int index) {
    if (index == lastIndex_) return;
    lastIndex_ = index;
    emit Change();
}

QString DriveList::drive() const {
    const int index = currentIndex();
    return index < 0 ? QString() : QString::fromStdString(volumes_[static_cast<std::size_t>(index)].root);
}

QString DriveList::currentFolder() const {
    const int index = currentIndex();
    if (index < 0) return {};
    if (volumeHolding(volumes_, currentDirectory_) == static_cast<std::size_t>(index))
        return QString::fromStdString(currentDirectory_);
    return drive();
}
