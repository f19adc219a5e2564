#include "ui/folder_list.h"

#include "core/browser_listing.h"
#include "core/folder_path.h"
#include "ui/whole_name_tip.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

namespace {

// Draws each entry shifted right by its depth, its whole name in its tool tip.
class IndentDelegate : public WholeNameTip {
  public:
    IndentDelegate(int step, QObject* parent) : WholeNameTip(parent), step_(step) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        shifted.rect.setLeft(shifted.rect.left() + indent(index));
        WholeNameTip::paint(painter, shifted, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return WholeNameTip::sizeHint(option, index) + QSize(indent(index), 0);
    }

  private:
    int indent(const QModelIndex& index) const { return step_ * index.data(FolderList::DepthRole).toInt(); }

    int step_;
};

} // namespace

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    setIconSize(QSize(iconSize, iconSize));
    setItemDelegate(new IndentDelegate(iconSize * 2 / 3, this));
    openIcon_ = style()->standardIcon(QStyle::SP_DirOpenIcon, nullptr, this);
    closedIcon_ = style()->standardIcon(QStyle::SP_DirClosedIcon, nullptr, this);
}

QString FolderList::path() const {
    return path_;
}

bool FolderList::setPath(const QString& path) {
    const std::string folder = folderPath(QDir::toNativeSeparators(path).toStdString());
    if (folder.empty()) return false;
    const auto subfolders = listSubfolders(fsPath(folder));
    if (!subfolders) return false;
    path_ = QString::fromStdString(folder);
    rebuild(folder, *subfolders);
    emit Change();
    return true;
}

void FolderList::rebuild(const std::string& folder, const std::vector<std::string>& subfolders) {
    clear();
    const std::vector<std::string> chain = folderChain(folder);
    const auto add = [this](const QIcon& icon, const std::string& text, const std::string& path, int depth) {
        auto* entry = new QListWidgetItem(icon, QString::fromStdString(text), this);
        entry->setData(PathRole, QString::fromStdString(path));
        entry->setData(DepthRole, depth);
        return entry;
    };
    QListWidgetItem* current = nullptr;
    for (std::size_t depth = 0; depth < chain.size(); ++depth)
        current = add(openIcon_, depth == 0 ? chain[0] : folderName(chain[depth]), chain[depth],
                      static_cast<int>(depth));
    for (const std::string& name : subfolders)
        add(closedIcon_, name, subfolderPath(folder, name), static_cast<int>(chain.size()));
    setCurrentItem(current);
    scrollToItem(current);
}

void FolderList::open(const QListWidgetItem* entry) {
    // An entry that can no longer be read leaves the list as it is.
    if (entry) setPath(entry->data(PathRole).toString());
}

void FolderList::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint())) emit Click();
}

void FolderList::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) open(itemAt(event->position().toPoint()));
}

void FolderList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open(currentItem());
        return;
    }
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before && currentRow() >= 0) emit Click();
}
