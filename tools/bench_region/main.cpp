// Times the window-shape scan against Qt's own route to the same region (a mask from the key
// colour, a bitmap, a region from the bitmap), on the launcher's skin and on a 3840 x 2160
// picture with scattered key pixels, and prints medians with quartiles side by side.
//
//   bench_region [rounds]

#include "RegionFromBitmap.h"

#include <QBitmap>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

static void registerPictures()
{
    Q_INIT_RESOURCE(launcher);
}

namespace {

double milliseconds(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

struct Spread
{
    double low, median, high;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[size_t(q * double(values.size() - 1) + 0.5)]; };
    return {at(0.25), at(0.5), at(0.75)};
}

// The two routes run in alternating rounds, each starting half of them, after a warm-up round
// of each, so that a machine whose load or clock changes weighs on both alike. The ratio is
// the median of the ratios of the same round.
void compare(const char* name, const QImage& image, int rounds)
{
    const QRgb key = qRgb(0, 255, 0);
    QRegion ours;
    QRegion theirs;
    const std::function<void()> oursRoute = [&] { ours = *RegionFromBitmap(image, 0x00FF00, 0); };
    const std::function<void()> qtRoute = [&] {
        theirs = QRegion(QBitmap::fromImage(image.createMaskFromColor(key, Qt::MaskInColor)));
    };
    milliseconds(oursRoute);
    milliseconds(qtRoute);
    std::vector<double> oursMs, qtMs, ratios;
    for (int round = 0; round < rounds; ++round) {
        double a = 0;
        double b = 0;
        if (round % 2 == 0) {
            a = milliseconds(oursRoute);
            b = milliseconds(qtRoute);
        } else {
            b = milliseconds(qtRoute);
            a = milliseconds(oursRoute);
        }
        oursMs.push_back(a);
        qtMs.push_back(b);
        ratios.push_back(a / b);
    }
    const Spread o = spread(oursMs);
    const Spread q = spread(qtMs);
    const Spread r = spread(ratios);
    std::printf("%-31s ours %7.3f ms (%.3f-%.3f)   Qt %7.3f ms (%.3f-%.3f)   ours/Qt %.2f "
                "(%.2f-%.2f)   same pixels: %s\n",
                name, o.median, o.low, o.high, q.median, q.low, q.high, r.median, r.low, r.high,
                ours.xored(theirs).isEmpty() ? "yes" : "NO");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerPictures();
    const int rounds = argc > 1 ? std::max(2, atoi(argv[1])) : 40;

    const QImage skin = QImage(QStringLiteral(":/skin.bmp")).convertToFormat(QImage::Format_RGB32);
    compare("skin 580 x 496", skin, rounds);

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
    compare("3840 x 2160, 200000 key pixels", large, rounds);
    return 0;
}
