#pragma once

#include <QListWidget>

// File1: the names of the ordinary files of its folder that match its pattern.
class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    QString path() const;
    void setPath(const QString& path);
    QString pattern() const;
    void setPattern(const QString& pattern);
    // The name of the selected item.
    QString fileName() const;

signals:
    void Click();
    void DblClick();
};
