#include "TextDrawing.h"

#include "SystemFunctions.h"

#include <usp10.h>

namespace {

bool holdsSurrogatePair(TextView text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] >= 0xD800 && text[i] < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            return true;
    return false;
}

// Uniscribe's string functions, from usp10.dll in the system folder: loaded on the first text that
// needs them, so that a title in the Basic Multilingual Plane loads nothing more at start.
struct Uniscribe
{
    decltype(&::ScriptStringAnalyse) analyse = nullptr;
    decltype(&::ScriptStringOut) out = nullptr;
    decltype(&::ScriptString_pSize) size = nullptr;
    decltype(&::ScriptStringFree) free = nullptr;

    explicit operator bool() const { return analyse && out && size && free; }
};

const Uniscribe& uniscribe()
{
    static const Uniscribe functions = [] {
        Uniscribe loaded;
        const HMODULE module = loadSystemLibrary(L"usp10.dll");
        loaded.analyse = libraryFunction<decltype(loaded.analyse)>(module, "ScriptStringAnalyse");
        loaded.out = libraryFunction<decltype(loaded.out)>(module, "ScriptStringOut");
        loaded.size = libraryFunction<decltype(loaded.size)>(module, "ScriptString_pSize");
        loaded.free = libraryFunction<decltype(loaded.free)>(module, "ScriptStringFree");
        return loaded;
    }();
    return functions;
}

// The text shaped for `dc`'s font, with fallback fonts for what it lacks; empty where Uniscribe
// is missing or refuses the text, and the caller then draws it as GDI does.
class Shaped
{
public:
    Shaped(HDC dc, TextView text)
    {
        const Uniscribe& functions = uniscribe();
        if (!functions || text.empty() || text.size() > 0x7FFFFFF)
            return;
        const int length = int(text.size());
        // The glyph buffer Uniscribe's documentation recommends for a text of this length.
        const int glyphs = length + length / 2 + 16;
        if (FAILED(functions.analyse(dc, text.data(), length, glyphs, -1, SSA_GLYPHS | SSA_FALLBACK,
                                     0, nullptr, nullptr, nullptr, nullptr, nullptr, &analysis)))
            analysis = nullptr;
    }
    Shaped(const Shaped&) = delete;
    Shaped& operator=(const Shaped&) = delete;
    ~Shaped()
    {
        if (analysis)
            uniscribe().free(&analysis);
    }
    explicit operator bool() const { return analysis != nullptr; }
    SCRIPT_STRING_ANALYSIS get() const { return analysis; }

private:
    SCRIPT_STRING_ANALYSIS analysis = nullptr;
};

const wchar_t* wideData(TextView text)
{
    return reinterpret_cast<const wchar_t*>(text.data());
}

} // namespace

int textWidth(HDC dc, TextView text)
{
    if (holdsSurrogatePair(text))
        if (const Shaped shaped(dc, text); shaped)
            if (const SIZE* size = uniscribe().size(shaped.get()))
                return size->cx;
    SIZE size{};
    ::GetTextExtentPoint32W(dc, wideData(text), int(text.size()), &size);
    return size.cx;
}

void drawText(HDC dc, int x, int y, TextView text, COLORREF colour)
{
    ::SetTextColor(dc, colour);
    if (holdsSurrogatePair(text))
        if (const Shaped shaped(dc, text); shaped)
            if (SUCCEEDED(uniscribe().out(shaped.get(), x, y, 0, nullptr, 0, 0, FALSE)))
                return;
    ::TextOutW(dc, x, y, wideData(text), int(text.size()));
}
