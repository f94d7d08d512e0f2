#include "RegionFromBitmap.h"

#include <algorithm>
#include <cmath>

namespace {

// The range of one colour byte that counts as key colour.
struct ByteRange
{
    quint32 low;
    quint32 span; // high - low

    ByteRange(quint32 key, quint32 tolerance, int shift)
        : low((key >> shift) & 0xFF),
          span(std::min<quint32>(low + ((tolerance >> shift) & 0xFF), 255) - low)
    {
    }

    // Unsigned wrap-around makes one comparison test both bounds.
    bool contains(quint32 value) const { return value - low <= span; }
};

} // namespace

std::vector<QRect> scanRuns(const QImage& bitmap, quint32 key, quint32 tolerance)
{
    const ByteRange blue(key, tolerance, 0);
    const ByteRange green(key, tolerance, 8);
    const ByteRange red(key, tolerance, 16);
    const auto transparent = [&](QRgb pixel) {
        return blue.contains(pixel & 0xFF) && green.contains((pixel >> 8) & 0xFF) &&
               red.contains((pixel >> 16) & 0xFF);
    };

    std::vector<QRect> runs;
    const int width = bitmap.width();
    for (int y = 0; y < bitmap.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
        int x = 0;
        while (x < width) {
            const int start = x;
            while (x < width && !transparent(row[x]))
                ++x;
            if (x > start)
                runs.emplace_back(QPoint(start, y), QPoint(x - 1, y));
            ++x; // past the key pixel that ended the run
        }
    }
    return runs;
}

QRegion regionFromRuns(const std::vector<QRect>& runs, qsizetype batchSize)
{
    QRegion result;
    for (size_t first = 0; first < runs.size(); first += size_t(batchSize)) {
        const size_t count = std::min(runs.size() - first, size_t(batchSize));
        QRegion batch;
        batch.setRects(runs.data() + first, int(count));
        // Batches come top to bottom, so the region can mostly append rather than merge.
        result += batch;
    }
    return result;
}

std::optional<QRegion> RegionFromBitmap(const QImage& bitmap, quint32 key, quint32 tolerance)
{
    if (bitmap.isNull())
        return std::nullopt;
    const QImage working = bitmap.format() == QImage::Format_RGB32 ||
                                   bitmap.format() == QImage::Format_ARGB32
                               ? bitmap
                               : bitmap.convertToFormat(QImage::Format_RGB32);
    if (working.isNull())
        return std::nullopt;
    return regionFromRuns(scanRuns(working, key, tolerance));
}

QRegion roundRectRegion(const QRect& rect, int ellipseWidth, int ellipseHeight)
{
    const int left = rect.left();
    const int top = rect.top();
    const int width = rect.width();
    const int height = rect.height();
    if (width <= 0 || height <= 0)
        return QRegion();
    // The corner ellipse cannot be larger than the rectangle.
    const double rx = std::min(ellipseWidth, width) / 2.0;
    const double ry = std::min(ellipseHeight, height) / 2.0;

    std::vector<QRect> rows;
    rows.reserve(size_t(height));
    for (int y = 0; y < height; ++y) {
        const double centre = y + 0.5;
        double dy = 0;
        if (centre < ry)
            dy = ry - centre;
        else if (centre > height - ry)
            dy = centre - (height - ry);
        int inset = 0;
        if (dy > 0 && ry > 0) {
            const double t = std::min(1.0, dy / ry);
            inset = int(std::lround(rx - rx * std::sqrt(1.0 - t * t)));
        }
        if (width - 2 * inset > 0)
            rows.emplace_back(left + inset, top + y, width - 2 * inset, 1);
    }
    return regionFromRuns(rows);
}
