#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include <optional>
#include <vector>

// Window shapes from pictures, over the launcher's run scan: every pixel whose colour lies outside
// a key colour range (see RegionFromBitmap.h for the key and tolerance).

// A null picture gives no region; a picture that is all key colour gives an empty region. The run
// rectangles go to the region in batches of at most 2000.
std::optional<QRegion> RegionFromBitmap(const QImage& bitmap, quint32 key, quint32 tolerance);

// The picture with the pixels the shape leaves out fully transparent and every other pixel
// opaque: what a compositor must be given, since it draws what the window paints, not its shape.
// Premultiplied ARGB with the picture's device pixel ratio; a null picture gives a null picture.
QImage keyColourToAlpha(const QImage& bitmap, quint32 key, quint32 tolerance);

// The run rectangles of the scan, as Qt rectangles.
std::vector<QRect> scanRuns(const QImage& bitmap, quint32 key, quint32 tolerance);

// Builds a region from run rectangles, handing them to the region in batches of at most
// `batchSize` and joining the batches.
QRegion regionFromRuns(const std::vector<QRect>& runs, qsizetype batchSize = 2000);

// A rectangle from `rect`'s top-left up to (not including) its right and bottom edges with corners
// rounded by an ellipse of the given width and height, row by row as a window system draws it.
QRegion roundRectRegion(const QRect& rect, int ellipseWidth, int ellipseHeight);
