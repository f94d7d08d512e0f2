/*
 * Turns a gzip-compressed picture resource into pixels and then into DIB sections for GDI.
 * loadPicture inflates the bytes, reads them as a BMP or hands them to JpegImage, and keeps both
 * the pixels and a bitmap of them. devicePicture works from those pixels, not from the bitmap: it
 * cuts out the key colour, scales each face and builds a second bitmap in device pixels.
 * drawBitmap copies or blends a finished bitmap onto a device context. A resource that fails a
 * check here ends in brokenResource, which throws.
 */
#include "Pictures.h"

#include "LauncherError.h"
#include "RegionFromBitmap.h"
#include "Resources.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void brokenResource(int id)
{
    throw LauncherError(formatText(u"The picture %1 of the program is damaged", {decimalText(id)}));
}

// The bytes of a resource of the program, inflated.
std::string resourceBytes(int id)
{
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(RT_PICTURE));
    const HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    const DWORD size = found ? ::SizeofResource(module, found) : 0;
    // A gzip stream has at least a 10-byte header and an 8-byte trailer, so a shorter resource is
    // refused before its last four bytes are read.
    if (!data || size < 18)
        brokenResource(id);
    // The gzip trailer holds the inflated size (modulo 2^32; no picture comes near that).
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::uint32_t inflatedSize =
        std::uint32_t(bytes[size - 4]) | std::uint32_t(bytes[size - 3]) << 8 |
        std::uint32_t(bytes[size - 2]) << 16 | std::uint32_t(bytes[size - 1]) << 24;
    std::string out(inflatedSize, '\0');
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip wrapper instead of its own.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        brokenResource(id);
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = size;
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    // One call is enough because the output already has its final size; a result other than
    // Z_STREAM_END means the data is cut short, corrupt or longer than the trailer says.
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (result != Z_STREAM_END || stream.total_out != out.size())
        brokenResource(id);
    return out;
}

// Copied with memcpy because header fields need not be aligned. The caller has to check that the
// four bytes exist.
std::uint32_t read32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

std::uint16_t read16(const std::string& bytes, std::size_t at)
{
    std::uint16_t value = 0;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}

// A Windows bitmap file of 24 or 32 bits per pixel, with the core (12-byte) or a later header.
Bitmap pixelsOfBmp(const std::string& bytes, int id)
{
    // 26 bytes are the 14-byte file header and the 12-byte core header, so the core fields can be
    // read without another check.
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M')
        brokenResource(id);
    const std::uint32_t offset = read32(bytes, 10);
    const std::uint32_t headerSize = read32(bytes, 14);
    std::int64_t width = 0, height = 0;
    int bits = 0;
    if (headerSize == 12) {
        width = read16(bytes, 18);
        height = read16(bytes, 20);
        bits = read16(bytes, 24);
    } else if (headerSize >= 40 && bytes.size() >= 54) {
        // These fields are signed: a negative height marks a picture stored top row first.
        width = std::int32_t(read32(bytes, 18));
        height = std::int32_t(read32(bytes, 22));
        bits = read16(bytes, 28);
    }
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    // A header of an unsupported size has left all three values at 0 and is refused here too.
    if (width <= 0 || height <= 0 || (bits != 24 && bits != 32))
        brokenResource(id);
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16
    // bytes, 15 of them pixels.
    const std::size_t stride = std::size_t((width * bits + 31) / 32 * 4);
    if (offset + stride * std::size_t(height) > bytes.size())
        brokenResource(id);
    Bitmap picture;
    picture.width = int(width);
    picture.height = int(height);
    picture.opaque = true;
    picture.pixels.resize(std::size_t(width * height));
    for (int y = 0; y < picture.height; ++y) {
        // A bottom-up file holds its last row first: with a height of 3, output row 0 comes from
        // stored row 2.
        const int row = topDown ? y : picture.height - 1 - y;
        const auto* in = reinterpret_cast<const unsigned char*>(bytes.data()) + offset +
                         stride * std::size_t(row);
        std::uint32_t* out = picture.pixels.data() + std::size_t(y) * std::size_t(width);
        // The file's bytes run blue, green, red; the fourth byte of a 32-bit pixel is skipped and
        // the alpha set to opaque.
        for (int x = 0; x < picture.width; ++x, in += bits / 8)
            out[x] = 0xFF000000u | std::uint32_t(in[2]) << 16 | std::uint32_t(in[1]) << 8 | in[0];
    }
    return picture;
}

} // namespace

COLORREF Picture::colourAt(int x, int y) const
{
    // There is no bounds check: x and y must lie inside the picture.
    const std::uint32_t pixel =
        pixels.pixels[std::size_t(y) * std::size_t(pixels.width) + std::size_t(x)];
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

bool usesDoublePictures(int dpi)
{
    return dpi >= 144;
}

Picture loadPicture(int id, int dpi)
{
    Picture picture;
    picture.scale = usesDoublePictures(dpi) ? 2 : 1;
    // The twice-size form has the next number: IDP_SKIN (100) at 144 dpi loads 101, at 96 dpi 100.
    std::string bytes = resourceBytes(id + picture.scale - 1);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        picture.pixels = pixelsOfBmp(bytes, id);
    } else {
        JpegImage jpeg(std::move(bytes));
        picture.pixels = jpeg.bitmap();
    }
    picture.bitmap = bitmapFromPixels(picture.pixels);
    if (!picture.bitmap)
        brokenResource(id);
    return picture;
}

std::uint32_t bottomLeftColour(const Picture& picture)
{
    if (picture.pixels.isNull())
        return 0;
    return picture.pixels.pixels[std::size_t(picture.height() - 1) * std::size_t(picture.width())] &
           0xFFFFFF;
}

DevicePicture devicePicture(const Picture& picture, int faces, std::uint32_t key, int width,
                            int height, bool outline)
{
    DevicePicture shown;
    if (picture.pixels.isNull() || faces <= 0 || width <= 0 || height <= 0)
        return shown;
    // Divided by the scale first, so that both sizes are cut alike: 202 pixels at scale 2 with 2
    // faces give 202 / 2 / 2 * 2 = 100, matching the 50 of the 101-pixel form, where 202 / 2 would
    // give 101.
    const int faceWidth = picture.width() / picture.scale / faces * picture.scale;
    // The whole picture with its key colour cut out, then each face scaled on its own: no face
    // takes pixels of its neighbour at its edges.
    std::vector<std::uint32_t> keyed(picture.pixels.pixels.size());
    keyColourToAlpha(
        {picture.pixels.pixels.data(), picture.width(), picture.height(), picture.width()}, key, 0,
        keyed.data());
    shown.faceWidth = width;
    shown.faceHeight = height;
    shown.pixels.width = width * faces;
    shown.pixels.height = height;
    shown.pixels.pixels.assign(std::size_t(width) * std::size_t(faces) * std::size_t(height), 0);
    std::vector<std::uint32_t> face(std::size_t(width) * std::size_t(height));
    for (int i = 0; i < faces; ++i) {
        // The row step stays the whole picture's width, so each row of the face skips its
        // neighbours.
        scalePremultiplied(
            {keyed.data() + i * faceWidth, faceWidth, picture.height(), picture.width()}, width,
            height, face.data());
        // The target rows span all faces: for 2 faces of width 50, row 3 of face 1 starts at 3 *
        // 100 + 50 = 350.
        for (int y = 0; y < height; ++y)
            std::copy_n(face.data() + std::size_t(y) * std::size_t(width), width,
                        shown.pixels.pixels.data() + std::size_t(y) * std::size_t(width * faces) +
                            std::size_t(i * width));
    }
    // Scaling leaves half-transparent edge pixels, so this has to follow it, and come before the
    // bitmap takes its copy of the pixels.
    if (outline)
        hardenOutline(shown.pixels.pixels.data(), shown.pixels.pixels.size(), key);
    shown.bitmap = bitmapFromPixels(shown.pixels);
    return shown;
}

BitmapHandle bitmapFromPixels(const Bitmap& pixels)
{
    if (pixels.isNull())
        return BitmapHandle();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // Rows of 32-bit pixels need no padding, so a single copy fills the section. If it cannot be
    // created, the handle returned is empty, which loadPicture reports as damage.
    BitmapHandle bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bitmap && bits)
        std::memcpy(bits, pixels.pixels.data(), pixels.pixels.size() * sizeof(std::uint32_t));
    ::GdiFlush();
    return bitmap;
}

void drawBitmap(HDC dc, const RECT& to, HBITMAP source, const RECT& from, bool opaque)
{
    // The order of these two matters: locals are destroyed in reverse, so the selection ends
    // before its device context does.
    MemoryDC memory(dc);
    Selected picture(memory.get(), source);
    const int width = to.right - to.left, height = to.bottom - to.top;
    const int sourceWidth = from.right - from.left, sourceHeight = from.bottom - from.top;
    if (opaque) {
        if (width == sourceWidth && height == sourceHeight) {
            ::BitBlt(dc, to.left, to.top, width, height, memory.get(), from.left, from.top,
                     SRCCOPY);
            return;
        }
        // HALFTONE averages source pixels when shrinking, and Windows asks for the brush origin to
        // be set after choosing it. The caller's mode is put back afterwards.
        const int oldMode = ::SetStretchBltMode(dc, HALFTONE);
        ::SetBrushOrgEx(dc, 0, 0, nullptr);
        ::StretchBlt(dc, to.left, to.top, width, height, memory.get(), from.left, from.top,
                     sourceWidth, sourceHeight, SRCCOPY);
        ::SetStretchBltMode(dc, oldMode);
        return;
    }
    // A constant alpha of 255 leaves the blending to each pixel's own alpha, and AC_SRC_ALPHA
    // expects premultiplied colours.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // gdi32's own entry: msimg32, which exports AlphaBlend, is no KnownDLL and would be looked for
    // beside the launcher first.
    ::GdiAlphaBlend(dc, to.left, to.top, width, height, memory.get(), from.left, from.top,
                    sourceWidth, sourceHeight, blend);
}
