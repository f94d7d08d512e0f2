#pragma once

#include "JpegImage.h"

#include <QImage>

// A decoded picture as a QImage, its pixels taken over without a copy: opaque pictures as RGB32,
// the rest as premultiplied ARGB. A null bitmap gives a null image.
QImage imageOf(Bitmap&& bitmap);
