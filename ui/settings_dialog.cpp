#include "ui/settings_dialog.h"

#include "core/number_text.h"
#include "core/settings_file.h"
#include "ui/answering_wait.h"
#include "ui/backup_timer.h"
#include "ui/message_box.h"
#include "ui/secondary_window.h"
#include "ui/text_view.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A click only checks or clears the box; the grey state comes from the settings file alone.
class CheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    void nextCheckState() override {
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
};

// The stored values of the box: 0 cleared, 1 checked, 2 grey.
int valueOf(Qt::CheckState state) {
    switch (state) {
    case Qt::Unchecked:
        return 0;
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        break;
    }
    return 2;
}

Qt::CheckState stateOf(int value) {
    return value == 0 ? Qt::Unchecked : value == 1 ? Qt::Checked : Qt::PartiallyChecked;
}

QPushButton* makeButton(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    // Neither button answers Enter or Escape on its own.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

option1::option1(QString settingsFile, BackupTimer& timer, QWidget& messageParent)
    : settingsFile_(std::move(settingsFile)), timer_(timer), messageParent_(messageParent) {
    setUpDialogWindow(*this, u"option1"_s, u"設定"_s, u":/resources/dialog.ico"_s, 3165, 2160);
    buildControls();
}

void option1::buildControls() {
    Frame1 = new QGroupBox(u"バックアップ機能"_s, this);
    Frame1->setObjectName(u"Frame1"_s);
    placeTwips(*Frame1, 120, 120, 2895, 1455);

    // Only as wide as its square: its own caption is cut off and Label1 stands for it.
    Check1 = new CheckBox(u"Check1"_s, Frame1);
    Check1->setObjectName(u"Check1"_s);
    placeTwips(*Check1, 120, 360, 255, 300);
    Check1->setTristate(true);
    Check1->setCheckState(Qt::Checked);
    Check1->setAccessibleName(u"有効"_s);

    Label1 = new QLabel(u"有効"_s, Frame1);
    Label1->setObjectName(u"Label1"_s);
    placeTwips(*Label1, 360, 383, 615, 255);

    Label2 = new QLabel(u"保存する間隔の設定(1000で1秒)"_s, Frame1);
    Label2->setObjectName(u"Label2"_s);
    placeTwips(*Label2, 120, 720, 2655, 375);
    // The caption sits at the top of its place, clear of the text box that overlaps the place's foot.
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Text1 = new QLineEdit(u"1000"_s, Frame1);
    Text1->setObjectName(u"Text1"_s);
    placeTwips(*Text1, 120, 960, 975, 270);
    Text1->setMaxLength(std::numeric_limits<int>::max());
    Text1->setAccessibleName(u"保存する間隔の設定(1000で1秒)"_s);

    cmd_option_ok = makeButton(u"OK"_s, this);
    cmd_option_ok->setObjectName(u"cmd_option_ok"_s);
    placeTwips(*cmd_option_ok, 1200, 1680, 855, 375);
    connect(cmd_option_ok, &QPushButton::clicked, this, whenFree(this, &option1::cmd_option_ok_Click));

    cmd_option_notok = makeButton(u"ｷｬﾝｾﾙ"_s, this);
    cmd_option_notok->setObjectName(u"cmd_option_notok"_s);
    placeTwips(*cmd_option_notok, 2160, 1680, 855, 375);
    connect(cmd_option_notok, &QPushButton::clicked, this, whenFree(this, &option1::cmd_option_notok_Click));

    setTabOrder(cmd_option_ok, cmd_option_notok);
    setTabOrder(cmd_option_notok, Check1);
    setTabOrder(Check1, Text1);
    cmd_option_ok->setFocus();
}

void option1::option1_Load() {
    // Any step that fails ends the load with the one message, before the dialog is shown.
    if (!loadSettings())
        showMessage(
            &messageParent_,
            u"option.ini がありません。\r\r次の「設定」画面の「OK」を押すと自動的に option.ini が作成されます。"_s);
}

bool option1::loadSettings() {
    const std::u16string check = GetIni(u"Data", u"Check", settingsFile_.toStdU16String());
    const std::u16string time = GetIni(u"Data", u"Time", settingsFile_.toStdU16String());

    const NumberReading<std::int16_t> value = readInt16(check);
    if (!value.ok() || value.value < 0 || value.value > 2) return false;
    Check1->setCheckState(stateOf(value.value));

    Text1->setText(QString::fromStdU16String(time));

    const NumberReading<double> on = readDouble(check);
    if (!on.ok()) return false;
    timer_.setEnabled(on.value == 1);

    const NumberReading<std::int32_t> interval = readInt32(time);
    return interval.ok() && timer_.setInterval(interval.value);
}

// Each step stands on its own: the values are stored as they are, valid or not, and the timer takes
// what it can of them. Only a write that failed is told, with the folder it could not write in. The
// interval is stored and read with the digits an input method types full-width in their ASCII forms,
// so the timer does what the stored text says.
void option1::cmd_option_ok_Click() {
    const Running running(*this);
    const int value = valueOf(Check1->checkState());
    const std::u16string time = halfWidthDigits(viewOf(Text1->text()));
    const bool checkStored = SetIni(u"Data", u"Check", QString::number(value).toStdU16String(),
                                    settingsFile_.toStdU16String()) != 0;
    const bool timeStored = SetIni(u"Data", u"Time", time, settingsFile_.toStdU16String()) != 0;
    timer_.setEnabled(value == 1);
    if (const NumberReading<std::int32_t> interval = readInt32(halfWidthDigits(viewOf(Text1->text())));
        interval.ok())
        timer_.setInterval(interval.value);
    if (!checkStored || !timeStored)
        showMessage(&messageParent_,
                    u"設定を保存できませんでした。\r\r「%1」に option.ini を書き込めません。"_s.arg(
                        QDir::toNativeSeparators(QFileInfo(settingsFile_).absolutePath())));
    // Unloaded while the message was open, when the main window closed: that was its close.
    if (!isClosed()) close();
}

void option1::cmd_option_notok_Click() {
    close();
}

void option1::closeEvent(QCloseEvent* event) {
    emit unloaded();
    event->accept();
}
