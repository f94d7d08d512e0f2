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
