/*
 * Hands a decoded bitmap's pixel vector to a QImage, which frees it through a cleanup callback.
 */
#include "QtPictures.h"

#include <memory>

namespace {
void releasePixels(void* pixels)
{
    delete static_cast<std::vector<std::uint32_t>*>(pixels);
}
} // namespace

QImage imageOf(Bitmap&& bitmap)
{
    if (bitmap.isNull())
        return QImage();
    auto pixels = std::make_unique<std::vector<std::uint32_t>>(std::move(bitmap.pixels));
    auto* data = reinterpret_cast<uchar*>(pixels->data());
    QImage image(data, bitmap.width, bitmap.height, qsizetype(bitmap.width) * 4,
                 bitmap.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied,
                 releasePixels, pixels.get());
    // A null image has not taken the pixels over, so the unique_ptr still frees them on this
    // return.
    if (image.isNull())
        return QImage();
    pixels.release(); // the image frees them
    return image;
}
