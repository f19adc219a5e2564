#include "browser/folder_list.h"
static QString current;
FolderList::FolderList(QWidget* parent) : QListWidget(parent) {}
QString FolderList::path() const { return current; }
bool FolderList::setPath(const QString& p) { current = p; emit Change(); return true; }
