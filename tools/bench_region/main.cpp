// Times the window-shape scan against Qt's own route to the same region, on the launcher's skin
// and on a 3840 x 2160 picture with scattered key pixels, and prints the figures side by side.
//
//   bench_region [repetitions]

#include "RegionFromBitmap.h"

#include <QBitmap>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <vector>

static void registerPictures()
{
    Q_INIT_RESOURCE(launcher);
}

namespace {

template <typename F> double medianMilliseconds(int repetitions, F&& work)
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void compare(const char* name, const QImage& image, int repetitions)
{
    const QRgb key = qRgb(0, 255, 0);
    QRegion ours;
    QRegion theirs;
    const double oursMs = medianMilliseconds(repetitions, [&] {
        ours = *RegionFromBitmap(image, 0x00FF00, 0);
    });
    const double qtMs = medianMilliseconds(repetitions, [&] {
        theirs = QRegion(QBitmap::fromImage(image.createMaskFromColor(key, Qt::MaskInColor)));
    });
    std::printf("%-34s ours %8.3f ms   Qt %8.3f ms   Qt/ours %5.2f   same pixels: %s\n", name,
                oursMs, qtMs, qtMs / oursMs, ours.xored(theirs).isEmpty() ? "yes" : "NO");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerPictures();
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 21;

    const QImage skin = QImage(QStringLiteral(":/skin.bmp")).convertToFormat(QImage::Format_RGB32);
    compare("skin 580 x 496", skin, repetitions);

    QImage large(3840, 2160, QImage::Format_RGB32);
    large.fill(qRgb(90, 80, 200));
    quint32 state = 2024;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1664525u + 1013904223u;
        const int x = int((state >> 8) % 3840u);
        state = state * 1664525u + 1013904223u;
        const int y = int((state >> 8) % 2160u);
        large.setPixel(x, y, qRgb(0, 255, 0));
    }
    compare("3840 x 2160, 200000 key pixels", large, std::max(3, repetitions / 4));
    return 0;
}
