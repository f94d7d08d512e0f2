// The JPEG picture object: header at once, pixels on first use, errors raised once with
// libjpeg's message code, warnings silent, and forged sizes refused.

#include "JpegImage.h"
#include "LauncherError.h"
#include "QtPictures.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <cstdio>
#include <functional>

#include <jerror.h>

namespace {

QString jpegError(int code)
{
    return QStringLiteral("JPEG error #%1").arg(code);
}

// Sets the size in the first frame header (SOF0/SOF2) of a JPEG stream.
QByteArray withSize(QByteArray jpeg, int width, int height)
{
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) == 0xC0 || uchar(jpeg[i + 1]) == 0xC2)) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    qFatal("no frame header");
}

// Where the entropy-coded data of the first scan begin.
qsizetype scanStart(const QByteArray& jpeg)
{
    const qsizetype sos = jpeg.indexOf("\xFF\xDA");
    return sos + 2 + ((uchar(jpeg[sos + 2]) << 8) | uchar(jpeg[sos + 3]));
}

QString raised(const std::function<void()>& work)
{
    try {
        work();
    } catch (const LauncherError& error) {
        return toQString(error.message());
    }
    return QString();
}

std::string bytesOf(const QByteArray& bytes)
{
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// A copy of decoded pixels to look at.
QImage view(const Bitmap& bitmap)
{
    return imageOf(Bitmap(bitmap));
}

// A fixture of the fuzz corpus: the inputs that found faults, kept small.
QByteArray corpusFile(const char* name)
{
    QFile file(QStringLiteral(JPEG_CORPUS "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no corpus file %s", name);
    return file.readAll();
}

// A progressive JPEG of a picture with detail in it, so that its later scans change its pixels.
QByteArray makeProgressiveJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37) & 255, (y * 53) & 255, ((x ^ y) * 11) & 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image))
        qFatal("no progressive JPEG");
    return bytes;
}

// The stream's scans: what comes before the first scan, then each scan from its SOS marker (with
// the tables that precede the next one) up to the next SOS or the end-of-image marker.
struct Scans
{
    QByteArray head;
    QList<QByteArray> scans;
};

Scans scansOf(const QByteArray& jpeg)
{
    Scans result;
    qsizetype at = jpeg.indexOf("\xFF\xDA");
    result.head = jpeg.left(at);
    const qsizetype end = jpeg.lastIndexOf("\xFF\xD9");
    while (at >= 0 && at < end) {
        qsizetype next = jpeg.indexOf("\xFF\xDA", at + 2);
        if (next < 0 || next > end)
            next = end;
        result.scans.append(jpeg.mid(at, next - at));
        at = next;
    }
    return result;
}

QSize sizeOf(const JpegImage& jpeg)
{
    return QSize(jpeg.width(), jpeg.height());
}

} // namespace

class TestJpeg : public QObject
{
    Q_OBJECT

private slots:
    void headerIsReadAtOnceAndPixelsOnFirstUse()
    {
        JpegImage jpeg(bytesOf(makeJpeg(40, 30, QColor(200, 30, 40))));
        QCOMPARE(sizeOf(jpeg), QSize(40, 30));
        QVERIFY(!jpeg.isProgressive());
        const Bitmap& decoded = jpeg.bitmap();
        QVERIFY(decoded.opaque);
        const QImage image = view(decoded);
        QCOMPARE(image.size(), QSize(40, 30));
        const QColor centre = image.pixelColor(20, 15);
        QVERIFY2(qAbs(centre.red() - 200) < 6 && qAbs(centre.green() - 30) < 6 &&
                     qAbs(centre.blue() - 40) < 6,
                 qPrintable(centre.name()));
        QCOMPARE(&jpeg.bitmap(), &decoded); // decoded once and kept
    }

    void grayscalePicture()
    {
        QImage gray(8, 8, QImage::Format_Grayscale8);
        gray.fill(128);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(gray.save(&buffer, "JPEG"));
        JpegImage jpeg(bytesOf(bytes));
        QVERIFY(qAbs(view(jpeg.bitmap()).pixelColor(4, 4).red() - 128) < 4);
    }

    void errorsWhenLoaded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("a text file")
            << QByteArray("This is not a picture.\n") << jpegError(JERR_NO_SOI);
        QTest::newRow("only the start marker")
            << QByteArray("\xFF\xD8") << jpegError(JERR_NO_IMAGE);
        QTest::newRow("a header claiming 60000 x 60000 pixels")
            << withSize(makeJpeg(16, 16, Qt::blue), 60000, 60000) << jpegError(JERR_IMAGE_TOO_BIG);
        QTest::newRow("a header claiming no width")
            << withSize(makeJpeg(16, 16, Qt::blue), 0, 16) << jpegError(JERR_EMPTY_IMAGE);
    }

    void errorsWhenLoaded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QCOMPARE(raised([&] { JpegImage jpeg(bytesOf(bytes)); }), message);
    }

    // The details a caller gives (which file, what to do) follow the error's first line.
    void errorDetailsFollowTheCode()
    {
        const auto details = [](JpegProblem) { return std::u16string(u"The cover"); };
        QCOMPARE(raised([&] { JpegImage jpeg("not a picture", details); }),
                 jpegError(JERR_NO_SOI) + "\nThe cover");
    }

    // A zero-byte file has no header to check: it loads, and fails when first painted, once.
    void emptyFileFailsOnceWhenDecoded()
    {
        JpegImage jpeg{std::string()};
        QCOMPARE(raised([&] { jpeg.bitmap(); }), jpegError(JERR_INPUT_EMPTY));
        QCOMPARE(raised([&] { jpeg.bitmap(); }), QString());
        QVERIFY(jpeg.bitmap().isNull());
    }

    // A file cut short is a warning only: what could be decoded is shown, the rest transparent.
    void truncatedFileDecodesWhatItCan()
    {
        const QByteArray whole = makeJpeg(64, 64, QColor(10, 200, 10));
        JpegImage jpeg(bytesOf(whole.left(scanStart(whole) + 40)));
        QString error = raised([&] { jpeg.bitmap(); });
        QCOMPARE(error, QString());
        const QImage image = view(jpeg.bitmap());
        QCOMPARE(image.size(), QSize(64, 64));
        QVERIFY(image.pixelColor(0, 0).green() > 150);
    }

    void damagedScanDataIsSilent()
    {
        QByteArray bytes = makeJpeg(64, 64, QColor(10, 10, 200));
        const qsizetype start = scanStart(bytes);
        // Flipped bits inside the entropy-coded data only: no byte becomes or stops being a
        // marker's 0xFF, which would be a broken stream rather than damaged data.
        for (qsizetype i = start + 10; i < bytes.size() - 2; i += 7) {
            const uchar flipped = uchar(bytes[i]) ^ 0x55;
            if (uchar(bytes[i]) != 0xFF && uchar(bytes[i - 1]) != 0xFF && flipped != 0xFF)
                bytes[i] = char(flipped);
        }
        JpegImage jpeg(bytesOf(bytes));
        // Damaged entropy-coded data are a warning: no error, and a picture of the right size.
        QCOMPARE(raised([&] { jpeg.bitmap(); }), QString());
        QCOMPARE(view(jpeg.bitmap()).size(), QSize(64, 64));
    }

    // A header that passes but data that fail in decoding: the error comes from the decoding, once.
    void decodingErrorIsRaisedOnce()
    {
        QByteArray bytes = makeJpeg(32, 32, Qt::red);
        // Point the scan at a Huffman table that was never defined.
        const qsizetype sos = bytes.indexOf("\xFF\xDA");
        bytes[sos + 6] = char(0x33);
        JpegImage jpeg(bytesOf(bytes));
        const QString first = raised([&] { jpeg.bitmap(); });
        QCOMPARE(first, jpegError(JERR_NO_HUFF_TABLE));
        QCOMPARE(raised([&] { jpeg.bitmap(); }), QString());
    }

    // The smallest eighth whose result still covers the target in both directions.
    void scaleCoveringATarget_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<int>("eighths");
        QTest::newRow("12 MP into the cover") << QSize(4000, 3000) << QSize(301, 319) << 1;
        QTest::newRow("12 MP into the cover scaled by two")
            << QSize(4000, 3000) << QSize(602, 638) << 2;
        QTest::newRow("48 MP into the cover scaled by two")
            << QSize(8000, 6000) << QSize(602, 638) << 1;
        QTest::newRow("rounding up: 2401 / 8 gives 301")
            << QSize(2401, 2545) << QSize(301, 319) << 1;
        QTest::newRow("one pixel short at 1/8") << QSize(2400, 2552) << QSize(301, 319) << 2;
        QTest::newRow("height decides") << QSize(4000, 640) << QSize(301, 319) << 4;
        QTest::newRow("odd eighths") << QSize(600, 640) << QSize(301, 319) << 5;
        QTest::newRow("exactly the target") << QSize(301, 319) << QSize(301, 319) << 8;
        QTest::newRow("smaller than the target") << QSize(30, 30) << QSize(301, 319) << 8;
    }

    void scaleCoveringATarget()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, target);
        QFETCH(int, eighths);
        QCOMPARE(
            JpegImage::scaleFor(source.width(), source.height(), target.width(), target.height()),
            eighths);
    }

    void decodedAtTheCoveringScale()
    {
        JpegImage jpeg(bytesOf(makeJpeg(640, 480, QColor(30, 60, 220))));
        Bitmap decoded;
        jpeg.decodeCovering(150, 100, decoded);
        const QImage image = view(decoded);
        QCOMPARE(image.size(), QSize(160, 120));
        const QColor centre = image.pixelColor(80, 60);
        QVERIFY2(qAbs(centre.blue() - 220) < 6 && qAbs(centre.red() - 30) < 6,
                 qPrintable(centre.name()));
        jpeg.decodeCovering(1000, 1000, decoded);
        QCOMPARE(view(decoded).size(), QSize(640, 480));
    }

    // The error is raised once per picture, by whichever decoding meets it first.
    void decodingErrorAtAScaleIsRaisedOnce()
    {
        QByteArray bytes = makeJpeg(64, 64, Qt::red);
        const qsizetype sos = bytes.indexOf("\xFF\xDA");
        bytes[sos + 6] = char(0x33);
        JpegImage jpeg(bytesOf(bytes));
        Bitmap image;
        QCOMPARE(raised([&] { jpeg.decodeCovering(8, 8, image); }), jpegError(JERR_NO_HUFF_TABLE));
        QCOMPARE(raised([&] { jpeg.decodeCovering(8, 8, image); }), QString());
        QCOMPARE(raised([&] { jpeg.bitmap(); }), QString());
    }

    // A file that cannot be shown is named by its real cause in the words that follow the code:
    // too large, or a kind of JPEG this decoder does not take, not "a damaged file".
    void refusedFilesNameTheirCause_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("problem");
        const int tooLarge = int(JpegProblem::TooLarge);
        QTest::newRow("a header claiming 30000 x 30000 pixels")
            << corpusFile("limits-header-30000.jpg") << int(JERR_IMAGE_TOO_BIG) << tooLarge;
        QTest::newRow("12-bit samples") << corpusFile("limits-precision-12.jpg")
                                        << int(JERR_BAD_PRECISION) << int(JpegProblem::Unsupported);
        QTest::newRow("16-bit samples") << corpusFile("limits-precision-16.jpg")
                                        << int(JERR_BAD_PRECISION) << int(JpegProblem::Unsupported);
        // Under the pixel limit, but libjpeg would keep 150 to 400 MB of coefficients for them.
        QTest::newRow("progressive 7000 x 7000, 4:2:0")
            << corpusFile("limits-progressive-7000-420.jpg") << int(JERR_IMAGE_TOO_BIG) << tooLarge;
        QTest::newRow("progressive 7000 x 7000, 4:4:4")
            << corpusFile("limits-progressive-7000-444.jpg") << int(JERR_IMAGE_TOO_BIG) << tooLarge;
        QTest::newRow("progressive 7000 x 7000, CMYK")
            << corpusFile("limits-progressive-7000-cmyk.jpg") << int(JERR_IMAGE_TOO_BIG)
            << tooLarge;
        QTest::newRow("a cut-short file")
            << QByteArray("\xFF\xD8") << int(JERR_NO_IMAGE) << int(JpegProblem::Damaged);
    }

    void refusedFilesNameTheirCause()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        QFETCH(int, problem);
        const auto details = [](JpegProblem named) {
            return u"problem " + decimalText(int(named));
        };
        QCOMPARE(raised([&] { JpegImage jpeg(bytesOf(bytes), details); }),
                 jpegError(code) + QStringLiteral("\nproblem %1").arg(problem));
    }

    // The budget counts the coefficients a multi-scan picture needs whatever the scale: a
    // progressive 12 M-pixel photograph (36 MB of them) is decoded, and the same picture with
    // more than the budget's rest in file bytes is refused; a baseline one needs none.
    void progressiveBudgetCountsTheFileToo()
    {
        const QByteArray twelve =
            withSize(corpusFile("limits-progressive-7000-420.jpg"), 4000, 3000);
        JpegImage small(bytesOf(twelve));
        Bitmap decoded;
        QCOMPARE(raised([&] { small.decodeCovering(301, 319, decoded); }), QString());
        QCOMPARE(view(decoded).size(), QSize(500, 375));

        const QByteArray padded = twelve + QByteArray(60 << 20, 'x');
        QCOMPARE(raised([&] { JpegImage jpeg(bytesOf(padded)); }), jpegError(JERR_IMAGE_TOO_BIG));
        const QByteArray baseline = withSize(makeJpeg(16, 16, Qt::blue), 7000, 7000);
        QCOMPARE(raised([&] { JpegImage jpeg(bytesOf(baseline + QByteArray(60 << 20, 'x'))); }),
                 QString());
    }

    // Scans past the limit are skipped, and what the first ones hold is shown: a file whose
    // first scan is repeated past the limit shows that scan alone, not the later scans.
    void scansPastTheLimitAreSkipped()
    {
        const QByteArray whole = makeProgressiveJpeg(64, 64);
        const Scans parts = scansOf(whole);
        QVERIFY(parts.scans.size() > 2);
        QByteArray firstOnly = parts.head + parts.scans[0] + "\xFF\xD9";
        QByteArray repeated = parts.head;
        for (int i = 0; i < JpegImage::maxScans + 20; ++i)
            repeated += parts.scans[0];
        for (qsizetype i = 1; i < parts.scans.size(); ++i)
            repeated += parts.scans[i];
        repeated += "\xFF\xD9";

        JpegImage full(bytesOf(whole)), first(bytesOf(firstOnly)), limited(bytesOf(repeated));
        QVERIFY(view(full.bitmap()) != view(first.bitmap()));
        QCOMPARE(raised([&] { limited.bitmap(); }), QString());
        QCOMPARE(view(limited.bitmap()), view(first.bitmap()));
    }

    void progressiveIsReported()
    {
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPEG");
        writer.setProgressiveScanWrite(true);
        QVERIFY(writer.write(image));
        JpegImage jpeg(bytesOf(bytes));
        QVERIFY(jpeg.isProgressive());
        QCOMPARE(view(jpeg.bitmap()).size(), QSize(24, 24));
    }
};

LAUNCHER_TEST_MAIN(TestJpeg)
#include "tst_jpeg.moc"
