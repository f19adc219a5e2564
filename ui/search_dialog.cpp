#include "ui/search_dialog.h"

#include "ui/answering_wait.h"
#include "ui/document_box.h"
#include "ui/message_box.h"
#include "ui/secondary_window.h"
#include "ui/text_view.h"
#include "ui/twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

using namespace Qt::StringLiterals;

Form4::Form4(DocumentBox& box, QWidget& mainWindow) : box_(box), mainWindow_(mainWindow) {
    setUpDialogWindow(*this, u"Form4"_s, u"検索"_s, u":/resources/dialog.ico"_s, 4185, 1335);

    Label1 = new QLabel(u"検索する文字"_s, this);
    Label1->setObjectName(u"Label1"_s);
    placeTwips(*Label1, 240, 120, 1335, 255);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(u"Text1"_s);
    placeTwips(*Text1, 240, 360, 3855, 270);
    // QLineEdit stops at 32767 characters unless told otherwise.
    Text1->setMaxLength(std::numeric_limits<int>::max());
    Text1->setAccessibleName(u"検索する文字"_s);

    search = new QPushButton(u"検索"_s, this);
    search->setObjectName(u"search"_s);
    placeTwips(*search, 2280, 840, 855, 375);
    search->setAutoDefault(false);
    connect(search, &QPushButton::clicked, this, whenFree(this, &Form4::search_Click));

    no = new QPushButton(u"閉じる"_s, this);
    no->setObjectName(u"no"_s);
    placeTwips(*no, 3240, 840, 855, 375);
    no->setAutoDefault(false);
    connect(no, &QPushButton::clicked, this, whenFree(this, &Form4::no_Click));

    setTabOrder(Text1, search);
    setTabOrder(search, no);
    Text1->setFocus();
}

void Form4::search_Click() {
    const Running running(*this);
    const QString needle = Text1->text();
    const std::size_t p = box_.firstPositionOf(viewOf(needle));
    if (p == 0) {
        showMessage(this, u"見つかりません"_s);
        return;
    }
    box_.setSelStart(static_cast<qsizetype>(p - 1));
    box_.setSelLength(needle.size());
    mainWindow_.raise();
    mainWindow_.activateWindow();
    box_.setFocus();
}

void Form4::no_Click() {
    close();
}

void Form4::closeEvent(QCloseEvent* event) {
    emit unloaded();
    event->accept();
}
