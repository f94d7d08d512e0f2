#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The shape of a picture: every pixel whose colour lies outside a key colour range, as the run
// rectangles a window system builds a region from.
//
// `key` and `tolerance` hold blue in byte 0, green in byte 1 and red in byte 2 (0x00FF00 is pure
// green). A pixel is left out when each of its three bytes lies from the key's byte up to the
// key's byte plus the tolerance's byte (capped at 255), bounds included.

// 32-bit pixels (blue in byte 0, green in byte 1, red in byte 2, the fourth byte ignored), top row
// first, `stride` pixels from one row to the next.
struct PixelRows
{
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

// A rectangle one pixel high or more: from (left, top) up to, not including, (right, bottom).
struct RunRect
{
    int left;
    int top;
    int right;
    int bottom;

    bool operator==(const RunRect&) const = default;
};

// Rectangles are handed to a window system's region builder in batches of at most this many, each
// batch joined to the region made so far.
inline constexpr std::size_t regionBatchSize = 2000;

// One rectangle for every maximal run of kept pixels of every row, top row first, left to right.
std::vector<RunRect> scanRuns(const PixelRows& picture, std::uint32_t key, std::uint32_t tolerance);

// The rows of a rectangle from (left, top) up to, not including, (right, bottom) with corners
// rounded by an ellipse of the given width and height, as a window system draws it.
std::vector<RunRect> roundRectRuns(int left, int top, int right, int bottom, int ellipseWidth,
                                   int ellipseHeight);

// The picture as a window paints it when the window system draws every pixel of the window (a
// compositing desktop, Wayland): the pixels the shape leaves out become fully transparent and
// every other pixel is opaque, with its colour unchanged. `out` gets width x height pixels,
// premultiplied, top row first.
void keyColourToAlpha(const PixelRows& picture, std::uint32_t key, std::uint32_t tolerance,
                      std::uint32_t* out);

// Premultiplied pixels (0xAARRGGBB, as keyColourToAlpha gives them) scaled to `width` x `height`:
// each pixel of the result is the average of the part of the picture it covers, each source pixel
// weighted by how much of it lies there. A transparent pixel adds nothing but transparency, so a
// key colour cut before the scaling never tints an edge, at any scale, up or down. `out` gets
// width x height pixels, top row first.
void scalePremultiplied(const PixelRows& picture, int width, int height, std::uint32_t* out);

// The outline of a scaled, premultiplied picture, for a window that can only show or cut a pixel:
// a pixel at least half covered becomes opaque in the colour of what covers it (its colour
// divided by its coverage), the rest fully transparent (0). A kept pixel never has the colour
// `key` (its green byte is moved by one where it would), so a shape scanned from these pixels
// with the transparent ones set to `key` keeps exactly the opaque ones.
void hardenOutline(std::uint32_t* pixels, std::size_t count, std::uint32_t key);
