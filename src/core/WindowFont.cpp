#include "WindowFont.h"

#include "FontSubset.h"

std::u32string_view windowCharacters()
{
    static const std::u32string characters = [] {
        std::u32string all;
        for (char32_t c = 0x20; c < 0x7F; ++c)
            all += c;
        // The interface's own texts (the windows, the editor, its file dialogs), one character
        // each, sorted by code point.
        all += U"…件位儲動可名啟器圖執套存安定封式影所播擇放有案棄檔瀏片用的程系統編置行裝要覽設輯選閉關：";
        return all;
    }();
    return characters;
}

std::u32string windowSubsetCharacters(std::u16string_view title)
{
    std::u32string characters(windowCharacters());
    characters += codePointsOf(title);
    return characters;
}

std::string windowFontSubset(std::string_view fullFont, std::u16string_view title)
{
    return subsetFont(fullFont, windowSubsetCharacters(title));
}

bool windowFontSubsetCovers(std::string_view subset, std::u16string_view title)
{
    try {
        return fontCovers(subset, windowSubsetCharacters(title));
    } catch (const FontFileError&) {
        return false;
    }
}
