#include "RegionFromBitmap.h"

#include <algorithm>
#include <bit>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The range of one colour byte that counts as key colour.
struct ByteRange
{
    std::uint32_t low;
    std::uint32_t span; // high - low

    ByteRange(std::uint32_t key, std::uint32_t tolerance, int shift)
        : low((key >> shift) & 0xFF),
          span(std::min<std::uint32_t>(low + ((tolerance >> shift) & 0xFF), 255) - low)
    {
    }

    // Unsigned wrap-around makes one comparison test both bounds.
    bool contains(std::uint32_t value) const { return value - low <= span; }
};

// The first x from `x` on, below `width`, whose pixel is (when `key`) or is not (otherwise) of the
// exact colour `colour`; `width` when there is none. Four pixels are compared at a time where the
// processor can.
int findColourEdge(const std::uint32_t* row, int x, int width, std::uint32_t colour, bool key)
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
            return x + std::countr_zero(unsigned(found));
    }
#endif
    while (x < width && ((row[x] & 0xFFFFFF) == colour) != key)
        ++x;
    return x;
}

template <typename Add>
void scan(const PixelRows& picture, std::uint32_t key, std::uint32_t tolerance, Add&& add)
{
    const int width = picture.width;
    if ((tolerance & 0xFFFFFF) == 0) {
        // No tolerance: a key pixel is exactly the key colour.
        const std::uint32_t colour = key & 0xFFFFFF;
        for (int y = 0; y < picture.height; ++y) {
            const std::uint32_t* row = picture.pixels + y * picture.stride;
            int x = 0;
            while (x < width) {
                const int start = findColourEdge(row, x, width, colour, false);
                x = findColourEdge(row, start, width, colour, true);
                if (x > start)
                    add(RunRect{start, y, x, y + 1});
            }
        }
        return;
    }
    const ByteRange blue(key, tolerance, 0);
    const ByteRange green(key, tolerance, 8);
    const ByteRange red(key, tolerance, 16);
    const auto transparent = [&](std::uint32_t pixel) {
        return blue.contains(pixel & 0xFF) && green.contains((pixel >> 8) & 0xFF) &&
               red.contains((pixel >> 16) & 0xFF);
    };
    for (int y = 0; y < picture.height; ++y) {
        const std::uint32_t* row = picture.pixels + y * picture.stride;
        int x = 0;
        while (x < width) {
            while (x < width && transparent(row[x]))
                ++x;
            const int start = x;
            while (x < width && !transparent(row[x]))
                ++x;
            if (x > start)
                add(RunRect{start, y, x, y + 1});
        }
    }
}

} // namespace

std::vector<RunRect> scanRuns(const PixelRows& picture, std::uint32_t key, std::uint32_t tolerance)
{
    std::vector<RunRect> runs;
    if (picture.pixels)
        scan(picture, key, tolerance, [&runs](const RunRect& run) { runs.push_back(run); });
    return runs;
}

void keyColourToAlpha(const PixelRows& picture, std::uint32_t key, std::uint32_t tolerance,
                      std::uint32_t* out)
{
    // Everything starts transparent; the runs the shape keeps are copied in, opaque. The same scan
    // as the shape's decides, so what is painted and what the shape cuts never disagree.
    std::fill(out, out + std::size_t(picture.width) * std::size_t(picture.height), 0u);
    if (!picture.pixels)
        return;
    scan(picture, key, tolerance, [&](const RunRect& run) {
        const std::uint32_t* from = picture.pixels + run.top * picture.stride;
        std::uint32_t* to = out + std::size_t(run.top) * std::size_t(picture.width);
        for (int x = run.left; x < run.right; ++x)
            to[x] = from[x] | 0xFF000000u;
    });
}

std::vector<RunRect> roundRectRuns(int left, int top, int right, int bottom, int ellipseWidth,
                                   int ellipseHeight)
{
    const int width = right - left;
    const int height = bottom - top;
    std::vector<RunRect> rows;
    if (width <= 0 || height <= 0)
        return rows;
    // The corner ellipse cannot be larger than the rectangle.
    const double rx = std::min(ellipseWidth, width) / 2.0;
    const double ry = std::min(ellipseHeight, height) / 2.0;
    rows.reserve(std::size_t(height));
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
            rows.push_back(RunRect{left + inset, top + y, right - inset, top + y + 1});
    }
    return rows;
}

namespace {

// The source pixels one result pixel covers along one axis, with their weights: result pixel x of
// `to` covers source coordinates x * from / to up to (x + 1) * from / to. Counted in units of
// 1 / to of a source pixel, every overlap is a whole number and the weights of one result pixel
// add up to `from`.
struct Span
{
    int first = 0;
    std::vector<std::uint32_t> weights;
};

std::vector<Span> spans(int from, int to)
{
    std::vector<Span> result(std::size_t(std::max(to, 0)));
    for (int x = 0; x < to; ++x) {
        const std::int64_t start = std::int64_t(x) * from, end = std::int64_t(x + 1) * from;
        Span& span = result[std::size_t(x)];
        span.first = int(start / to);
        for (std::int64_t i = span.first; i * to < end && i < from; ++i) {
            const std::int64_t overlap = std::min(end, (i + 1) * to) - std::max(start, i * to);
            span.weights.push_back(std::uint32_t(overlap));
        }
    }
    return result;
}

} // namespace

void scalePremultiplied(const PixelRows& picture, int width, int height, std::uint32_t* out)
{
    if (width <= 0 || height <= 0)
        return;
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0) {
        std::fill(out, out + std::size_t(width) * std::size_t(height), 0u);
        return;
    }
    if (width == picture.width && height == picture.height) {
        // At its own size (100 %, and the twice-size pictures at 200 %): the pixels as they are.
        for (int y = 0; y < height; ++y)
            std::copy_n(picture.pixels + y * picture.stride, width,
                        out + std::size_t(y) * std::size_t(width));
        return;
    }
    const std::vector<Span> columns = spans(picture.width, width);
    const std::vector<Span> rows = spans(picture.height, height);
    // Each result row: the source rows it covers, each taken across to `width` pixels (every
    // channel a sum of weight x value) and added with its own weight; then divided by the whole
    // weight, rounded. A source row is taken across once for each result row it reaches (one or
    // two near a scale of one), which keeps the memory at two rows.
    const std::uint64_t whole = std::uint64_t(picture.width) * std::uint64_t(picture.height);
    std::vector<std::uint64_t> across(std::size_t(width) * 4), sum(std::size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        const Span& down = rows[std::size_t(y)];
        std::fill(sum.begin(), sum.end(), 0);
        for (std::size_t j = 0; j < down.weights.size(); ++j) {
            const std::uint32_t* row = picture.pixels + (down.first + int(j)) * picture.stride;
            std::fill(across.begin(), across.end(), 0);
            std::uint64_t* to = across.data();
            for (int x = 0; x < width; ++x, to += 4) {
                const Span& span = columns[std::size_t(x)];
                for (std::size_t k = 0; k < span.weights.size(); ++k) {
                    const std::uint32_t pixel = row[span.first + int(k)];
                    const std::uint64_t w = span.weights[k];
                    to[0] += w * (pixel >> 24);
                    to[1] += w * ((pixel >> 16) & 0xFF);
                    to[2] += w * ((pixel >> 8) & 0xFF);
                    to[3] += w * (pixel & 0xFF);
                }
            }
            for (std::size_t i = 0; i < sum.size(); ++i)
                sum[i] += down.weights[j] * across[i];
        }
        std::uint32_t* result = out + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c)
                pixel =
                    pixel << 8 |
                    std::uint32_t((sum[std::size_t(x) * 4 + std::size_t(c)] + whole / 2) / whole);
            result[x] = pixel;
        }
    }
}

void hardenOutline(std::uint32_t* pixels, std::size_t count, std::uint32_t key)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = pixels[i];
        const std::uint32_t alpha = pixel >> 24;
        if (alpha < 128) {
            pixels[i] = 0;
            continue;
        }
        const auto straight = [alpha](std::uint32_t value) {
            return std::min<std::uint32_t>(255, (value * 255 + alpha / 2) / alpha);
        };
        std::uint32_t colour = straight((pixel >> 16) & 0xFF) << 16 |
                               straight((pixel >> 8) & 0xFF) << 8 | straight(pixel & 0xFF);
        if (colour == (key & 0xFFFFFF))
            colour ^= 0x000100;
        pixels[i] = 0xFF000000u | colour;
    }
}
