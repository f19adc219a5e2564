#include "browser/file_list.h"
FileList::FileList(QWidget* parent) : QListWidget(parent) {}
QString FileList::path() const { return {}; }
void FileList::setPath(const QString&) {}
QString FileList::pattern() const { return {}; }
void FileList::setPattern(const QString&) {}
QString FileList::fileName() const { return {}; }
