#include "ui/file_list.h"

#include "core/browser_listing.h"
#include "core/folder_path.h"
#include "ui/whole_name_tip.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>

FileList::FileList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets a folder of many thousand files lay out without measuring every row.
    setUniformItemSizes(true);
    setItemDelegate(new WholeNameTip(this));
}

QString FileList::path() const {
    return path_;
}

void FileList::setPath(const QString& path) {
    path_ = path;
    reread();
}

QString FileList::pattern() const {
    return pattern_;
}

void FileList::setPattern(const QString& pattern) {
    pattern_ = pattern;
    reread();
}

QString FileList::fileName() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.front()->text();
}

void FileList::rereadSelecting(const QString& name) {
    reread();
#ifdef _WIN32
    const Qt::MatchFlags match = Qt::MatchFixedString;
#else
    const Qt::MatchFlags match = Qt::MatchFixedString | Qt::MatchCaseSensitive;
#endif
    const QList<QListWidgetItem*> found = findItems(name, match);
    if (found.isEmpty()) return;
    setCurrentItem(found.front());
    scrollToItem(found.front());
}

void FileList::reread() {
    clear();
    if (path_.isEmpty()) return;
    const auto names =
        listFiles(fsPath(QDir::toNativeSeparators(path_).toStdString()), pattern_.toStdString());
    if (!names) return;
    QStringList items;
    items.reserve(static_cast<qsizetype>(names->size()));
    for (const std::string& name : *names)
        items.append(QString::fromStdString(name));
    addItems(items);
}

void FileList::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint())) {
        clickRaised_ = true;
        emit Click();
    }
}

void FileList::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidgetItem* item = itemAt(event->position().toPoint());
    const bool named = item && item == currentItem() && item->isSelected();
    clickRaised_ = false;
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton || !item) return;
    // The press before a double-click has selected the item and raised Click; a double-click that
    // comes on its own selects and names the item here, before the load.
    if (!named && !clickRaised_) {
        setCurrentItem(item);
        emit Click();
    }
    emit DblClick();
}

void FileList::keyPressEvent(QKeyEvent* event) {
    // Enter opens the current file as a double-click does, naming it first where it is not selected.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QListWidgetItem* item = currentItem();
        if (!item) return;
        if (!item->isSelected()) {
            item->setSelected(true);
            emit Click();
        }
        emit DblClick();
        return;
    }
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0) emit Click();
}
