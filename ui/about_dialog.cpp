#include "ui/about_dialog.h"

#include "ui/secondary_window.h"
#include "ui/twips.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

using namespace Qt::StringLiterals;

Form3::Form3() {
    setUpDialogWindow(*this, u"Form3"_s, u"ヌペカの情報"_s, u":/resources/main.ico"_s, 2505, 1785);

    Label3 = new QLabel(u"ヌペカ"_s, this);
    Label3->setObjectName(u"Label3"_s);
    placeTwips(*Label3, 840, 120, 735, 255);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont title;
    // Where the Windows Gothic is missing, a Gothic with the same metrics keeps the caption in place
    // and legible instead of falling through to a font without Japanese glyphs.
    title.setFamilies({u"ＭＳ Ｐゴシック"_s, u"MS PGothic"_s, u"IPAPGothic"_s, u"IPA Pゴシック"_s});
    title.setStyleHint(QFont::SansSerif);
    title.setPointSize(12);
    title.setBold(true);
    Label3->setFont(title);

    Label1 = new QLabel(u"ver：2.01"_s, this);
    Label1->setObjectName(u"Label1"_s);
    placeTwips(*Label1, 1080, 600, 735, 255);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    Label2 = new QLabel(u"作成者：ペクタ"_s, this);
    Label2->setObjectName(u"Label2"_s);
    placeTwips(*Label2, 1080, 960, 1335, 255);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    placeTwips(*Image1, 240, 600, 480, 480);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(false);
    Image1->setPixmap(QPixmap(u":/resources/about.ico"_s));

    Command1 = new QPushButton(u"OK"_s, this);
    Command1->setObjectName(u"Command1"_s);
    placeTwips(*Command1, 840, 1320, 735, 375);
    Command1->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);

    Command1->setFocus();
}

void Form3::Command1_Click() {
    close();
}

void Form3::closeEvent(QCloseEvent* event) {
    emit unloaded();
    event->accept();
}
