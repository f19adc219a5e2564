#include "main_window_suite.h"
#include "ui/document_box.h"
#include "ui/form1.h"
#include "ui/toolbar.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString defaultFileName = u"【ファイル名】.txt"_s;
const QString overwriteQuestion = u"同じファイル名がある場合は上書き保存されます。\n\nよろしいですか？"_s;

} // namespace

class tst_Toolbar : public MainWindowSuite {
    Q_OBJECT

    QToolButton* button(const QString& key) {
        return control<Toolbar>("Toolbar1")->findChild<QToolButton*>(key);
    }

  private slots:
    void cleanup() { closeAndCheckNoneLeftOpen(); }

    void buttonsShowPicturesOnly() {
        open();
        const QList<QAction*> actions = control<Toolbar>("Toolbar1")->actions();
        QCOMPARE(actions.size(), 3);
        const struct {
            QString key, tip, picture;
        } expected[] = {
            {u"key_Erase"_s, u"新規作成"_s, u":/resources/new.bmp"_s},
            {u"key_open"_s, u"開く"_s, u":/resources/open.bmp"_s},
            {u"key_save"_s, u"保存"_s, u":/resources/save.bmp"_s},
        };
        int left = -1;
        for (int i = 0; i < 3; ++i) {
            QAction* action = actions[i];
            QCOMPARE(action->data().toString(), expected[i].key);
            auto* b = qobject_cast<QToolButton*>(control<Toolbar>("Toolbar1")->widgetForAction(action));
            QVERIFY(b);
            QCOMPARE(b, button(expected[i].key));
            QVERIFY(b->isVisible());
            QVERIFY(b->x() > left);
            left = b->x();
            QCOMPARE(b->size(), QSize(23, 21));
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
            QCOMPARE(b->toolTip(), expected[i].tip);

            // The picture is the bitmap at its own size, transparent exactly where the bitmap is light grey.
            const QImage bitmap(expected[i].picture);
            QCOMPARE(b->iconSize(), QSize(16, 15));
            const QImage shown = b->icon().pixmap(QSize(16, 15)).toImage();
            QCOMPARE(shown.size(), QSize(16, 15));
            int clear = 0;
            for (int y = 0; y < 15; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const bool background = bitmap.pixel(x, y) == qRgb(192, 192, 192);
                    const QColor pixel = shown.pixelColor(x, y);
                    QCOMPARE(pixel.alpha(), background ? 0 : 255);
                    if (background)
                        ++clear;
                    else
                        QCOMPARE(pixel.rgb(), bitmap.pixel(x, y));
                }
            }
            QVERIFY(clear > 0);
        }
    }

    void clickReportsKeyAndKeepsFocus() {
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* bar = new Toolbar;
        auto* edit = new QLineEdit;
        layout->addWidget(bar);
        layout->addWidget(edit);
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host, eventBoundMs));
        edit->setFocus();
        QSignalSpy clicks(bar, &Toolbar::ButtonClick);
        for (const char16_t* key : {u"key_save", u"key_Erase", u"key_open"})
            QTest::mouseClick(bar->findChild<QToolButton*>(QString::fromUtf16(key)), Qt::LeftButton);
        QCOMPARE(clicks.size(), 3);
        QCOMPARE(clicks[0][0].toString(), u"key_save"_s);
        QCOMPARE(clicks[1][0].toString(), u"key_Erase"_s);
        QCOMPARE(clicks[2][0].toString(), u"key_open"_s);
        QCOMPARE(QApplication::focusWidget(), edit);
    }

    void dispatchByExactKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("answer");
        const int no = QMessageBox::NoRole, ok = QMessageBox::AcceptRole;
        QTest::newRow("new") << u"key_Erase"_s
                             << u"保存されていないデータは消去されます。\n\nよろしいですか？"_s << no;
        QTest::newRow("save") << u"key_save"_s << overwriteQuestion << no;
        QTest::newRow("load") << u"key_open"_s << u"ファイルがありません"_s << ok;
        QTest::newRow("lower case e") << u"key_erase"_s << QString() << 0;
        QTest::newRow("upper case S") << u"key_Save"_s << QString() << 0;
        QTest::newRow("upper case O") << u"key_Open"_s << QString() << 0;
        QTest::newRow("all capitals") << u"KEY_OPEN"_s << QString() << 0;
        QTest::newRow("trailing space") << u"key_open "_s << QString() << 0;
        QTest::newRow("empty") << QString() << QString() << 0;
    }
    void dispatchByExactKey() {
        QFETCH(QString, key);
        QFETCH(QString, box);
        QFETCH(int, answer);
        Form1& w = open();
        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"memo\r\n");
        // The key as the toolbar reports it, whether or not a button has it.
        BoxAnswer answered(QMessageBox::ButtonRole(answer), &w);
        emit control<Toolbar>("Toolbar1")->ButtonClick(key);
        if (box.isEmpty()) {
            QCOMPARE(answered.count(), 0);
        } else {
            QCOMPARE(answered.count(), 1);
            QCOMPARE(answered.seen().text, box);
        }
        QCOMPARE(control<DocumentBox>("txtDisplayBox")->documentText(), u"memo\r\n");
        QCOMPARE(control<QLineEdit>("txtFileName")->text(), defaultFileName);
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QVERIFY(!QFile::exists(dir_->filePath(defaultFileName)));
    }

    void saveFailureMessageDependsOnSource_data() {
        QTest::addColumn<bool>("fromToolbar");
        QTest::addColumn<QString>("message");
        QTest::newRow("toolbar") << true << u"ファイル名が不正です。"_s;
        QTest::newRow("menu") << false << u"エラーが発生しました"_s;
    }
    void saveFailureMessageDependsOnSource() {
        QFETCH(bool, fromToolbar);
        QFETCH(QString, message);
        Form1& w = open();
        control<QLineEdit>("txtFileName")->clear();
        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"memo\r\n");
        BoxAnswer answers({QMessageBox::YesRole, QMessageBox::AcceptRole}, &w);
        if (fromToolbar)
            QTest::mouseClick(button(u"key_save"_s), Qt::LeftButton);
        else
            w.findChild<QAction*>(u"file_save"_s)->trigger();
        QCOMPARE(answers.count(), 2);
        QCOMPARE(answers.seen(0).text, overwriteQuestion);
        const BoxSeen& failure = answers.seen(1);
        QVERIFY(failure.shown);
        QCOMPARE(failure.text, message);
        QCOMPARE(failure.buttons.size(), 1);
        QVERIFY(!failure.overrideCursorBusy);
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QVERIFY(!w.isBusy());
        QCOMPARE(control<DocumentBox>("txtDisplayBox")->documentText(), u"memo\r\n");
    }

    void toolbarSaveWritesOnlyAfterYes_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("no") << int(QMessageBox::NoRole) << false;
        QTest::newRow("yes") << int(QMessageBox::YesRole) << true;
    }
    void toolbarSaveWritesOnlyAfterYes() {
        QFETCH(int, answer);
        QFETCH(bool, written);
        Form1& w = open();
        control<DocumentBox>("txtDisplayBox")->setDocumentText(u"memo");
        w.setTitle(u"ヌペカ - 検索"_s);
        BoxAnswer answered(QMessageBox::ButtonRole(answer), &w);
        QTest::mouseClick(button(u"key_save"_s), Qt::LeftButton);
        QCOMPARE(answered.count(), 1);
        QCOMPARE(answered.seen().text, overwriteQuestion);
        QFile file(dir_->filePath(defaultFileName));
        QCOMPARE(file.exists(), written);
        if (written) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("memo\r\n"));
        }
        QCOMPARE(w.windowTitle(), written ? u"ヌペカ"_s : u"ヌペカ - 検索"_s);
        QVERIFY(!w.isBusy());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void toolbarSaveAsksBeforeWritingWhatTheCodePageCannotHold_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no") << int(QMessageBox::NoRole) << QByteArray("<none>");
        QTest::newRow("yes") << int(QMessageBox::YesRole) << QByteArray("memo\r\n\x90\x58?\r\n");
    }
    void toolbarSaveAsksBeforeWritingWhatTheCodePageCannotHold() {
        QFETCH(int, answer);
        QFETCH(QByteArray, bytes);
        Form1& w = open();
        w.findChild<DocumentBox*>(u"txtDisplayBox"_s)->setDocumentText(u"memo\r\n森鷗");
        w.setTitle(u"ヌペカ - 検索"_s);
        BoxAnswer answered({QMessageBox::YesRole, QMessageBox::ButtonRole(answer)}, &w);
        QTest::mouseClick(button(u"key_save"_s), Qt::LeftButton);
        QCOMPARE(answered.count(), 2);
        QCOMPARE(answered.seen(0).text, overwriteQuestion);
        QCOMPARE(answered.seen(1).text, u"2 行目の「鷗」など、シフトJIS で保存できない文字があります。"
                                        u"保存できない文字は「?」として保存されます。\n\nよろしいですか？"_s);
        QCOMPARE(readFileBytes(dir_->filePath(defaultFileName)), bytes);
        QCOMPARE(w.windowTitle(), answer == QMessageBox::YesRole ? u"ヌペカ"_s : u"ヌペカ - 検索"_s);
        QVERIFY(!w.isBusy());
    }
};

QTEST_MAIN(tst_Toolbar)
#include "tst_toolbar.moc"
