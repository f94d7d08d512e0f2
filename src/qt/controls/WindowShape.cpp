#include "WindowShape.h"

#include "RegionFromBitmap.h"

#include <algorithm>

namespace {

// The picture as 32-bit pixels the scan reads; a null picture when it cannot be converted.
QImage scannable(const QImage& bitmap)
{
    return bitmap.format() == QImage::Format_RGB32 || bitmap.format() == QImage::Format_ARGB32
               ? bitmap
               : bitmap.convertToFormat(QImage::Format_RGB32);
}

PixelRows rowsOf(const QImage& image)
{
    return {reinterpret_cast<const std::uint32_t*>(image.constBits()), image.width(),
            image.height(), std::ptrdiff_t(image.bytesPerLine() / 4)};
}

QRect rectOf(const RunRect& run)
{
    return QRect(QPoint(run.left, run.top), QPoint(run.right - 1, run.bottom - 1));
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
    const QImage working = scannable(bitmap);
    std::vector<QRect> runs;
    if (working.isNull())
        return runs;
    for (const RunRect& run : ::scanRuns(rowsOf(working), key, tolerance))
        runs.push_back(rectOf(run));
    return runs;
}

QRegion regionFromRuns(const std::vector<QRect>& runs, qsizetype batchSize)
{
    RegionBuilder builder(batchSize);
    for (const QRect& run : runs)
        builder.add(run);
    return builder.finish();
}

std::optional<QRegion> RegionFromBitmap(const QImage& bitmap, quint32 key, quint32 tolerance)
{
    if (bitmap.isNull())
        return std::nullopt;
    const QImage working = scannable(bitmap);
    if (working.isNull())
        return std::nullopt;
    RegionBuilder builder{qsizetype(regionBatchSize)};
    for (const RunRect& run : ::scanRuns(rowsOf(working), key, tolerance))
        builder.add(rectOf(run));
    return builder.finish();
}

QImage keyColourToAlpha(const QImage& bitmap, quint32 key, quint32 tolerance)
{
    const QImage working = scannable(bitmap);
    if (working.isNull())
        return QImage();
    QImage keyed(working.size(), QImage::Format_ARGB32_Premultiplied);
    if (keyed.isNull() || keyed.bytesPerLine() != keyed.width() * 4)
        return QImage();
    ::keyColourToAlpha(rowsOf(working), key, tolerance,
                       reinterpret_cast<std::uint32_t*>(keyed.bits()));
    keyed.setDevicePixelRatio(bitmap.devicePixelRatio());
    return keyed;
}

QRegion roundRectRegion(const QRect& rect, int ellipseWidth, int ellipseHeight)
{
    std::vector<QRect> rows;
    for (const RunRect& run :
         roundRectRuns(rect.left(), rect.top(), rect.left() + rect.width(),
                       rect.top() + rect.height(), ellipseWidth, ellipseHeight))
        rows.push_back(rectOf(run));
    return regionFromRuns(rows);
}
