#include "Pictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>

namespace {

// An uncompressed 24-bit Windows bitmap (core or info header, rows bottom-up or top-down), read
// straight from its bytes into 32-bit pixels; a null image for any other kind. The pictures of
// the window are all of this kind, and reading them this way costs a fraction of the general
// image reader's pixel-by-pixel route at start-up.
QImage readBitmap24(const uchar* data, qint64 size)
{
    const auto u16 = [data](qint64 at) { return quint32(data[at]) | quint32(data[at + 1]) << 8; };
    const auto u32 = [&u16](qint64 at) { return u16(at) | u16(at + 2) << 16; };
    if (size < 26 || data[0] != 'B' || data[1] != 'M')
        return {};
    const qint64 offset = u32(10);
    const quint32 header = u32(14);
    qint64 width = 0;
    qint64 height = 0;
    quint32 bits = 0;
    quint32 compression = 0;
    if (header == 12) {
        width = u16(18);
        height = qint16(u16(20));
        bits = u16(24);
    } else if (header >= 40 && size >= 14 + 40) {
        width = qint32(u32(18));
        height = qint32(u32(22));
        bits = u16(28);
        compression = u32(30);
    } else {
        return {};
    }
    const bool bottomUp = height > 0;
    height = qAbs(height);
    if (bits != 24 || compression != 0 || width <= 0 || height == 0 || width > 32767 ||
        height > 32767)
        return {};
    const qint64 stride = (width * 3 + 3) & ~qint64(3);
    if (offset < 14 + header || offset + stride * height > size)
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < int(height); ++y) {
        const uchar* source = data + offset + stride * (bottomUp ? height - 1 - y : y);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < int(width); ++x, source += 3)
            line[x] = 0xFF000000u | quint32(source[2]) << 16 | quint32(source[1]) << 8 | source[0];
    }
    return image;
}

QPixmap readPicture(const QString& file)
{
    QFile bytes(file);
    if (file.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) &&
        bytes.open(QIODevice::ReadOnly)) {
        // A picture compiled into the program is mapped where it lies, not copied.
        if (const uchar* data = bytes.map(0, bytes.size())) {
            QImage image = readBitmap24(data, bytes.size());
            if (!image.isNull())
                return QPixmap::fromImage(std::move(image));
        }
    }
    return QPixmap(file);
}

} // namespace

QString pictureFileForScreen(const QString& fileName)
{
    if (qApp && qApp->devicePixelRatio() > 1.0) {
        QString larger = fileName;
        const qsizetype dot = larger.lastIndexOf(u'.');
        larger.insert(dot < 0 ? larger.size() : dot, QStringLiteral("@2x"));
        if (QFile::exists(larger))
            return larger;
    }
    return fileName;
}

QPixmap loadPicture(const QString& fileName)
{
    const QString file = pictureFileForScreen(fileName);
    QPixmap picture = readPicture(file);
    if (file != fileName)
        picture.setDevicePixelRatio(2.0);
    return picture;
}
