// The text the Windows launcher draws itself (the title in its strip), drawn by Windows' own
// GDI and Uniscribe under Wine into a picture and read back pixel by pixel.

#include "CoreTest.h"
#include "TextDrawing.h"
#include "WideText.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace coretest;

namespace {

constexpr int width = 600;
constexpr int height = 80;

// A white picture of width x height in 32-bit colour, selected into a memory drawing context
// with the title's font, the window font as the launcher registers it.
class Canvas
{
public:
    Canvas()
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = ::CreateCompatibleDC(nullptr);
        bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        oldBitmap = ::SelectObject(dc, bitmap);
        font = ::CreateFontW(-48, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                             DEFAULT_PITCH, L"WenQuanYi Micro Hei Mono");
        oldFont = ::SelectObject(dc, font);
        ::SetBkMode(dc, TRANSPARENT);
        const RECT all{0, 0, width, height};
        ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas()
    {
        ::SelectObject(dc, oldFont);
        ::SelectObject(dc, oldBitmap);
        ::DeleteObject(font);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    HDC get() const { return dc; }

    // The runs of columns holding ink from left to right, as [first, end) pairs: a character drawn
    // apart from its neighbours is one run.
    std::vector<std::pair<int, int>> inkRuns() const
    {
        ::GdiFlush();
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        std::vector<std::pair<int, int>> runs;
        bool inRun = false;
        for (int x = 0; x < width; ++x) {
            bool ink = false;
            for (int y = 0; y < height && !ink; ++y)
                ink = (pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF;
            if (ink && !inRun)
                runs.push_back({x, x + 1});
            else if (ink)
                runs.back().second = x + 1;
            inRun = ink;
        }
        return runs;
    }

private:
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    void* bits = nullptr;
};

// The window font from the build folder, for this process alone, as the launcher registers it.
class WindowFont
{
public:
    WindowFont() : file(wide(textOf(LAUNCHER_FONT_FILE)))
    {
        added = ::AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr) > 0;
    }
    WindowFont(const WindowFont&) = delete;
    WindowFont& operator=(const WindowFont&) = delete;
    ~WindowFont()
    {
        if (added)
            ::RemoveFontResourceExW(file.c_str(), FR_PRIVATE, nullptr);
    }
    bool added = false;

private:
    std::wstring file;
};

} // namespace

CORE_CASE(aCharacterOutsideTheBasicPlaneIsDrawnAsOne)
{
    const WindowFont font;
    CHECK(font.added);
    // Each character stands apart from the next by a blank, so each is one run of inked columns,
    // whatever glyph a font gives it: GDI alone drew the two halves of each pair as two boxes.
    const struct
    {
        const char* name;
        Text text;
        int characters;
    } cases[] = {
        {"an emoji", u"\U0001F600", 1},
        {"emoji between letters", u"A \U0001F3AC B", 3},
        {"a CJK character of Extension B", u"\U00020000 \U00020001", 2},
        {"letters of the Basic Multilingual Plane", u"A \u7247 B", 3},
    };
    for (const auto& c : cases) {
        ROW(c.name);
        Canvas canvas;
        drawText(canvas.get(), 10, 10, c.text, RGB(0, 0, 0));
        const auto runs = canvas.inkRuns();
        CHECK_EQ(int(runs.size()), c.characters);
        // The width measured is the width drawn: the marquee counts with it.
        if (!runs.empty()) {
            const int measured = textWidth(canvas.get(), c.text);
            CHECK(runs.back().second - 10 <= measured + 4);
            CHECK(measured < runs.back().second - 10 + 48);
        }
    }
}
