#include "app/form1.h"
#include "document/text_box.h"
#include "document/toolbar.h"
#include "suite_support.h"

#include <QAction>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <set>

using namespace Qt::StringLiterals;

namespace {

const QString defaultFileName = u"【ファイル名】.txt"_s;
const QString overwriteQuestion = u"同じファイル名がある場合は上書き保存されます。\n\nよろしいですか？"_s;

// The bit count that each image of an .ico file declares, in its directory entry and in its own header.
QList<std::pair<int, int>> icoBitCounts(const QByteArray& file) {
    auto u16 = [&](qsizetype at) { return quint8(file[at]) | quint8(file[at + 1]) << 8; };
    auto u32 = [&](qsizetype at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    QList<std::pair<int, int>> counts;
    if (file.size() < 6 || u16(0) != 0 || u16(2) != 1) return counts;
    for (int i = 0; i < u16(4); ++i) {
        const qsizetype entry = 6 + 16 * i;
        const quint32 offset = u32(entry + 12);
        if (entry + 16 > file.size() || offset + 40 > quint32(file.size())) return {};
        counts.push_back({u16(entry + 6), u16(offset + 14)});
    }
    return counts;
}

QList<QImage> icoImages(const QString& path) {
    QImageReader reader(path);
    QList<QImage> images;
    for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i)
        images.push_back(reader.read());
    return images;
}

} // namespace

class tst_Toolbar : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Form1> window_;
    // Members, not locals: an answer armed for a box that never came still polls after the test returns.
    BoxSeen seen_, failure_;

    Form1& open() {
        dir_ = std::make_unique<QTemporaryDir>();
        window_ = showMainWindowIn(dir_->path());
        return *window_;
    }
    QToolButton* button(const QString& key) { return window_->Toolbar1->findChild<QToolButton*>(key); }

  private slots:
    void init() {
        seen_ = {};
        failure_ = {};
    }

    void cleanup() {
        window_.reset();
        dir_.reset();
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName() + u" left open"_s));
    }

    void buttonsShowPicturesOnly() {
        Form1& w = open();
        const QList<QAction*> actions = w.Toolbar1->actions();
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
            auto* b = qobject_cast<QToolButton*>(w.Toolbar1->widgetForAction(action));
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
        QVERIFY(QTest::qWaitForWindowActive(&host));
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
        w.txtDisplayBox->setDocumentText(u"memo\r\n");
        if (box.isEmpty()) {
            // Any box would be open by the time the queued answer runs; none may be.
            answerNextBox(seen_, QMessageBox::RejectRole, &w, {}, 0);
            emit w.Toolbar1->ButtonClick(key);
            QCoreApplication::processEvents();
            QVERIFY(!seen_.shown);
        } else {
            answerNextBox(seen_, QMessageBox::ButtonRole(answer), &w);
            emit w.Toolbar1->ButtonClick(key);
            QVERIFY(seen_.shown);
            QCOMPARE(seen_.text, box);
        }
        QCOMPARE(w.txtDisplayBox->documentText(), u"memo\r\n");
        QCOMPARE(w.txtFileName->text(), defaultFileName);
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
        w.txtFileName->clear();
        w.txtDisplayBox->setDocumentText(u"memo\r\n");
        answerNextBox(seen_, QMessageBox::YesRole, &w,
                      [this] { answerNextBox(failure_, QMessageBox::AcceptRole); });
        if (fromToolbar)
            QTest::mouseClick(button(u"key_save"_s), Qt::LeftButton);
        else
            w.findChild<QAction*>(u"file_save"_s)->trigger();
        QCOMPARE(seen_.text, overwriteQuestion);
        QVERIFY(failure_.shown);
        QCOMPARE(failure_.text, message);
        QCOMPARE(failure_.buttons.size(), 1);
        QVERIFY(!failure_.overrideCursorBusy);
        QCOMPARE(w.windowTitle(), u"ヌペカ"_s);
        QVERIFY(!w.isBusy());
        QCOMPARE(w.txtDisplayBox->documentText(), u"memo\r\n");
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
        w.txtDisplayBox->setDocumentText(u"memo");
        w.setTitle(u"ヌペカ - 検索"_s);
        answerNextBox(seen_, QMessageBox::ButtonRole(answer), &w);
        QTest::mouseClick(button(u"key_save"_s), Qt::LeftButton);
        QCOMPARE(seen_.text, overwriteQuestion);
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

    void toolbarBitmaps_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("new") << u":/resources/new.bmp"_s;
        QTest::newRow("open") << u":/resources/open.bmp"_s;
        QTest::newRow("save") << u":/resources/save.bmp"_s;
    }
    void toolbarBitmaps() {
        QFETCH(QString, path);
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("bmp"));
        const QImage image = reader.read();
        QCOMPARE(image.size(), QSize(16, 15));
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QCOMPARE(image.depth(), 8);
        QCOMPARE(image.colorCount(), 256);
        // Light grey around the picture, and a picture on it.
        QCOMPARE(image.pixel(15, 0), qRgb(192, 192, 192));
        QVERIFY(image.pixel(8, 7) != qRgb(192, 192, 192));
    }

    void iconsHaveSixteenColours_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("main") << u":/resources/main.ico"_s << QList<int>{32, 16};
        QTest::newRow("dialog") << u":/resources/dialog.ico"_s << QList<int>{32, 16};
        QTest::newRow("about") << u":/resources/about.ico"_s << QList<int>{32};
    }
    void iconsHaveSixteenColours() {
        QFETCH(QString, path);
        QFETCH(QList<int>, sizes);
        QVERIFY(QImageReader::supportedImageFormats().contains("ico"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto bitCounts = icoBitCounts(file.readAll());
        QCOMPARE(bitCounts.size(), sizes.size());
        for (const auto& [declared, header] : bitCounts) {
            QCOMPARE(declared, 4);
            QCOMPARE(header, 4);
        }
        const QList<QImage> images = icoImages(path);
        QCOMPARE(images.size(), sizes.size());
        for (int i = 0; i < sizes.size(); ++i) {
            const QImage& image = images[i];
            QCOMPARE(image.size(), QSize(sizes[i], sizes[i]));
            std::set<QRgb> colours;
            int clear = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (pixel.alpha() == 0)
                        ++clear;
                    else
                        colours.insert(pixel.rgb());
                }
            }
            QVERIFY2(colours.size() <= 16, qPrintable(QString::number(colours.size())));
            QVERIFY(colours.size() >= 4);
            QVERIFY(clear > 0);
        }
    }

    void iconsDifferFromEachOther() {
        const QList<QImage> main = icoImages(u":/resources/main.ico"_s);
        const QList<QImage> dialog = icoImages(u":/resources/dialog.ico"_s);
        const QList<QImage> about = icoImages(u":/resources/about.ico"_s);
        QCOMPARE(main.size(), 2);
        QCOMPARE(dialog.size(), 2);
        QCOMPARE(about.size(), 1);
        QVERIFY(main[0] != dialog[0]);
        QVERIFY(main[1] != dialog[1]);
        QVERIFY(about[0] != main[0]);
        QVERIFY(about[0] != dialog[0]);
    }
};

QTEST_MAIN(tst_Toolbar)
#include "tst_toolbar.moc"
