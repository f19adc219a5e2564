#pragma once

#include <QIcon>
#include <QListWidget>

#include <string>
#include <vector>

// Dir1. Its path is the current folder: a root with its trailing separator, any other folder without.
// It lists the folders from the root down to the current one, then the current folder's subfolders,
// each one step deeper than the one before; an entry's tool tip is its whole name.
class FolderList : public QListWidget {
    Q_OBJECT
  public:
    explicit FolderList(QWidget* parent = nullptr);

    QString path() const;
    // False, with nothing changed, when the folder cannot be read.
    bool setPath(const QString& path);

    // The data role of an entry's folder path, and of its depth below the root.
    static constexpr int PathRole = Qt::UserRole;
    static constexpr int DepthRole = Qt::UserRole + 1;

  signals:
    // The path was set, by the user opening an entry or by setPath.
    void Change();
    // The user selected an entry, by the mouse or an arrow key, without opening it.
    void Click();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void rebuild(const std::string& folder, const std::vector<std::string>& subfolders);
    void open(const QListWidgetItem* entry);

    QString path_;
    // Fetched once: asking the style for an icon can mean a look through the icon theme.
    QIcon openIcon_;
    QIcon closedIcon_;
};
