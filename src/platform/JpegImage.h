#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Pixels of a picture: 32 bits each, top row first, 0xAARRGGBB premultiplied (in memory blue,
// green, red, alpha): the layout of a QImage in Format_ARGB32_Premultiplied and of a top-down
// 32-bit Windows device-independent bitmap, so either front end shows it without converting.
struct Bitmap
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // Every pixel was decoded and has full alpha: the picture may be drawn without blending.
    bool opaque = false;

    bool isNull() const { return width <= 0 || height <= 0; }
};

// Why a JPEG picture could not be shown, for the words that follow the error's code.
enum class JpegProblem
{
    Damaged,     // not a JPEG stream, or one cut short or broken before its first pixels
    TooLarge,    // more pixels, or more memory to decode, than a picture is given
    Unsupported, // a kind of JPEG this decoder does not take (12- or 16-bit samples, lossless)
};

// A JPEG picture over libjpeg. The header is parsed when the picture is made; the pixels are
// decoded when they are asked for: at full size (and kept), or at the smallest scale libjpeg
// offers that still covers a given size (and not kept, so a large picture shown small never holds
// its full-size pixels).
//
// Errors are raised as LauncherError("JPEG error #N"), N being libjpeg's message code. Decoder
// warnings (a file cut short, damaged scan data) raise nothing: what could be decoded is shown.
// The JPEG error is raised by the first decoding that fails, whichever of the two it is, and
// never again for this picture.
class JpegImage
{
public:
    // Pictures with more pixels than this are refused when the header is read, with the code of
    // libjpeg's "image too big" message, so that a forged header cannot exhaust memory.
    static constexpr std::int64_t maxPixels = 50'000'000;

    // A progressive (or other multi-scan) picture is decoded through libjpeg's whole-image
    // coefficient buffers, 128 bytes per 8 x 8 block of each component at any scale: 3 to 8 bytes
    // a pixel, so 150 to 400 MB just under maxPixels. Such a picture is refused when the header
    // is read, with the same code, when its buffers and its file's bytes together would need
    // more than this; a progressive photograph of 24 M pixels (4:2:0) still fits.
    static constexpr std::int64_t maxDecodeBytes = 90LL << 20;

    // Scans decoded at most. A progressive picture needs about ten; a forged file of a few
    // kilobytes can hold thousands, each of which walks the whole picture. Scans past this are
    // skipped: what the first ones hold is shown.
    static constexpr int maxScans = 100;

    // The words that follow the error's first line for a problem (which file, what to do).
    using Details = std::function<std::u16string(JpegProblem)>;

    // The problem libjpeg's message code `code` names.
    static JpegProblem problemOf(int code);

    // Parses the header of `bytes` (kept, not copied). Raises the JPEG error when they do not
    // start a valid stream. Empty bytes have no header to check: they are accepted here and fail
    // when first decoded.
    // `errorDetails`, where given, give the lines that follow the error's first line in its
    // message.
    explicit JpegImage(std::string bytes, Details errorDetails = {});

    int width() const { return pictureWidth; }
    int height() const { return pictureHeight; }
    bool isProgressive() const { return progressive; }

    // The decoded picture at full size: opaque, or, when an error stopped the decoding, with the
    // rows not decoded transparent. The first call decodes and may raise the JPEG error; later
    // calls return what was decoded before the error, or a null bitmap.
    const Bitmap& bitmap();

    // Decodes the picture into `into` at the smallest of libjpeg's scales (1/8 to 8/8) whose
    // result is at least the target in both directions, or at full size when even that is
    // smaller. The pixels are decoded on every call and kept only by the caller (unless bitmap()
    // has kept the full-size ones, which are then copied). When it raises, `into` holds what was
    // decoded.
    void decodeCovering(int targetWidth, int targetHeight, Bitmap& into);

    // The scale, in eighths, that decodeCovering() decodes a picture of the source size at.
    static int scaleFor(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

private:
    void decode(int eighths, Bitmap& into);

    [[noreturn]] void raiseError(int code) const;

    std::string data;
    Details details;
    int pictureWidth = 0;
    int pictureHeight = 0;
    bool progressive = false;
    bool decodeDone = false;
    bool errorRaised = false;
    Bitmap decoded;
};
