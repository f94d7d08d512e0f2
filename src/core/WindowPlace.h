#pragma once

#include <algorithm>

// Where a window opens, from its size, its designed place and the screen's work area (the screen
// without the desktop's panels), in one coordinate system: the designed place when the whole
// window fits there; else the nearest place inside the work area, so that a small screen (a
// netbook's 1024 x 600) shows every button. A window larger than the work area keeps its top left
// corner, where its title and first controls are, inside it.
struct WindowRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect&) const = default;
};

struct WindowPoint
{
    int left = 0;
    int top = 0;

    bool operator==(const WindowPoint&) const = default;
};

namespace windowplace {
// The start of a span of `length` placed at `wanted` within [start, start + room).
inline int within(int wanted, int length, int start, int room)
{
    return std::max(start, std::min(wanted, start + room - length));
}
} // namespace windowplace

inline WindowPoint windowPlace(int width, int height, WindowPoint designed, WindowRect workArea)
{
    if (workArea.width <= 0 || workArea.height <= 0)
        return designed;
    return {windowplace::within(designed.left, width, workArea.left, workArea.width),
            windowplace::within(designed.top, height, workArea.top, workArea.height)};
}

// Where a message box of that size opens: centred over the window it belongs to, and inside the
// work area (see windowPlace).
inline WindowPoint centredOver(WindowRect owner, int width, int height, WindowRect workArea)
{
    const WindowPoint centred{owner.left + (owner.width - width) / 2,
                              owner.top + (owner.height - height) / 2};
    return windowPlace(width, height, centred, workArea);
}

// The scale a window is drawn at on a screen of `dpi` dots per inch: the screen's own where the
// window fits its work area there, else the largest below it, down to 96 (the designed size), at
// which it fits; 96 where it fits at none (windowPlace then keeps its top left corner on the
// screen). `width` x `height` is the window's size at 96 dpi, scaled as the window scales it
// (rounded to the nearest pixel); `frameWidth` x `frameHeight` what its frame and caption bar add,
// which the system draws at the screen's own scale whatever the window's. So the editor, 1,137
// pixels tall at 200 %, is drawn smaller on a screen 1,080 pixels tall, with every control on it.
inline int fittingDpi(int width, int height, int frameWidth, int frameHeight, int dpi,
                      WindowRect workArea)
{
    if (workArea.width <= 0 || workArea.height <= 0)
        return dpi;
    const auto scaledBy = [](int value, int at) { return (value * at + 48) / 96; };
    for (int at = dpi; at > 96; --at)
        if (scaledBy(width, at) + frameWidth <= workArea.width &&
            scaledBy(height, at) + frameHeight <= workArea.height)
            return at;
    return std::min(dpi, 96);
}
