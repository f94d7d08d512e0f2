#include "WindowFont.h"

#include "FontSubset.h"

#include "Files.h"

std::u32string_view windowCharacters()
{
    static const std::u32string characters = [] {
        std::u32string all;
        for (char32_t c = 0x20; c < 0x7F; ++c)
            all += c;
        // The interface's own texts (the windows, the editor, its file dialogs), one character
        // each, sorted by code point.
        all += U"…件位儲元動可名啟器回圖執夾套存安定封式影所播擇放料有案棄檔瀏"
               U"片用的程系組統編置行裝要覽設資輯返選閉關：";
        return all;
    }();
    return characters;
}

namespace {
// FreeType's auto-hinter, which draws these faces on most desktops (their own hinting is light),
// sets the heights and stem widths of every Chinese character from the outlines of these: its
// CJK top and bottom reference characters and the two standard ones (src/autofit/afblue.dat and
// afscript.h of FreeType). Without them in the subset, edges of the title's characters land a
// pixel apart from where the full font puts them. The Latin ones are all ASCII.
constexpr std::u32string_view hinterReferenceCharacters =
    U"他们你來們到和地对對就席我时時會来為能舰說说这這齊军同已愿既星是景民照现現理用置要軍那配里開"
    U"雷露面顾"
    U"个为人以個大有主些因它想意生當看着者自著裡过还进進過道還田囗";
} // namespace

std::u32string windowSubsetCharacters(std::u16string_view title)
{
    std::u32string characters(windowCharacters());
    characters += hinterReferenceCharacters;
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

bool updateWindowFontSubset(std::u16string_view fullFontPath, std::u16string_view subsetPath,
                            std::u16string_view title)
{
    // Far above the font's 5 MB; a larger file is no font of ours.
    constexpr std::uint64_t largestFont = 64 * 1024 * 1024;
    const FileContent current = readFileGiven(subsetPath, largestFont);
    if (current.outcome == ReadOutcome::Read && windowFontSubsetCovers(current.bytes, title))
        return true;
    const FileContent full = readFileGiven(fullFontPath, largestFont);
    if (full.outcome != ReadOutcome::Read)
        return false;
    try {
        // The subset is the launcher's own file, made from the font: it never goes where a link
        // in its place leads, which could be any file of the user's.
        return replaceFileContent(subsetPath, windowFontSubset(full.bytes, title),
                                  LinkedFile::Replace) == WriteFailure::None;
    } catch (const FontFileError&) {
        return false;
    }
}
