// The window's outline from its skin, the buttons' rounded outlines, the title's marquee, and where
// the windows open, as both launchers take them from the core.

#include "CoreTest.h"
#include "Marquee.h"
#include "RegionFromBitmap.h"
#include "WindowPlace.h"

using namespace coretest;

namespace {

constexpr std::uint32_t green = 0x00FF00;
constexpr std::uint32_t other = 0x7171FF;

std::vector<RunRect> runsOf(const std::vector<std::uint32_t>& pixels, int width,
                            std::uint32_t tolerance = 0)
{
    const int height = int(pixels.size()) / width;
    return scanRuns({pixels.data(), width, height, width}, green, tolerance);
}

} // namespace

CORE_CASE(runs)
{
    CHECK(runsOf({}, 1).empty());
    CHECK(runsOf({green, green, green, green}, 2).empty());
    CHECK(runsOf({other, other, other, other}, 2) ==
          (std::vector<RunRect>{{0, 0, 2, 1}, {0, 1, 2, 2}}));
    // Key, three others, key, two others: two runs, x 1 to 4 and 5 to 7.
    CHECK(runsOf({green, other, other, other, green, other, other}, 7) ==
          (std::vector<RunRect>{{1, 0, 4, 1}, {5, 0, 7, 1}}));
    // The fourth byte is not looked at.
    CHECK(runsOf({0xFF00FF00u, 0x1200FF00u}, 2).empty());
    // Tolerance: green 254 is kept with none; the range is capped at 255.
    CHECK_EQ(runsOf({0x00FE00}, 1).size(), std::size_t(1));
    CHECK_EQ(runsOf({0x00FE00}, 1, 0x000100).size(), std::size_t(1));
    CHECK(scanRuns({std::vector<std::uint32_t>{0x0000FF}.data(), 1, 1, 1}, 0x0000FA, 0x00000A)
              .empty());
}

CORE_CASE(keyColourBecomesTransparent)
{
    const std::vector<std::uint32_t> pixels{green, 0x00123456, 0x80ABCDEF, green};
    std::vector<std::uint32_t> out(4, 0x12345678u);
    keyColourToAlpha({pixels.data(), 2, 2, 2}, green, 0, out.data());
    CHECK(out == (std::vector<std::uint32_t>{0, 0xFF123456u, 0xFFABCDEFu, 0}));
}

// A 174 x 25 button rounded by a 31 x 31 ellipse has fully round ends, symmetric rows.
CORE_CASE(roundedButtons)
{
    const std::vector<RunRect> rows = roundRectRuns(1, 1, 174, 25, 31, 31);
    CHECK_EQ(rows.size(), std::size_t(24));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ROW("row " + std::to_string(i));
        const RunRect& row = rows[i];
        const RunRect& mirrored = rows[rows.size() - 1 - i];
        CHECK_EQ(row.left, mirrored.left);
        CHECK_EQ(row.right, mirrored.right);
        CHECK_EQ(row.left - 1, 174 - row.right);
    }
    CHECK(rows.front().left > 5);
    CHECK_EQ(rows[12].left, 1);
}

// With a title 118 pixels wide in the 393-pixel strip: 1, -39, -79, -119, then 393, then 353.
CORE_CASE(marquee)
{
    int left = Marquee::titleStart;
    std::vector<int> seen{left};
    for (int tick = 0; tick < 5; ++tick) {
        left = Marquee::nextLeft(left, 118, 393);
        seen.push_back(left);
    }
    CHECK(seen == (std::vector<int>{1, -39, -79, -119, 393, 353}));
    CHECK_EQ(Marquee::intervalMs, 1000);
    CHECK_EQ(Marquee::shadowOffset, 2);
}

// Where the windows open: at their designed place where they fit, else moved into the work area;
// a message box centred over its window.
CORE_CASE(windowPlaces)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        WindowPoint designed;
        WindowRect workArea;
        WindowPoint placed;
    };
    const Case cases[] = {
        {"the launcher where it fits stays at its designed place",
         582,
         496,
         {200, 130},
         {0, 0, 1024, 768},
         {200, 130}},
        {"the launcher on a 1024 x 600 screen moves up until its bottom shows",
         582,
         496,
         {200, 130},
         {0, 0, 1024, 600},
         {200, 104}},
        {"the editor on a 1024 x 600 screen moves up",
         445,
         547,
         {365, 109},
         {0, 0, 1024, 600},
         {365, 53}},
        {"a panel at the top: the work area starts below it",
         445,
         547,
         {365, 109},
         {0, 32, 1024, 568},
         {365, 53}},
        {"a narrow screen: moved left as well", 445, 547, {365, 109}, {0, 0, 800, 600}, {355, 53}},
        {"a screen smaller than the window keeps its top left corner on it",
         582,
         496,
         {200, 130},
         {0, 0, 480, 320},
         {0, 0}},
        {"a second screen to the right: kept within it",
         582,
         496,
         {1900, 130},
         {1920, 0, 1280, 1024},
         {1920, 130}},
        {"no work area known: the designed place", 582, 496, {200, 130}, {0, 0, 0, 0}, {200, 130}},
    };
    for (const Case& c : cases) {
        ROW(c.name);
        CHECK(windowPlace(c.width, c.height, c.designed, c.workArea) == c.placed);
    }
    {
        ROW("a message box on a 3840 x 2160 screen opens over its window, not in the screen's "
            "centre");
        CHECK(centredOver({200, 130, 582, 496}, 300, 120, {0, 0, 3840, 2160}) ==
              (WindowPoint{341, 318}));
    }
    {
        ROW("... and inside the screen where the window lies at its edge");
        CHECK(centredOver({-400, 0, 582, 496}, 300, 120, {0, 0, 3840, 2160}) ==
              (WindowPoint{0, 188}));
    }
}

// Pictures drawn at scales between their sizes: the key colour is cut first, so that no edge takes
// its tint, and the outline is taken from the very pixels that are painted.
CORE_CASE(scaledPictures)
{
    const auto scaled = [](const std::vector<std::uint32_t>& pixels, int width, int toWidth,
                           int toHeight) {
        std::vector<std::uint32_t> out(std::size_t(toWidth * toHeight), 0x12345678u);
        scalePremultiplied({pixels.data(), width, int(pixels.size()) / width, width}, toWidth,
                           toHeight, out.data());
        return out;
    };
    {
        ROW("at its own size a picture is unchanged");
        const std::vector<std::uint32_t> pixels{0xFF102030u, 0, 0x80404040u, 0xFFFFFFFFu};
        CHECK(scaled(pixels, 2, 2, 2) == pixels);
    }
    {
        ROW("halved, each pixel is the average of the four it covers");
        const std::vector<std::uint32_t> pixels{0xFF000000u, 0xFF000064u, 0xFF0000C8u, 0xFF000000u};
        CHECK(scaled(pixels, 2, 1, 1) == (std::vector<std::uint32_t>{0xFF00004Bu}));
    }
    {
        ROW("doubled, each pixel is the one it lies in");
        CHECK(scaled({0xFF0A0B0Cu}, 1, 2, 2) == (std::vector<std::uint32_t>(4, 0xFF0A0B0Cu)));
    }
    // A red pixel beside a green key pixel, in every fractional scale the windows are drawn at:
    // cut first, no pixel of the result holds any green, and the outline keeps red where red
    // covers at least half a pixel.
    const std::vector<std::uint32_t> redAndKey{0x00FF0000u, green, 0x00FF0000u, green};
    std::vector<std::uint32_t> keyed(4);
    keyColourToAlpha({redAndKey.data(), 2, 2, 2}, green, 0, keyed.data());
    for (const int size : {3, 5, 7, 9}) {
        ROW("a 2 x 2 picture half key colour drawn " + std::to_string(size) + " pixels wide");
        std::vector<std::uint32_t> out = scaled(keyed, 2, size, size);
        bool tinted = false;
        for (const std::uint32_t pixel : out)
            tinted = tinted || ((pixel >> 8) & 0xFF) != 0;
        CHECK(!tinted);
        hardenOutline(out.data(), out.size(), green);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const std::uint32_t pixel = out[std::size_t(y * size + x)];
                CHECK(pixel == 0 || pixel == 0xFFFF0000u);
                // Red where the pixel lies mostly in the red left half, cut where it lies mostly
                // in the key colour (the middle one lies half in each).
                if (2 * x + 1 != size)
                    CHECK_EQ(pixel == 0xFFFF0000u, 2 * x + 1 < size);
            }
    }
    {
        ROW("a kept pixel never takes the key colour itself");
        std::vector<std::uint32_t> pixels{0xFF00FF00u, 0x40000000u};
        hardenOutline(pixels.data(), pixels.size(), green);
        CHECK(pixels == (std::vector<std::uint32_t>{0xFF00FE00u, 0}));
    }
}

// The scale a window is drawn at: the screen's own where it fits, else the largest that fits.
CORE_CASE(fittingScales)
{
    struct Case
    {
        const char* name;
        int width, height, frameWidth, frameHeight, dpi;
        WindowRect workArea;
        int drawnAt;
    };
    const Case cases[] = {
        {"the launcher at 200 % on a 1920 x 1080 screen with a taskbar fits at 200 %",
         582,
         496,
         0,
         0,
         192,
         {0, 0, 1920, 1040},
         192},
        {"the editor at 200 % (1,137 pixels tall with its caption) on that screen: the largest "
         "that "
         "fits",
         445,
         547,
         16,
         43,
         192,
         {0, 0, 1920, 1040},
         175},
        {"the launcher at 200 % on 1024 x 600: as large as fits, 116 dpi",
         582,
         496,
         0,
         0,
         192,
         {0, 0, 1024, 600},
         116},
        {"the launcher at 150 % on 1024 x 768 with a taskbar: 140 dpi",
         582,
         496,
         0,
         0,
         144,
         {0, 0, 1024, 728},
         140},
        {"a window too large at 100 % stays at 100 %", 582, 496, 0, 0, 120, {0, 0, 480, 320}, 96},
        {"no work area known: the screen's scale", 445, 547, 16, 43, 144, {0, 0, 0, 0}, 144},
    };
    for (const Case& c : cases) {
        ROW(c.name);
        CHECK_EQ(fittingDpi(c.width, c.height, c.frameWidth, c.frameHeight, c.dpi, c.workArea),
                 c.drawnAt);
    }
}
