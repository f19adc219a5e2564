#include "browser/drive_list.h"
DriveList::DriveList(std::vector<Volume>, const QString&, QWidget* parent) : QComboBox(parent) {}
QString DriveList::drive() const { return {}; }
QString DriveList::currentFolder() const { return {}; }
