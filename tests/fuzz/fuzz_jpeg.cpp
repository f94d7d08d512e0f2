// Fuzz target for the JPEG picture: arbitrary bytes are loaded and painted as a cover would be.
// Errors are expected; crashes, hangs and memory faults are not.

#include "JpegImage.h"
#include "LauncherError.h"

#include <QImage>
#include <QPainter>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        JpegImage jpeg(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        QImage target(31, 33, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        try {
            const QImage& picture = jpeg.bitmap();
            if (!picture.isNull())
                painter.drawImage(target.rect(), picture);
        } catch (const LauncherError&) {
        }
        (void)jpeg.bitmap(); // the error is raised once only
    } catch (const LauncherError&) {
    }
    return 0;
}
