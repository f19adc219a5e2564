#include "ui/drive_list.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// The toolkit's combo box gives a screen reader on Linux its current text as its name. The drive
// list is named by what it is for, its accessible name, and tells its drive as its value; its pop-up
// list is its one child, and it offers to open it.
class DriveListInterface : public QAccessibleWidget {
  public:
    explicit DriveListInterface(DriveList* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? list()->currentText() : QAccessibleWidget::text(t);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == list()->view() ? 0 : -1;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction())
            list()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

  private:
    DriveList* list() const { return static_cast<DriveList*>(widget()); }
};

QAccessibleInterface* driveListInterface(const QString& className, QObject* object) {
    if (className == u"DriveList"_s) return new DriveListInterface(static_cast<DriveList*>(object));
    return nullptr;
}

} // namespace

DriveList::DriveList(std::vector<Volume> volumes, const QString& currentDirectory, QWidget* parent)
    : QComboBox(parent), volumes_(std::move(volumes)),
      currentDirectory_(QDir::toNativeSeparators(currentDirectory).toStdString()) {
    static const bool named = (QAccessible::installFactory(driveListInterface), true);
    Q_UNUSED(named);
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
