#include "ui/form1.h"

#include "core/backup_place.h"
#include "core/browser_listing.h"
#include "core/program_folder.h"
#include "core/target_path.h"
#include "ui/about_dialog.h"
#include "ui/answering_wait.h"
#include "ui/backup_tick.h"
#include "ui/backup_timer.h"
#include "ui/document_box.h"
#include "ui/document_commands.h"
#include "ui/drive_list.h"
#include "ui/file_list.h"
#include "ui/folder_list.h"
#include "ui/message_box.h"
#include "ui/search_dialog.h"
#include "ui/secondary_window.h"
#include "ui/settings_dialog.h"
#include "ui/text_view.h"
#include "ui/titles.h"
#include "ui/toolbar.h"
#include "ui/twips.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

using namespace Qt::StringLiterals;

namespace {

// The file name box at start-up and after New.
const QString newFileName = u"【ファイル名】.txt"_s;

// A captioned border. The Fusion style stretches a picture over the whole box for its frame, which
// the painter splits across threads it starts for the purpose: for three frames, five threads at the
// first paint. Under that style the caption is drawn by the style and the frame, the same faint line
// with its corners rounded off, by the box itself; any other style draws both.
class CaptionedFrame : public QGroupBox {
  public:
    CaptionedFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

  protected:
    void paintEvent(QPaintEvent* event) override {
        if (style()->name().compare(u"fusion"_s, Qt::CaseInsensitive) != 0) {
            QGroupBox::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const QRect frame =
            style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
        option.subControls &= ~QStyle::SC_GroupBoxFrame;
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
        // Fusion's frame: a grey line at a fifth of its strength one pixel inside the box.
        const QColor window = palette().color(QPalette::Window);
        const auto mix = [&window](int grey, double share) {
            const auto channel = [&](int c) { return int(c + (grey - c) * share + 0.5); };
            return QColor(channel(window.red()), channel(window.green()), channel(window.blue()));
        };
        const QColor line = mix(0x75, 50 / 255.0);
        const QRect r = frame.adjusted(1, 1, -1, -1);
        if (r.width() < 4 || r.height() < 4) return;
        painter.fillRect(r.left() + 2, r.top(), r.width() - 4, 1, line);
        painter.fillRect(r.left() + 2, r.bottom(), r.width() - 4, 1, line);
        painter.fillRect(r.left(), r.top() + 2, 1, r.height() - 4, line);
        painter.fillRect(r.right(), r.top() + 2, 1, r.height() - 4, line);
        const QColor corner = mix(0x6c, 52 / 255.0);
        for (const QPoint& at : {QPoint(r.left() + 1, r.top() + 1), QPoint(r.right() - 1, r.top() + 1),
                                 QPoint(r.left() + 1, r.bottom() - 1), QPoint(r.right() - 1, r.bottom() - 1)})
            painter.fillRect(QRect(at, QSize(1, 1)), corner);
    }
};

} // namespace

Form1::Places Form1::Places::ofProcess() {
    return {QString::fromStdU16String(programFileFolder().u16string()), QDir::currentPath(), listVolumes()};
}

Form1::Form1(Places places) : places_(std::move(places)), endProcess_([] { QCoreApplication::exit(0); }) {
    setObjectName(u"Form1"_s);
    setWindowTitle(titles::program);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    buildControls();
    buildMenus();
    setFixedSize(twipsToPixels(5880), menuBar()->sizeHint().height() + twipsToPixels(6735));
    txtFileName->setFocus();
}

// The dialogs hold on to this window: none may outlive it, even when it goes without being closed.
Form1::~Form1() {
    delete Form3_.data();
    delete Form4_.data();
    delete option1_.data();
}

Form3* Form1::aboutDialog() const {
    return Form3_;
}
Form4* Form1::searchDialog() const {
    return Form4_;
}
option1* Form1::settingsDialog() const {
    return option1_;
}

// The commands are connected through whenFree(): one that comes by no input event while a load or
// a save works (an accessibility action) runs after it, as keys and clicks do.
void Form1::buildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(u"client"_s);
    client->setFixedSize(twipsSize(5880, 6735));
    client->installEventFilter(this);
    setCentralWidget(client);

    // Frames first: the lists and the text box inside them are drawn in front.
    Frame_dirve = new CaptionedFrame(u"ドライブ と フォルダ"_s, client);
    Frame_dirve->setObjectName(u"Frame_dirve"_s);
    placeTwips(*Frame_dirve, 120, 1080, 3015, 2295);
    Frame_file = new CaptionedFrame(u"ファイルリスト"_s, client);
    Frame_file->setObjectName(u"Frame_file"_s);
    placeTwips(*Frame_file, 3240, 1080, 2535, 2295);
    Frame_txtbox = new CaptionedFrame(u"テキストボックス"_s, client);
    Frame_txtbox->setObjectName(u"Frame_txtbox"_s);
    placeTwips(*Frame_txtbox, 120, 3480, 5655, 2895);

    Toolbar1 = new Toolbar(client);
    Toolbar1->setObjectName(u"Toolbar1"_s);
    placeTwips(*Toolbar1, 0, 0, 5880, 405);
    Toolbar1->setFocusPolicy(Qt::NoFocus);
    connect(Toolbar1, &Toolbar::ButtonClick, this, whenFree(this, &Form1::Toolbar1_ButtonClick));

    Label1 = new QLabel(u"ファイル名："_s, client);
    Label1->setObjectName(u"Label1"_s);
    placeTwips(*Label1, 240, 660, 975, 255);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    txtFileName = new QLineEdit(newFileName, client);
    txtFileName->setObjectName(u"txtFileName"_s);
    placeTwips(*txtFileName, 1335, 600, 2895, 375);
    txtFileName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtFileName->setAccessibleName(u"ファイル名"_s);
    txtFileName->installEventFilter(this);
    Label1->setBuddy(txtFileName);

    Drive1 = new DriveList(places_.volumes, places_.currentDirectory, client);
    Drive1->setObjectName(u"Drive1"_s);
    placeTwips(*Drive1, 240, 1320, 2775, 300);
    Drive1->setAccessibleName(u"ドライブ"_s);
    connect(Drive1, &DriveList::Change, this, whenFree(this, &Form1::Drive1_Change));

    Dir1 = new FolderList(client);
    Dir1->setObjectName(u"Dir1"_s);
    placeTwips(*Dir1, 240, 1680, 2775, 1560);
    Dir1->setAccessibleName(u"フォルダ"_s);
    connect(Dir1, &FolderList::Change, this, whenFree(this, &Form1::Dir1_Change));
    connect(Dir1, &FolderList::Click, this, whenFree(this, &Form1::Dir1_Click));

    File1 = new FileList(client);
    File1->setObjectName(u"File1"_s);
    placeTwips(*File1, 3360, 1320, 2295, 1890);
    File1->setAccessibleName(u"ファイルリスト"_s);
    File1->setPattern(u"*.txt"_s);
    connect(File1, &FileList::Click, this, whenFree(this, &Form1::File1_Click));
    connect(File1, &FileList::DblClick, this, whenFree(this, &Form1::File1_DblClick));
    Dir1->setPath(places_.currentDirectory);

    txtDisplayBox = new DocumentBox(client);
    txtDisplayBox->setObjectName(u"txtDisplayBox"_s);
    placeTwips(*txtDisplayBox, 240, 3720, 5415, 2535);
    txtDisplayBox->setAccessibleName(u"テキストボックス"_s);
    txtDisplayBox->setTabChangesFocus(true);
    connect(txtDisplayBox, &DocumentBox::Click, this,
            [this] { setStatusHint(u"テキストを入力してください。"_s); });

    StatusBar1 = new QStatusBar(client);
    StatusBar1->setObjectName(u"StatusBar1"_s);
    placeTwips(*StatusBar1, 0, 6480, 5880, 255);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFocusPolicy(Qt::NoFocus);
    // One text area that only a status hint replaces: a QStatusBar message would be cleared by the
    // status tips of menus and by hovering.
    statusLabel_ = new QLabel(StatusBar1);
    statusLabel_->setObjectName(u"statusText"_s);
    StatusBar1->addWidget(statusLabel_, 1);

    // Clicks on the label, the frames, the toolbar and the status bar set no hint.
    for (QWidget* quiet : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Frame_dirve),
                           static_cast<QWidget*>(Frame_file), static_cast<QWidget*>(Frame_txtbox),
                           static_cast<QWidget*>(Toolbar1), static_cast<QWidget*>(StatusBar1)})
        quiet->setAttribute(Qt::WA_NoMousePropagation);

    setTabOrder(txtFileName, Drive1);
    setTabOrder(Drive1, Dir1);
    setTabOrder(Dir1, txtDisplayBox);
    setTabOrder(txtDisplayBox, File1);
    setTabOrder(File1, txtFileName);

    Timer1 = new BackupTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    backup_ = std::make_unique<AutomaticBackup>(
        *Timer1, *txtDisplayBox, settingsFilePath(),
        BackupPlace(std::make_shared<const HeldFolder>(places_.currentDirectory.toStdU16String()),
                    u"BackUp.txt"));
    connect(Timer1, &BackupTimer::Timer, this, &Form1::Timer1_Timer);
#ifndef QT_NO_SESSIONMANAGER
    // The end of a session (a log-off, a shut-down) may end the process without closing the window.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &Form1::keepLastBackup, Qt::DirectConnection);
#endif
}

void Form1::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(u"menuBar"_s);

    QMenu* file = bar->addMenu(u"ファイル(&F)"_s);
    file->setObjectName(u"file"_s);
    auto* file_erase = file->addAction(u"新規作成(&N)"_s);
    file_erase->setObjectName(u"file_erase"_s);
    file_erase->setShortcut(Qt::CTRL | Qt::Key_N);
    connect(file_erase, &QAction::triggered, this, whenFree(this, &Form1::file_erase_Click));
    auto* file_open = file->addAction(u"開く(&O)"_s);
    file_open->setObjectName(u"file_open"_s);
    file_open->setShortcut(Qt::CTRL | Qt::Key_O);
    connect(file_open, &QAction::triggered, this, whenFree(this, &Form1::file_open_Click));
    auto* file_save = file->addAction(u"保存(&S)"_s);
    file_save->setObjectName(u"file_save"_s);
    file_save->setShortcut(Qt::CTRL | Qt::Key_S);
    connect(file_save, &QAction::triggered, this, whenFree(this, &Form1::file_save_Click));
    file->addSeparator()->setObjectName(u"line_1"_s);
    auto* option_mein = file->addAction(u"設定"_s);
    option_mein->setObjectName(u"option_mein"_s);
    connect(option_mein, &QAction::triggered, this, whenFree(this, &Form1::option_mein_Click));
    file->addSeparator()->setObjectName(u"line_2"_s);
    auto* file_exit = file->addAction(u"終了(&X)"_s);
    file_exit->setObjectName(u"file_exit"_s);
    connect(file_exit, &QAction::triggered, this, whenFree(this, &Form1::file_exit_Click));

    QMenu* search = bar->addMenu(u"検索(&S)"_s);
    search->setObjectName(u"Search"_s);
    auto* Search_Search = search->addAction(u"検索(&F)"_s);
    Search_Search->setObjectName(u"Search_Search"_s);
    Search_Search->setShortcut(Qt::CTRL | Qt::Key_F);
    connect(Search_Search, &QAction::triggered, this, whenFree(this, &Form1::Search_Search_Click));

    QMenu* jikkou = bar->addMenu(u"実行"_s);
    jikkou->setObjectName(u"jikkou"_s);
    auto* jikkou_koushin = jikkou->addAction(u"ファイルリストの更新"_s);
    jikkou_koushin->setObjectName(u"jikkou_koushin"_s);
    jikkou_koushin->setShortcut(Qt::Key_F5);
    connect(jikkou_koushin, &QAction::triggered, this, whenFree(this, &Form1::jikkou_koushin_Click));

    QMenu* cange = bar->addMenu(u"切り替え(&C)"_s);
    cange->setObjectName(u"cange"_s);
    QMenu* mode = cange->addMenu(u"モード"_s);
    mode->setObjectName(u"mode"_s);
    auto* mode_change = mode->addAction(u"コンパクトモード"_s);
    mode_change->setObjectName(u"mode_change"_s);
    mode_change->setShortcut(Qt::CTRL | Qt::Key_F1);
    mode_change->setEnabled(false);
    QMenu* cange_ = cange->addMenu(u"拡張子"_s);
    cange_->setObjectName(u"cange_"_s);
    const struct {
        const char16_t* name;
        const char16_t* caption;
        Qt::Key key;
        const char16_t* pattern;
    } types[] = {
        {u"cange_txt", u"テキストファイル(*.txt)", Qt::Key_F6, u"*.txt"},
        {u"cange_ini", u"構成設定(*.ini)", Qt::Key_F7, u"*.ini"},
        {u"cange_asx", u"オーディオ/ビデオ再生リスト(*.asx)", Qt::Key_F8, u"*.asx"},
        {u"cange_all", u"すべてのファイル(*.*)", Qt::Key_F9, u"*.*"},
    };
    for (const auto& type : types) {
        auto* item = cange_->addAction(QString::fromUtf16(type.caption));
        item->setObjectName(QString::fromUtf16(type.name));
        item->setShortcut(type.key);
        const QString pattern = QString::fromUtf16(type.pattern);
        connect(item, &QAction::triggered, this, whenFree(this, [this, pattern] { setPattern(pattern); }));
    }

    QMenu* jouhou = bar->addMenu(u"情報"_s);
    jouhou->setObjectName(u"jouhou"_s);
    auto* jouhou_b = jouhou->addAction(u"バージョン情報"_s);
    jouhou_b->setObjectName(u"jouhou_b"_s);
    connect(jouhou_b, &QAction::triggered, this, whenFree(this, &Form1::jouhou_b_Click));
}

void Form1::load() {
    ArmBackupTimer(*Timer1, settingsFilePath());
}

void Form1::setTitle(const QString& title) {
    setWindowTitle(title);
}

void Form1::setBusy(bool busy) {
    if (busy == hourglass_) return;
    hourglass_ = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void Form1::setStatusHint(const QString& text) {
    statusLabel_->setText(text);
}

QString Form1::statusText() const {
    return statusLabel_->text();
}

void Form1::restoreTitle() {
    setTitle(titles::program);
}

std::u16string Form1::documentPath() const {
    return targetPath(viewOf(Dir1->path()), viewOf(txtFileName->text()));
}

void Form1::resetFileName() {
    txtFileName->setText(newFileName);
}

// A file saved into the folder that the file list shows is in the list at once, selected; the file
// name box keeps what it holds.
void Form1::documentSaved(const std::u16string& path) {
    const QFileInfo saved(QString::fromStdU16String(path));
    if (saved.absoluteDir().canonicalPath() != QDir(File1->path()).canonicalPath()) return;
    File1->rereadSelecting(saved.fileName());
}

QString Form1::settingsFilePath() const {
    return QString::fromStdU16String(
        (std::filesystem::path(places_.programFolder.toStdU16String()) / u"option.ini").u16string());
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == centralWidget())
            Form1_Click();
        else if (watched == txtFileName)
            setStatusHint(u"ファイル名を入力してください。"_s);
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::Form1_Click() {
    setStatusHint(u"待機"_s);
}

void Form1::file_erase_Click() {
    newCommand(*this);
}

void Form1::file_open_Click() {
    loadCommand(*this);
}

void Form1::file_save_Click() {
    saveCommand(*this, u"エラーが発生しました"_s);
}

// The title comes first: the dialog's load step, which may show a message, runs in its constructor.
void Form1::option_mein_Click() {
    setTitle(titles::settings);
    showSecondary(option1_, [this] {
        auto* dialog = new option1(settingsFilePath(), *Timer1, *this);
        connect(dialog, &option1::unloaded, this, &Form1::restoreTitle);
        return dialog;
    });
}

void Form1::Search_Search_Click() {
    showSecondary(Form4_, [this] {
        auto* dialog = new Form4(*txtDisplayBox, *this);
        connect(dialog, &Form4::unloaded, this, &Form1::restoreTitle);
        return dialog;
    });
    setTitle(titles::search);
}

// The About window leaves the title as it is: its unloaded() is not connected.
void Form1::jouhou_b_Click() {
    showSecondary(Form3_, [] { return new Form3; });
}

void Form1::file_exit_Click() {
    if (!confirmDiscard(*this)) return;
    unloadSecondaryWindows();
    Timer1->setEnabled(false);
    endProcess_();
}

void Form1::closeEvent(QCloseEvent* event) {
    // A question or a message that is open goes first: the handler that asked ends, and none of
    // the windows goes while a handler of it still runs.
    closeMessageBoxes();
    // A load or a save turns the event loop while it works; the window closes after it.
    if (holdBack(HeldBack::close)) {
        event->ignore();
        return;
    }
    unloadSecondaryWindows();
    backup_->end();
    event->accept();
}

void Form1::unloadSecondaryWindows() {
    unloadSecondary(Form3_);
    unloadSecondary(Form4_);
    unloadSecondary(option1_);
}

void Form1::setPattern(const QString& pattern) {
    File1->setPattern(pattern);
}

void Form1::jikkou_koushin_Click() {
    if (auto steps = refreshPatterns(File1->pattern().toStdString())) {
        File1->setPattern(QString::fromStdString(steps->first));
        File1->setPattern(QString::fromStdString(steps->second));
    }
}

void Form1::Drive1_Change() {
    if (!Dir1->setPath(Drive1->currentFolder())) showMessage(this, u"メディアを挿入してください"_s);
}

void Form1::Dir1_Change() {
    File1->setPath(Dir1->path());
}

void Form1::Dir1_Click() {
    setStatusHint(u"フォルダを指定してください。"_s);
}

void Form1::File1_Click() {
    setStatusHint(u"ダブルクリックでファイルオープン。"_s);
    txtFileName->setText(File1->fileName());
}

void Form1::File1_DblClick() {
    loadCommand(*this);
}

void Form1::Timer1_Timer() {
    // Not in the middle of a load or a save, which turn the event loop while they work: the tick
    // runs after the command.
    if (holdBack(HeldBack::backupTick)) return;
    // The first file form of a large text is taken with the event loop turning: a tick or a close
    // that comes meanwhile waits for this one, so a close never ends the writer under its write.
    const Busy busy = this->busy();
    backup_->tick();
}

// Not in the middle of a load or a save: the box may hold half a text. A close that follows comes
// after the command, and writes the last backup then.
void Form1::keepLastBackup() {
    if (!holdingBack()) backup_->keepLast();
}

void Form1::runHeldBack(HeldBack what) {
    switch (what) {
    case HeldBack::backupTick:
        Timer1_Timer();
        break;
    case HeldBack::close:
        close();
        break;
    }
}

void Form1::Toolbar1_ButtonClick(const QString& key) {
    if (key == u"key_Erase"_s)
        newCommand(*this);
    else if (key == u"key_save"_s)
        saveCommand(*this, u"ファイル名が不正です。"_s);
    else if (key == u"key_open"_s)
        loadCommand(*this);
}
