#pragma once

#include <QListWidget>

// File1: the names of the ordinary files of its folder that match its pattern, each whole in its
// tool tip.
class FileList : public QListWidget {
    Q_OBJECT
  public:
    explicit FileList(QWidget* parent = nullptr);

    QString path() const;
    // Each setter reads the folder again; a folder that cannot be read lists nothing.
    void setPath(const QString& path);
    QString pattern() const;
    void setPattern(const QString& pattern);
    // The name of the selected item, or nothing.
    QString fileName() const;
    // Reads the folder again and selects the file of that name where it is listed, raising no Click.
    void rereadSelecting(const QString& name);

  signals:
    // The user selected an item, by the mouse or an arrow key.
    void Click();
    // The user double-clicked an item or pressed Enter on it; Click has come first.
    void DblClick();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void reread();

    QString path_;
    QString pattern_;
    bool clickRaised_ = false;
};
