#pragma once

#include <QListWidget>

// Dir1. Its path is the current folder: a root with its trailing separator, any other folder without.
class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    QString path() const;
    // False, with nothing changed, when the folder cannot be read.
    bool setPath(const QString& path);

signals:
    void Change();
    void Click();
};
