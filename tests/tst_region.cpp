// Window shapes from pictures, and the facts of the pictures the launcher ships with.

#include "Pictures.h"
#include "WindowShape.h"
#include "TestSupport.h"

#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>

#include <cstring>

namespace {

constexpr QRgb key = qRgb(0, 255, 0);

// A picture from rows of characters: '#' is key colour, anything else a kept pixel.
QImage picture(const QStringList& rows)
{
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows[y][x] == u'#' ? key : qRgb(200, 10, 10));
    return image;
}

QList<QRect> runsOf(const QImage& image, quint32 keyValue = 0x00FF00, quint32 tolerance = 0)
{
    const std::vector<QRect> runs = scanRuns(image, keyValue, tolerance);
    return QList<QRect>(runs.begin(), runs.end());
}

bool samePixels(const QRegion& a, const QRegion& b)
{
    return a.xored(b).isEmpty();
}

} // namespace

// The pictures as the launcher has them: compiled in from assets/.
static QByteArray asset(const char* name)
{
    Q_INIT_RESOURCE(launcher);
    QFile file(QStringLiteral(":/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing asset %s", name);
    return file.readAll();
}

namespace {

quint32 le32(const QByteArray& bytes, int at)
{
    return quint32(uchar(bytes[at])) | quint32(uchar(bytes[at + 1])) << 8 |
           quint32(uchar(bytes[at + 2])) << 16 | quint32(uchar(bytes[at + 3])) << 24;
}

quint16 le16(const QByteArray& bytes, int at)
{
    return quint16(uchar(bytes[at]) | uchar(bytes[at + 1]) << 8);
}

} // namespace

class TestRegion : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

private slots:
    void runs_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<QRect>>("runs");
        QTest::newRow("no key pixel: one full-width run per row")
            << QStringList{"....", "...."} << QList<QRect>{{0, 0, 4, 1}, {0, 1, 4, 1}};
        QTest::newRow("all key colour: no run") << QStringList{"###", "###"} << QList<QRect>{};
        QTest::newRow("key, 3 others, key, 2 others: x 1 to 4 and 5 to 7")
            << QStringList{"#...#.."} << QList<QRect>{{1, 0, 3, 1}, {5, 0, 2, 1}};
        QTest::newRow("runs touching both edges")
            << QStringList{".#.", "#.#"} << QList<QRect>{{0, 0, 1, 1}, {2, 0, 1, 1}, {1, 1, 1, 1}};
    }

    void runs()
    {
        QFETCH(QStringList, rows);
        QFETCH(QList<QRect>, runs);
        QCOMPARE(runsOf(picture(rows)), runs);
    }

    void ranges_data()
    {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<quint32>("key");
        QTest::addColumn<quint32>("tolerance");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("pure green is cut") << qRgb(0, 255, 0) << 0x00FF00u << 0u << true;
        QTest::newRow("green 254 is kept with tolerance 0")
            << qRgb(0, 254, 0) << 0x00FF00u << 0u << false;
        QTest::newRow("green 254 is kept: the range 255 + 1 is capped at 255")
            << qRgb(0, 254, 0) << 0x00FF00u << 0x000100u << false;
        QTest::newRow("key 250 with tolerance 10 reaches 255")
            << qRgb(0, 255, 0) << 0x00FA00u << 0x000A00u << true;
        QTest::newRow("key 250 with tolerance 10 starts at 250")
            << qRgb(0, 249, 0) << 0x00FA00u << 0x000A00u << false;
        QTest::newRow("byte 0 is blue") << qRgb(0, 0, 40) << 0x000028u << 0u << true;
        QTest::newRow("byte 2 is red") << qRgb(40, 0, 0) << 0x280000u << 0u << true;
        QTest::newRow("every byte must be inside its range")
            << qRgb(1, 255, 0) << 0x00FF00u << 0u << false;
        QTest::newRow("tolerance per byte") << qRgb(3, 250, 5) << 0x00F800u << 0x050505u << true;
        QTest::newRow("the fourth byte is ignored") << qRgb(0, 255, 0) << 0xAB00FF00u << 0u << true;
    }

    void ranges()
    {
        QFETCH(QRgb, pixel);
        QFETCH(quint32, key);
        QFETCH(quint32, tolerance);
        QFETCH(bool, transparent);
        QImage image(1, 1, QImage::Format_RGB32);
        image.setPixel(0, 0, pixel);
        QCOMPARE(runsOf(image, key, tolerance).isEmpty(), transparent);
    }

    void nullBitmapGivesNoRegion() { QVERIFY(!RegionFromBitmap(QImage(), 0x00FF00, 0)); }

    void allKeyColourGivesAnEmptyRegion()
    {
        const auto region = RegionFromBitmap(picture({"##", "##"}), 0x00FF00, 0);
        QVERIFY(region);
        QVERIFY(region->isEmpty());
    }

    // Any picture format is read as its colours, not its bytes.
    void otherFormatsAreConverted()
    {
        QImage image = picture({"#..#"}).convertToFormat(QImage::Format_RGB888);
        const auto region = RegionFromBitmap(image, 0x00FF00, 0);
        QVERIFY(region);
        QVERIFY(samePixels(*region, QRegion(1, 0, 2, 1)));
    }

    // What the window paints: the shape's pixels opaque in their own colours, every other pixel
    // fully transparent, so a compositor shows exactly what the shape keeps.
    void keyColourToAlpha_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<quint32>("tolerance");
        QImage mixed = picture({"#..#.", "##.##", "....."});
        mixed.setPixel(1, 2, qRgb(0, 250, 3)); // near green: cut only with a tolerance
        mixed.setPixel(4, 0, qRgb(0, 254, 0));
        QTest::newRow("exact key") << mixed << 0u;
        QTest::newRow("with a tolerance") << mixed << 0x050505u;
        QTest::newRow("24-bit picture") << mixed.convertToFormat(QImage::Format_RGB888) << 0u;
        QTest::newRow("all key colour") << picture({"##", "##"}) << 0u;
        QImage twiceSize = picture({"#..#", "####", "#..#", "#..#"});
        twiceSize.setDevicePixelRatio(2.0);
        QTest::newRow("twice-size picture") << twiceSize << 0u;
    }

    void keyColourToAlpha()
    {
        QFETCH(QImage, image);
        QFETCH(quint32, tolerance);
        const QImage keyed = ::keyColourToAlpha(image, 0x00FF00, tolerance);
        QCOMPARE(keyed.size(), image.size());
        QCOMPARE(keyed.devicePixelRatio(), image.devicePixelRatio());
        QVERIFY(keyed.hasAlphaChannel());
        const QRegion shape = *RegionFromBitmap(image, 0x00FF00, tolerance);
        const QImage colours = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb painted = keyed.pixel(x, y);
                if (shape.contains(QPoint(x, y)))
                    QCOMPARE(painted, colours.pixel(x, y));
                else
                    QCOMPARE(painted, QRgb(0));
            }
        }
    }

    void keyColourToAlphaOfNothingIsNothing()
    {
        QVERIFY(::keyColourToAlpha(QImage(), 0x00FF00, 0).isNull());
    }

    // More than 2000 runs, joined batch by batch, give the same pixels as one batch.
    void batchesGiveTheSameRegion()
    {
        QImage image(300, 200, QImage::Format_RGB32);
        quint32 state = 99;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                state = state * 1103515245 + 12345;
                image.setPixel(x, y, (state >> 16) % 7 == 0 ? key : qRgb(1, 2, 3));
            }
        const std::vector<QRect> runs = scanRuns(image, 0x00FF00, 0);
        QVERIFY(runs.size() > 5000);
        const QRegion batched = regionFromRuns(runs, 2000);
        QRegion oneByOne;
        for (const QRect& run : runs)
            oneByOne += run;
        QVERIFY(samePixels(batched, oneByOne));
        QVERIFY(samePixels(batched, regionFromRuns(runs, qsizetype(runs.size()))));
        QVERIFY(samePixels(*RegionFromBitmap(image, 0x00FF00, 0), batched));
    }

    // A 31 x 31 corner ellipse on a 25-pixel-high button gives fully round ends.
    void roundedButtonShape()
    {
        const QRegion pill = roundRectRegion(QRect(1, 1, 173, 24), 31, 31);
        QCOMPARE(pill.boundingRect(), QRect(1, 1, 173, 24));
        QVERIFY(pill.contains(QPoint(1, 12)));
        QVERIFY(!pill.contains(QPoint(1, 1)));
        QVERIFY(!pill.contains(QPoint(173, 1)));
        QVERIFY(pill.contains(QPoint(87, 1)));
        QVERIFY(pill.contains(QPoint(87, 24)));
        // Symmetric left to right.
        for (int y = 1; y < 25; ++y) {
            int left = 1;
            while (!pill.contains(QPoint(left, y)))
                ++left;
            int right = 173;
            while (!pill.contains(QPoint(right, y)))
                --right;
            QCOMPARE(left - 1, 173 - right);
        }
    }

    // The pictures of assets/ are what the launcher's look is built on.
    void skinFacts()
    {
        const QByteArray bmp = asset("skin.bmp");
        QCOMPARE(bmp.left(2), QByteArray("BM"));
        QCOMPARE(le32(bmp, 14), 12u); // core header
        QCOMPARE(le16(bmp, 18), quint16(580));
        QCOMPARE(le16(bmp, 20), quint16(496));
        QCOMPARE(le16(bmp, 24), quint16(24));
        const QImage skin = QImage::fromData(bmp).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(skin.size(), QSize(580, 496));
        int green = 0;
        for (int y = 0; y < skin.height(); ++y)
            for (int x = 0; x < skin.width(); ++x)
                if (skin.pixel(x, y) == key) {
                    ++green;
                    QVERIFY(y >= 436 && (x < 60 || x >= 520));
                }
        QCOMPARE(green, 1130);
    }

    // The twice-size skin has the same outline, each pixel doubled.
    void twiceSizeSkinHasTheSameOutline()
    {
        const QImage skin =
            QImage::fromData(asset("skin.bmp")).convertToFormat(QImage::Format_RGB32);
        const QImage large =
            QImage::fromData(asset("skin@2x.bmp")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(large.size(), skin.size() * 2);
        for (int y = 0; y < large.height(); ++y)
            for (int x = 0; x < large.width(); ++x)
                if ((large.pixel(x, y) == key) != (skin.pixel(x / 2, y / 2) == key))
                    QFAIL(qPrintable(QStringLiteral("outline differs at %1, %2").arg(x).arg(y)));
    }

    void buttonStripFacts_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* name : {"btn_powerdvd.bmp", "btn_gdivx.bmp", "btn_wmp.bmp",
                                 "btn_systempack.bmp", "btn_iniedit.bmp"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void buttonStripFacts()
    {
        QFETCH(QString, file);
        const QByteArray bmp = asset(file.toLatin1().constData());
        QCOMPARE(le16(bmp, 28 - 10 + 6), quint16(24)); // bits per pixel of the core header
        const QImage strip = QImage::fromData(bmp);
        QCOMPARE(strip.size(), QSize(695, 31));
        QCOMPARE(strip.pixel(0, 30), qRgb(255, 0, 255));
        // Each of the four images has a face in its middle, and they differ.
        QSet<QRgb> middles;
        for (int i = 0; i < 4; ++i) {
            const QRgb middle = strip.pixel(i * 173 + 20, 8);
            QVERIFY(middle != qRgb(255, 0, 255));
            middles.insert(middle);
        }
        QVERIFY(middles.size() >= 3);
    }

    void closeImageFacts()
    {
        const QImage close =
            QImage::fromData(asset("close.bmp")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(close.size(), QSize(15, 15));
        const QRgb transparent = qRgb(203, 0, 9);
        QCOMPARE(close.pixel(0, 14), transparent);
        int count = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 15; ++x)
                count += close.pixel(x, y) == transparent;
        QCOMPARE(count, 5);
    }

    // The window's pictures are read by the launcher's own route for 24-bit bitmaps: the same
    // pixels as Qt's reader gives, for the shipped pictures and for the other layouts of the
    // kind; any other kind of bitmap goes to Qt's reader.
    void picturesReadLikeQtsReader_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* name : {"skin.bmp", "skin@2x.bmp", "btn_wmp.bmp", "btn_iniedit@2x.bmp",
                                 "close.bmp", "close@2x.bmp"})
            QTest::newRow(name) << QStringLiteral(":/%1").arg(QLatin1String(name));
        QImage odd(7, 5, QImage::Format_RGB32);
        for (int y = 0; y < odd.height(); ++y)
            for (int x = 0; x < odd.width(); ++x)
                odd.setPixel(x, y, qRgb(x * 30, y * 50, (x * y * 17) % 256));
        // Qt writes a 24-bit bitmap with an info header; its rows are padded to four bytes.
        QVERIFY(odd.save(folder.filePath("info-header.bmp"), "BMP"));
        QTest::newRow("info header, padded rows") << folder.filePath("info-header.bmp");
        QByteArray topDown = readBytes(folder.filePath("info-header.bmp"));
        const qint32 negative = -odd.height();
        std::memcpy(topDown.data() + 22, &negative, 4);
        writeBytes(folder.filePath("top-down.bmp"), topDown);
        QTest::newRow("info header, rows top-down") << folder.filePath("top-down.bmp");
        QVERIFY(
            odd.convertToFormat(QImage::Format_Indexed8).save(folder.filePath("8-bit.bmp"), "BMP"));
        QTest::newRow("8 bits a pixel") << folder.filePath("8-bit.bmp");
        writeBytes(folder.filePath("cut-short.bmp"),
                   readBytes(folder.filePath("info-header.bmp")).left(40));
        QTest::newRow("cut short in its header") << folder.filePath("cut-short.bmp");
    }

    void picturesReadLikeQtsReader()
    {
        QFETCH(QString, file);
        Q_INIT_RESOURCE(launcher);
        QImage ours = loadPicture(file).toImage();
        QImage theirs(file);
        if (!theirs.isNull())
            theirs = theirs.convertToFormat(QImage::Format_RGB32);
        // Only the pixels count here ("@2x" in a name makes Qt's reader set a ratio of its own).
        ours.setDevicePixelRatio(1);
        theirs.setDevicePixelRatio(1);
        QCOMPARE(ours.isNull(), theirs.isNull());
        if (!ours.isNull())
            QCOMPARE(ours.convertToFormat(QImage::Format_RGB32), theirs);
    }

    void logoAndIconFacts()
    {
        QCOMPARE(QImage::fromData(asset("logo.jpg"), "JPEG").size(), QSize(266, 87));
        // The Windows icon at every size Windows shows it at, in 32-bit colour with alpha; 256 as
        // the PNG Windows stores it as (an entry's width and height of 0 mean 256).
        const QByteArray ico = asset("icon.ico");
        QCOMPARE(le16(ico, 2), quint16(1)); // an icon
        QCOMPARE(le16(ico, 4), quint16(5));
        const int sizes[] = {16, 24, 32, 48, 256};
        for (int i = 0; i < 5; ++i) {
            const int entry = 6 + 16 * i;
            QCOMPARE(uchar(ico[entry]), uchar(sizes[i] & 0xFF));
            QCOMPARE(uchar(ico[entry + 1]), uchar(sizes[i] & 0xFF));
            QCOMPARE(le16(ico, entry + 6), quint16(32)); // 32 bits a pixel
            const QByteArray image = ico.mid(le32(ico, entry + 12), le32(ico, entry + 8));
            if (sizes[i] == 256)
                QCOMPARE(QImage::fromData(image, "PNG").size(), QSize(256, 256));
            else
                QCOMPARE(le32(image, 4), quint32(sizes[i])); // its bitmap's width
        }
    }
};

LAUNCHER_TEST_MAIN(TestRegion)
#include "tst_region.moc"
