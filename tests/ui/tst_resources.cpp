// The pictures built into the program: the toolbar bitmaps and the three icons.

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include <set>

using namespace Qt::StringLiterals;

namespace {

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

class tst_Resources : public QObject {
    Q_OBJECT

  private slots:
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

QTEST_MAIN(tst_Resources)
#include "tst_resources.moc"
