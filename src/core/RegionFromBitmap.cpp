#include "RegionFromBitmap.h"

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

namespace {

// Hands the runs of kept pixels of every row to `add`, top row first; `transparent` tells a key
// pixel.
template <typename IsKey, typename Add>
void scanRows(const QImage& bitmap, IsKey transparent, Add&& add)
{
    const int width = bitmap.width();
    for (int y = 0; y < bitmap.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
        int x = 0;
        while (x < width) {
            while (x < width && transparent(row[x]))
                ++x;
            const int start = x;
            while (x < width && !transparent(row[x]))
                ++x;
            if (x > start)
                add(QRect(start, y, x - start, 1));
        }
    }
}

// The first x from `x` on, below `width`, whose pixel is (when `key`) or is not (otherwise) of the
// exact colour `colour`; `width` when there is none. Four pixels are compared at a time where the
// processor can.
int findColourEdge(const QRgb* row, int x, int width, quint32 colour, bool key)
{
#ifdef __SSE2__
    const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i wanted = _mm_set1_epi32(int(colour));
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i equal = _mm_cmpeq_epi32(_mm_and_si128(pixels, mask), wanted);
        const int lanes = _mm_movemask_ps(_mm_castsi128_ps(equal));
        const int found = key ? lanes : (~lanes & 0xF);
        if (found)
            return x + __builtin_ctz(unsigned(found));
    }
#endif
    while (x < width && ((row[x] & 0xFFFFFF) == colour) != key)
        ++x;
    return x;
}

template <typename Add>
void scan(const QImage& bitmap, quint32 key, quint32 tolerance, Add&& add)
{
    if ((tolerance & 0xFFFFFF) == 0) {
        // No tolerance: a key pixel is exactly the key colour.
        const quint32 colour = key & 0xFFFFFF;
        const int width = bitmap.width();
        for (int y = 0; y < bitmap.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
            int x = 0;
            while (x < width) {
                const int start = findColourEdge(row, x, width, colour, false);
                x = findColourEdge(row, start, width, colour, true);
                if (x > start)
                    add(QRect(start, y, x - start, 1));
            }
        }
        return;
    }
    const ByteRange blue(key, tolerance, 0);
    const ByteRange green(key, tolerance, 8);
    const ByteRange red(key, tolerance, 16);
    scanRows(
        bitmap,
        [&](QRgb pixel) {
            return blue.contains(pixel & 0xFF) && green.contains((pixel >> 8) & 0xFF) &&
                   red.contains((pixel >> 16) & 0xFF);
        },
        add);
}

// Collects run rectangles in a buffer of at most `batchSize` and joins each full buffer into
// the region.
//
// The region appends a batch cheaply only when the batch goes on along the row where the region
// stopped; one that starts on the next row makes it merge everything again. So when the buffer
// is full and its last run starts a row of several runs, that run waits for the next batch.
class RegionBuilder
{
public:
    explicit RegionBuilder(qsizetype batchSize) : capacity(std::max<qsizetype>(batchSize, 2))
    {
        buffer.reserve(size_t(capacity));
    }

    void add(const QRect& run)
    {
        buffer.push_back(run);
        if (qsizetype(buffer.size()) == capacity)
            flush(buffer[buffer.size() - 2].top() == buffer.back().top() ? 1 : 0);
    }

    QRegion finish()
    {
        flush(0);
        return result;
    }

private:
    void flush(size_t keep)
    {
        const size_t count = buffer.size() - keep;
        if (count > 0) {
            QRegion batch;
            batch.setRects(buffer.data(), int(count));
            result += batch;
        }
        buffer.erase(buffer.begin(), buffer.begin() + qsizetype(count));
    }

    qsizetype capacity;
    std::vector<QRect> buffer;
    QRegion result;
};

} // namespace

std::vector<QRect> scanRuns(const QImage& bitmap, quint32 key, quint32 tolerance)
{
    std::vector<QRect> runs;
    scan(bitmap, key, tolerance, [&runs](const QRect& run) { runs.push_back(run); });
    return runs;
}

QRegion regionFromRuns(const std::vector<QRect>& runs, qsizetype batchSize)
{
    RegionBuilder builder(batchSize);
    for (const QRect& run : runs)
        builder.add(run);
    return builder.finish();
}

namespace {

// The picture as 32-bit pixels the scan reads; a null picture when it cannot be converted.
QImage scannable(const QImage& bitmap)
{
    return bitmap.format() == QImage::Format_RGB32 || bitmap.format() == QImage::Format_ARGB32
               ? bitmap
               : bitmap.convertToFormat(QImage::Format_RGB32);
}

} // namespace

std::optional<QRegion> RegionFromBitmap(const QImage& bitmap, quint32 key, quint32 tolerance)
{
    if (bitmap.isNull())
        return std::nullopt;
    const QImage working = scannable(bitmap);
    if (working.isNull())
        return std::nullopt;
    RegionBuilder builder(2000);
    scan(working, key, tolerance, [&builder](const QRect& run) { builder.add(run); });
    return builder.finish();
}

QImage keyColourToAlpha(const QImage& bitmap, quint32 key, quint32 tolerance)
{
    const QImage working = scannable(bitmap);
    if (working.isNull())
        return QImage();
    // Everything starts transparent; the runs the shape keeps are copied in, opaque. The same scan
    // as the shape's decides, so what is painted and what the shape cuts never disagree.
    QImage keyed(working.size(), QImage::Format_ARGB32_Premultiplied);
    if (keyed.isNull())
        return QImage();
    keyed.fill(Qt::transparent);
    scan(working, key, tolerance, [&](const QRect& run) {
        const auto* from = reinterpret_cast<const QRgb*>(working.constScanLine(run.top()));
        auto* to = reinterpret_cast<QRgb*>(keyed.scanLine(run.top()));
        for (int x = run.left(); x <= run.right(); ++x)
            to[x] = from[x] | 0xFF000000u;
    });
    keyed.setDevicePixelRatio(bitmap.devicePixelRatio());
    return keyed;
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
