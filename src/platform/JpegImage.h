#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// A JPEG picture over libjpeg. The header is parsed when the picture is made; the pixels are
// decoded at full size the first time they are asked for, and kept.
//
// Errors are raised as LauncherError("JPEG error #N"), N being libjpeg's message code. Decoder
// warnings (a file cut short, damaged scan data) raise nothing: what could be decoded is shown.
class JpegImage
{
public:
    // Pictures with more pixels than this are refused when the header is read, with the code of
    // libjpeg's "image too big" message, so that a forged header cannot exhaust memory.
    static constexpr qint64 maxPixels = 50'000'000;

    // Parses the header of `bytes` (the bytes are shared, not copied). Raises the JPEG error when
    // they do not start a valid stream. Empty bytes have no header to check: they are accepted
    // here and fail when first decoded.
    explicit JpegImage(QByteArray bytes);

    QSize size() const { return dimensions; }
    bool isProgressive() const { return progressive; }

    // The decoded picture (premultiplied ARGB; parts that could not be decoded are transparent).
    // The first call decodes and may raise the JPEG error; it is raised only once, and later calls
    // return what was decoded before the error, or a null image.
    const QImage& bitmap();

private:
    QByteArray data;
    QSize dimensions;
    bool progressive = false;
    bool decodeDone = false;
    QImage decoded;
};
