#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// A JPEG picture over libjpeg. The header is parsed when the picture is made; the pixels are
// decoded when they are asked for: at full size (and kept), or at the smallest scale libjpeg
// offers that still covers a given size (and not kept, so a large picture shown small never holds
// its full-size pixels).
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

    // The decoded picture at full size: opaque 32-bit pixels, or, when an error stopped the
    // decoding, premultiplied ARGB with the rows not decoded transparent. The first call decodes and may raise the JPEG error; later calls return what
    // was decoded before the error, or a null image.
    const QImage& bitmap();

    // Decodes the picture into `into` at the smallest of libjpeg's scales (1/8 to 8/8) whose
    // result is at least `target` in both directions, or at full size when even that is smaller.
    // The pixels are decoded on every call and kept only by the caller (unless bitmap() has kept
    // the full-size ones, which are then given). When it raises, `into` holds what was decoded.
    void decodeCovering(QSize target, QImage& into);

    // The scale, in eighths, that bitmapCovering() decodes a picture of `source` pixels at.
    static int scaleFor(QSize source, QSize target);

    // The JPEG error is raised by the first decoding that fails, whichever of the two it is, and
    // never again for this picture.

private:
    void decode(int eighths, QImage& into);

    QByteArray data;
    QSize dimensions;
    bool progressive = false;
    bool decodeDone = false;
    bool errorRaised = false;
    QImage decoded;
};
