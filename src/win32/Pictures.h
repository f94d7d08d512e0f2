#pragma once

#include "Handles.h"
#include "JpegImage.h"

#include <windows.h>

#include <cstdint>

// The pictures stored with the program, as pixels and as bitmaps GDI draws.

// A picture of the program's resources at the size for `dpi`: the twice-size form from 150 % on.
// `scale` tells how many device pixels one of the picture's pixels is drawn as at 96 dpi (1 or 2).
struct Picture
{
    Bitmap pixels;       // top row first, 0xAARRGGBB
    BitmapHandle bitmap; // the same pixels as a DIB section
    int scale = 1;

    int width() const { return pixels.width; }
    int height() const { return pixels.height; }
    // The colour at (x, y) as a COLORREF.
    COLORREF colourAt(int x, int y) const;
};

// Whether a monitor of `dpi` takes the twice-size pictures.
bool usesDoublePictures(int dpi);

// Loads the picture resource `id` (a BMP or a JPEG, gzip-compressed), its twice-size form where
// `dpi` asks for it. Raises LauncherError when the resource is missing or damaged, which only a
// broken build can give.
Picture loadPicture(int id, int dpi);

// The faces of a picture cut out of it, drawn for the screen: `faces` images side by side, each a
// `faces`th of the picture's width (the remainder dropped, counted in the picture's own 96-dpi
// units, so that a twice-size picture is cut at the same places), with the colour `key` cut out
// first and what remains scaled to `width` x `height` device pixels each, premultiplied, side by
// side in one DIB section that GdiAlphaBlend draws one to one. Cutting before scaling keeps the key
// colour out of every edge at every scale. With `outline`, every pixel is then made either opaque
// or cut out (hardenOutline): the picture of a window's shape, which is drawn with a plain copy.
struct DevicePicture
{
    Bitmap pixels; // 0xAARRGGBB, premultiplied, top row first
    BitmapHandle bitmap;
    int faceWidth = 0;
    int faceHeight = 0;
};
DevicePicture devicePicture(const Picture& picture, int faces, std::uint32_t key, int width,
                            int height, bool outline = false);

// The colour of a picture's bottom-left pixel, which the buttons take as their transparent colour,
// as 0x00RRGGBB.
std::uint32_t bottomLeftColour(const Picture& picture);

// Pixels as a top-down 32-bit DIB section.
BitmapHandle bitmapFromPixels(const Bitmap& pixels);

// Draws `source` (the part `from` of it) stretched into `to` on `dc`: copied where the pixels are
// opaque, blended where they are not (a cover cut short, whose missing rows are transparent).
void drawBitmap(HDC dc, const RECT& to, HBITMAP source, const RECT& from, bool opaque);
