#include "JpegImage.h"

#include "LauncherError.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <new>

#include <jerror.h>
#include <jpeglib.h>

// libjpeg reports fatal errors through error_exit, which must not return. We longjmp back to
// the frame that called libjpeg. The functions below that call setjmp hold no C++ object with a
// destructor between setjmp and the calls into libjpeg, so nothing is skipped by the jump; the
// error code is turned into an exception only after libjpeg's frames are gone.

namespace {

struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

extern "C" void errorExit(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

// Warnings and trace messages are not shown to anyone.
extern "C" void emitMessage(j_common_ptr, int) {}
extern "C" void outputMessage(j_common_ptr) {}

void installErrorManager(jpeg_decompress_struct* info, ErrorManager* manager)
{
    info->err = jpeg_std_error(&manager->pub);
    manager->pub.error_exit = errorExit;
    manager->pub.emit_message = emitMessage;
    manager->pub.output_message = outputMessage;
}

struct Header
{
    int width = 0;
    int height = 0;
    bool progressive = false;
};

// The bytes of the whole-image coefficient buffers libjpeg makes for a multi-scan picture: each
// component's blocks, its rows and columns rounded up to whole MCUs, as jdcoefct.c asks for them.
std::int64_t coefficientBytes(const jpeg_decompress_struct& info)
{
    if (!jpeg_has_multiple_scans(const_cast<jpeg_decompress_struct*>(&info)))
        return 0;
    std::int64_t total = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const auto roundUp = [](std::int64_t value, std::int64_t step) {
            return (value + step - 1) / step * step;
        };
        total += roundUp(component.width_in_blocks, component.h_samp_factor) *
                 roundUp(component.height_in_blocks, component.v_samp_factor) *
                 std::int64_t(sizeof(JBLOCK));
    }
    return total;
}

// Whether the picture needs more than a picture is given: too many pixels, or, for a multi-scan
// picture, coefficient buffers that with the file's `fileSize` bytes exceed the decoding budget.
bool tooBig(const jpeg_decompress_struct& info, unsigned long fileSize)
{
    return std::int64_t(info.image_width) * std::int64_t(info.image_height) >
               JpegImage::maxPixels ||
           coefficientBytes(info) + std::int64_t(fileSize) > JpegImage::maxDecodeBytes;
}

std::uint32_t opaquePixel(int red, int green, int blue)
{
    return 0xFF000000u | std::uint32_t(red) << 16 | std::uint32_t(green) << 8 | std::uint32_t(blue);
}

// Makes room for `count` transparent pixels; false when there is no memory for them.
bool allocatePixels(Bitmap* image, std::size_t count)
{
    try {
        image->pixels.assign(count, 0u);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Turns one row of Adobe-style (inverted) CMYK samples into opaque pixels in place of `out`.
void cmykRowToArgb(const JSAMPLE* cmyk, int width, bool inverted, std::uint32_t* out)
{
    for (int x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = opaquePixel(c * k / 255, m * k / 255, y * k / 255);
    }
}

// Reads the stream's header into `header`, and when `image` is given decodes the whole stream
// into it (made here once the size is known), at `eighths` / 8 of its size. Returns 0, or the
// message code of the error that stopped it; rows decoded before the error stay in the image, the
// others are transparent.
int readJpeg(const unsigned char* bytes, unsigned long size, Header* header, Bitmap* image,
             int eighths = 8)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    installErrorManager(&info, &errors);
    if (setjmp(errors.jump)) {
        const int code = errors.pub.msg_code;
        jpeg_destroy_decompress(&info);
        return code;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, size);
    jpeg_read_header(&info, TRUE);
    if (tooBig(info, size)) {
        jpeg_destroy_decompress(&info);
        return JERR_IMAGE_TOO_BIG;
    }
    header->width = int(info.image_width);
    header->height = int(info.image_height);
    header->progressive = jpeg_has_multiple_scans(&info);
    if (!image) {
        jpeg_destroy_decompress(&info);
        return 0;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    // libjpeg scales in its inverse DCT: a smaller picture costs less to decode, not more.
    info.scale_num = unsigned(eighths);
    info.scale_denom = 8;
    // A multi-scan picture is read scan by scan (libjpeg's buffered-image mode), so that reading
    // can stop where a scan starts: a forged file of a few kilobytes can hold thousands of scans,
    // each of which walks the whole picture. Past maxScans the rest is not read, and the picture
    // shows what the first scans hold.
    const bool multiScan = jpeg_has_multiple_scans(&info);
    info.buffered_image = multiScan ? TRUE : FALSE;
    jpeg_start_decompress(&info);
    bool cutShort = false;
    if (multiScan) {
        for (;;) {
            const int read = jpeg_consume_input(&info);
            if (read == JPEG_REACHED_EOI || read == JPEG_SUSPENDED)
                break;
            if (read == JPEG_REACHED_SOS && info.input_scan_number > JpegImage::maxScans) {
                cutShort = true;
                break;
            }
        }
        jpeg_start_output(&info, cutShort ? info.input_scan_number - 1 : info.input_scan_number);
    }

    const int width = int(info.output_width);
    // The pixels start transparent, so rows an error leaves undecoded show nothing. The bitmap's
    // size is set only once the pixels are there.
    if (!allocatePixels(image, std::size_t(width) * info.output_height)) {
        jpeg_destroy_decompress(&info);
        return JERR_OUT_OF_MEMORY;
    }
    image->width = width;
    image->height = int(info.output_height);
    JSAMPARRAY cmykRow = cmyk ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info),
                                                          JPOOL_IMAGE, JDIMENSION(width) * 4, 1)
                              : nullptr;
    while (info.output_scanline < info.output_height) {
        std::uint32_t* line = image->pixels.data() + std::size_t(info.output_scanline) * width;
        if (cmyk) {
            jpeg_read_scanlines(&info, cmykRow, 1);
            cmykRowToArgb(cmykRow[0], width, info.saw_Adobe_marker, line);
        } else {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(line);
            jpeg_read_scanlines(&info, &row, 1);
        }
    }
    if (multiScan)
        jpeg_finish_output(&info);
    // Finishing would read the scans left; destroying the decompressor ends it all the same.
    if (!cutShort)
        jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // Every row was written, each pixel with full alpha: the picture is opaque, and drawing and
    // scaling it as such skips the blending.
    image->opaque = true;
    return 0;
}

} // namespace

JpegProblem JpegImage::problemOf(int code)
{
    switch (code) {
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW:
    case JERR_OUT_OF_MEMORY:
        return JpegProblem::TooLarge;
    case JERR_BAD_PRECISION:
    case JERR_SOF_UNSUPPORTED:
    case JERR_NOT_COMPILED:
        return JpegProblem::Unsupported;
    default:
        return JpegProblem::Damaged;
    }
}

void JpegImage::raiseError(int code) const
{
    Text message = u"JPEG error #" + decimalText(code);
    if (details)
        if (const std::u16string more = details(problemOf(code)); !more.empty())
            message += u"\n" + more;
    throw LauncherError(message);
}

JpegImage::JpegImage(std::string bytes, Details errorDetails)
    : data(std::move(bytes)), details(std::move(errorDetails))
{
    if (data.empty())
        return;
    Header header;
    const auto* raw = reinterpret_cast<const unsigned char*>(data.data());
    if (const int code = readJpeg(raw, static_cast<unsigned long>(data.size()), &header, nullptr))
        raiseError(code);
    pictureWidth = header.width;
    pictureHeight = header.height;
    progressive = header.progressive;
}

const Bitmap& JpegImage::bitmap()
{
    if (decodeDone)
        return decoded;
    decodeDone = true;
    decode(8, decoded);
    return decoded;
}

int JpegImage::scaleFor(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
{
    // libjpeg makes each side ceil(side * eighths / 8) pixels long.
    const auto covers = [](int side, int eighths, int wanted) {
        return (std::int64_t(side) * eighths + 7) / 8 >= wanted;
    };
    for (int eighths = 1; eighths < 8; ++eighths)
        if (covers(sourceWidth, eighths, targetWidth) &&
            covers(sourceHeight, eighths, targetHeight))
            return eighths;
    return 8;
}

void JpegImage::decodeCovering(int targetWidth, int targetHeight, Bitmap& into)
{
    if (decodeDone) {
        into = decoded;
        return;
    }
    decode(scaleFor(pictureWidth, pictureHeight, targetWidth, targetHeight), into);
}

void JpegImage::decode(int eighths, Bitmap& into)
{
    into = Bitmap();
    const auto* raw = reinterpret_cast<const unsigned char*>(data.data());
    Header header;
    const int code =
        readJpeg(raw, static_cast<unsigned long>(data.size()), &header, &into, eighths);
    if (code && !errorRaised) {
        errorRaised = true;
        raiseError(code);
    }
}
