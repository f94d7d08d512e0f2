#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <optional>
#include <vector>

// The shape of a picture: every pixel whose colour lies outside a key colour range.
//
// `key` and `tolerance` hold blue in byte 0, green in byte 1 and red in byte 2 (0x00FF00 is pure
// green). A pixel is left out when each of its three bytes lies from the key's byte up to the
// key's byte plus the tolerance's byte (capped at 255), bounds included.
//
// A null picture gives no region; a picture that is all key colour gives an empty region.
std::optional<QRegion> RegionFromBitmap(const QImage& bitmap, quint32 key, quint32 tolerance);

// The picture as a window paints it when the window system draws every pixel of the window (a
// compositing desktop, Wayland): the pixels RegionFromBitmap leaves out become fully transparent
// and every other pixel is opaque, with its colour unchanged. The result is premultiplied ARGB
// and keeps the picture's device pixel ratio. A null picture gives a null picture.
QImage keyColourToAlpha(const QImage& bitmap, quint32 key, quint32 tolerance);

// The scan under RegionFromBitmap: one rectangle one pixel high for every maximal run of kept
// pixels of every row, top row first, left to right. `bitmap` must be Format_RGB32 or
// Format_ARGB32 (the fourth byte is ignored).
std::vector<QRect> scanRuns(const QImage& bitmap, quint32 key, quint32 tolerance);

// Builds a region from run rectangles as scanRuns gives them, handing them to the region in
// batches of at most `batchSize` and joining the batches.
QRegion regionFromRuns(const std::vector<QRect>& runs, qsizetype batchSize = 2000);

// A rectangle from `rect`'s top-left up to (not including) its right and bottom edges with
// corners rounded by an ellipse of the given width and height, row by row as a window system
// draws it.
QRegion roundRectRegion(const QRect& rect, int ellipseWidth, int ellipseHeight);
