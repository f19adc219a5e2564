#include "ui/toolbar.h"

#include <QAction>
#include <QBitmap>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// ImageList1: 16 x 15 bitmaps on a light grey that is drawn transparent.
QIcon imageListPicture(const QString& path) {
    QPixmap picture(path);
    picture.setMask(picture.createMaskFromColor(QColor(192, 192, 192), Qt::MaskInColor));
    return QIcon(picture);
}

} // namespace

Toolbar::Toolbar(QWidget* parent) : QToolBar(parent) {
    setMovable(false);
    setFloatable(false);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 15));
    setAccessibleName(u"ツールバー"_s);

    const struct {
        const char16_t* key;
        const char16_t* tip;
        const char16_t* picture;
    } buttons[] = {
        {u"key_Erase", u"新規作成", u":/resources/new.bmp"},
        {u"key_open", u"開く", u":/resources/open.bmp"},
        {u"key_save", u"保存", u":/resources/save.bmp"},
    };
    for (const auto& b : buttons) {
        const QString key = QString::fromUtf16(b.key);
        // The text is the accessible name; the buttons show their pictures only.
        auto* action = addAction(imageListPicture(QString::fromUtf16(b.picture)), QString::fromUtf16(b.tip));
        action->setObjectName(key);
        action->setData(key);
        action->setToolTip(QString::fromUtf16(b.tip));
        QWidget* button = widgetForAction(action);
        button->setObjectName(key);
        button->setFixedSize(23, 21);
        button->setFocusPolicy(Qt::NoFocus);
        connect(action, &QAction::triggered, this, [this, key] { emit ButtonClick(key); });
    }
}
