// Fuzz target for the JPEG picture: arbitrary bytes are loaded and decoded as the cover is (at the
// smallest scale covering the cover's square) and as the logo is (at full size). Errors are
// expected; crashes, hangs and memory faults are not.

#include "JpegImage.h"
#include "LauncherError.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input's length picks the target the cover is decoded for, from 1 x 1 to the cover's
    // square at 400 %, so that every byte is the picture's and seeds stay whole pictures.
    const int target = 1 + int((size * 2654435761u) % 1204);
    try {
        JpegImage jpeg(std::string(reinterpret_cast<const char*>(data), size));
        Bitmap covering;
        try {
            jpeg.decodeCovering(target, target * 319 / 301, covering);
        } catch (const LauncherError&) {
        }
        // What was decoded has the size libjpeg gave it and all its pixels.
        if (!covering.isNull() &&
            covering.pixels.size() != std::size_t(covering.width) * std::size_t(covering.height))
            std::abort();
        try {
            (void)jpeg.bitmap();
        } catch (const LauncherError&) {
        }
        (void)jpeg.bitmap(); // the error is raised once only
    } catch (const LauncherError&) {
    }
    return 0;
}
