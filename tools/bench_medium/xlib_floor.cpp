// The floor of the medium benchmark: the least plain Xlib program that shows the launcher's
// window. The same size and place, the same shape (the skin's green cut away), the same pictures
// (compiled in, as the launcher has them), and after the map the cover, the logo, the button
// faces and the title in the same font file (through Xft). What it reads from a medium is what
// such a window cannot do without: its executable, libjpeg, the font subset and the cover; the X,
// Xft, fontconfig and FreeType libraries come from the system, as the launcher's do.
//
//   xlib_floor <title>     (the cover and the font subset are read beside the executable)

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <string>
#include <unistd.h>
#include <vector>

// The pictures, as the launcher compiles them in.
#define EMBED(name, file)                                                                          \
    extern "C" const unsigned char name[];                                                         \
    extern "C" const unsigned char name##_end[];                                                   \
    asm(".section .rodata\n.global " #name "\n.global " #name "_end\n" #name                       \
        ":\n.incbin \"" ASSETS "/" file "\"\n" #name "_end:\n.previous\n")
// The bytes of each file lie in read-only data between two symbols, so a picture's size is its end
// symbol minus its start. Only the logo needs that, since a JPEG source wants a length; the BMP
// reader takes its measures from the header.
EMBED(skinBmp, "skin.bmp");
EMBED(powerDvdBmp, "btn_powerdvd.bmp");
EMBED(gDivXBmp, "btn_gdivx.bmp");
EMBED(wmpBmp, "btn_wmp.bmp");
EMBED(systemPackBmp, "btn_systempack.bmp");
EMBED(iniEditBmp, "btn_iniedit.bmp");
EMBED(closeBmp, "close.bmp");
EMBED(logoJpg, "logo.jpg");

namespace {

// Rows run from the top without padding, so pixel (x, y) is at y * width + x. One 32-bit value per
// pixel also lets main hand the vector to XCreateImage as it is.
struct Pixels
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB
};

// A 24-bit BMP with the 12-byte header the asset tool writes, rows from the bottom.
Pixels bmp(const unsigned char* data)
{
    Pixels p;
    // Little-endian fields are put together byte by byte, whatever the alignment of the data. The
    // cast keeps the top byte's shift out of the sign bit of int.
    const uint32_t offset = data[10] | data[11] << 8 | data[12] << 16 | uint32_t(data[13]) << 24;
    // These 16-bit places hold for the 12-byte header only; in the longer headers the width takes
    // four bytes and the height starts at 22.
    p.width = data[18] | data[19] << 8;
    p.height = data[20] | data[21] << 8;
    // BMP rows are padded to a multiple of four bytes: 173 pixels make 519 bytes, stored as 520.
    const int stride = (p.width * 3 + 3) & ~3;
    p.pixels.resize(size_t(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        const unsigned char* row = data + offset + size_t(p.height - 1 - y) * stride;
        for (int x = 0; x < p.width; ++x)
            p.pixels[size_t(y) * p.width + x] =
                row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
    }
    return p;
}

// A JPEG picture, decoded at the smallest DCT scale that still covers width x height.
Pixels jpeg(const unsigned char* data, size_t size, FILE* file, int width, int height)
{
    // A non-null file is read in place of data, and stays the caller's to close. The standard
    // error manager ends the process on a fatal decoding error, so there is no failure result to
    // check.
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    if (file)
        jpeg_stdio_src(&info, file);
    else
        jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // Set between reading the header, which fills in the defaults, and the start of decoding,
    // which fixes the output size.
    info.out_color_space = JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = 8;
    // Starts at 1/8 and doubles the scale while either side is too short. For a 169 x 82 box, a
    // 700 x 400 picture gives 87 x 50 at 1/8, then 175 x 100 at 1/4, and stops there. A picture
    // smaller than the box stops at full size and is enlarged below.
    while (info.scale_denom > 1 && (int(info.image_width) / int(info.scale_denom) < width ||
                                    int(info.image_height) / int(info.scale_denom) < height))
        info.scale_denom /= 2;
    jpeg_start_decompress(&info);
    Pixels decoded;
    decoded.width = int(info.output_width);
    decoded.height = int(info.output_height);
    decoded.pixels.resize(size_t(decoded.width) * decoded.height);
    std::vector<unsigned char> row(size_t(decoded.width) * 3);
    while (info.output_scanline < info.output_height) {
        unsigned char* rows[] = {row.data()};
        // The row number is taken first because reading a scanline advances output_scanline.
        const int y = int(info.output_scanline);
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < decoded.width; ++x)
            decoded.pixels[size_t(y) * decoded.width + x] =
                row[3 * x] << 16 | row[3 * x + 1] << 8 | row[3 * x + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // Scaled into the box, nearest pixel.
    Pixels scaled;
    // Each side is scaled on its own, so the proportions follow the box. The division rounds down
    // and keeps the index in range: from 175 columns to 169, the last one, 168, reads column 173.
    scaled.width = width;
    scaled.height = height;
    scaled.pixels.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            scaled.pixels[size_t(y) * width + x] =
                decoded.pixels[size_t(y * decoded.height / height) * decoded.width +
                               x * decoded.width / width];
    return scaled;
}

// Copies the top left part of the picture, cut to width x height and to the right and bottom edges
// of the target; left and top must not be negative. The default of -1 equals no 32-bit pixel, so
// nothing is transparent unless a key is given.
void draw(Pixels& onto, const Pixels& picture, int left, int top, int width, int height,
          int64_t transparent = -1)
{
    for (int y = 0; y < height && y < picture.height; ++y)
        for (int x = 0; x < width && x < picture.width; ++x) {
            const uint32_t pixel = picture.pixels[size_t(y) * picture.width + x];
            if (int64_t(pixel) != transparent && left + x < onto.width && top + y < onto.height)
                onto.pixels[size_t(top + y) * onto.width + left + x] = pixel;
        }
}

std::string besideExecutable(const char* name)
{
    char path[4096];
    // readlink writes no terminating zero, so the length bounds the string. If it fails, "." holds
    // no slash, rfind's npos plus one wraps to 0, and the bare name is looked up in the working
    // directory.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string folder = length > 0 ? std::string(path, size_t(length)) : std::string(".");
    return folder.substr(0, folder.rfind('/') + 1) + name;
}

} // namespace

int main(int argc, char** argv)
{
    const char* title = argc > 1 ? argv[1] : "";
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xlib_floor: no X display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    // The skin gives the window its size and shape, and is later the canvas the other pictures are
    // drawn onto.
    Pixels window = bmp(skinBmp);

    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask;
    attributes.background_pixel = 0x7171FF;
    // The depth is fixed at 24, so the default visual must have that depth too.
    const Window w =
        XCreateWindow(display, RootWindow(display, screen), 200, 130, unsigned(window.width),
                      unsigned(window.height), 0, 24, InputOutput, DefaultVisual(display, screen),
                      CWEventMask | CWBackPixel, &attributes);
    XStoreName(display, w, "Xlib floor");
    // Xlib takes format 32 property data as an array of long, even where long has 64 bits.
    const long noDecorations[5] = {2, 0, 0, 0, 0}; // _MOTIF_WM_HINTS: decorations off
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, w, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(noDecorations), 5);
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    hints.x = 200;
    hints.y = 130;
    XSetWMNormalHints(display, w, &hints);

    // The shape: every run of pixels that is not the skin's key green.
    std::vector<XRectangle> runs;
    // In a row of two green, three other, one green and one other pixel, the runs are x 2 width 3
    // and x 6 width 1. Green at the end of a row leaves x equal to start and adds nothing.
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width;) {
            while (x < window.width && window.pixels[size_t(y) * window.width + x] == 0x00FF00)
                ++x;
            const int start = x;
            while (x < window.width && window.pixels[size_t(y) * window.width + x] != 0x00FF00)
                ++x;
            if (x > start)
                runs.push_back({short(start), short(y), static_cast<unsigned short>(x - start), 1});
        }
    // YXBanded promises rectangles sorted by y, then x, which the scan order gives. Set before the
    // map, the shape holds from the window's first appearance.
    XShapeCombineRectangles(display, w, ShapeBounding, 0, 0, runs.data(), int(runs.size()),
                            ShapeSet, YXBanded);

    const std::string font = besideExecutable("wqy-microhei-subset.ttc");
    // The file must join fontconfig's application fonts before the fonts are opened, or the family
    // name could match only installed fonts.
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(font.c_str()));
    XftFont* caption =
        XftFontOpen(display, screen, XFT_FAMILY, XftTypeString, "WenQuanYi Micro Hei Mono",
                    XFT_PIXEL_SIZE, XftTypeDouble, 13.0, nullptr);
    XftFont* big = XftFontOpen(display, screen, XFT_FAMILY, XftTypeString,
                               "WenQuanYi Micro Hei Mono", XFT_PIXEL_SIZE, XftTypeDouble, 24.0,
                               XFT_WEIGHT, XftTypeInteger, XFT_WEIGHT_BOLD, nullptr);
    XMapWindow(display, w);

    bool painted = false;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        // The pictures are decoded and drawn once, at the first Expose; later events are passed
        // over. The loop has no exit of its own.
        if (event.type != Expose || painted)
            continue;
        painted = true;
        const unsigned char* strips[] = {powerDvdBmp, gDivXBmp, wmpBmp, systemPackBmp, iniEditBmp};
        const int tops[] = {68, 116, 164, 302, 354};
        // Only the first 173 x 31 pixels of each strip are drawn, without their magenta.
        for (int i = 0; i < 5; ++i)
            draw(window, bmp(strips[i]), 367, tops[i] - 3, 173, 31, 0xFF00FF);
        draw(window, bmp(closeBmp), 552, 16, 16, 16);
        draw(window, jpeg(logoJpg, size_t(logoJpg_end - logoJpg), nullptr, 169, 82), 371, 215, 169,
             82);
        // Without a cover file the skin stays visible in its place.
        if (FILE* cover = std::fopen(besideExecutable("cover.jpg").c_str(), "rb")) {
            draw(window, jpeg(nullptr, 0, cover, 301, 319), 19, 54, 301, 319);
            std::fclose(cover);
        }
        // The title strip, 438 x 50 pixels, is written without clipping, so the skin must be at
        // least 525 x 468.
        for (int y = 418; y < 468; ++y)
            for (int x = 87; x < 525; ++x)
                window.pixels[size_t(y) * window.width + x] = 0xBBC8C6;
        XImage* image = XCreateImage(display, DefaultVisual(display, screen), 24, ZPixmap, 0,
                                     reinterpret_cast<char*>(window.pixels.data()),
                                     unsigned(window.width), unsigned(window.height), 32, 0);
        XPutImage(display, w, DefaultGC(display, screen), image, 0, 0, 0, 0, unsigned(window.width),
                  unsigned(window.height));
        // XDestroyImage would otherwise free memory that the vector owns and frees itself.
        image->data = nullptr; // the pixels belong to the picture
        XDestroyImage(image);
        // Text goes straight to the window, so it must follow XPutImage, which would cover it.
        XftDraw* text = XftDrawCreate(display, w, DefaultVisual(display, screen),
                                      DefaultColormap(display, screen));
        XftColor grey, black;
        XRenderColor greyValue{0x8080, 0x8080, 0x8080, 0xFFFF}, blackValue{0, 0, 0, 0xFFFF};
        XftColorAllocValue(display, DefaultVisual(display, screen),
                           DefaultColormap(display, screen), &greyValue, &grey);
        XftColorAllocValue(display, DefaultVisual(display, screen),
                           DefaultColormap(display, screen), &blackValue, &black);
        const auto utf8 = [](const char* s) { return reinterpret_cast<const FcChar8*>(s); };
        const char label[] = "片名：";
        // Positions are baselines and lengths are bytes, not characters. The grey copy comes
        // first, at (94, 434), and the black one over it at (92, 433), which leaves a shadow to
        // the lower right.
        XftDrawStringUtf8(text, &grey, caption, 87 + 7, 418 + 5 + 11, utf8(label),
                          int(std::strlen(label)));
        XftDrawStringUtf8(text, &black, caption, 87 + 5, 418 + 4 + 11, utf8(label),
                          int(std::strlen(label)));
        // Keeps a long title within x 127 to 519. It is set after the label, which starts left of
        // it and would be cut away.
        XRectangle clip{87 + 40, 418 + 8, 393, 38};
        XftDrawSetClipRectangles(text, 0, 0, &clip, 1);
        XftDrawStringUtf8(text, &grey, big, 87 + 40 + 3, 418 + 8 + 10 + 20, utf8(title),
                          int(std::strlen(title)));
        XftDrawStringUtf8(text, &black, big, 87 + 40 + 1, 418 + 8 + 9 + 20, utf8(title),
                          int(std::strlen(title)));
        XFlush(display);
    }
}
