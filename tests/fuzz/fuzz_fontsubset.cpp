// Fuzz target for the font subsetter: arbitrary bytes as a font file. Every outcome is either a
// FontFileError or a subset that reads back as a font mapping exactly the characters asked for
// that the input maps.

#include "FontSubset.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::u32string asked = U"A\u00C5\u661F\u969B\U00020000 ";
    try {
        const std::size_t faces = fontFaceCount(file);
        for (std::size_t face = 0; face < faces && face < 4; ++face)
            fontCharacters(file, face);
        const std::string subset = subsetFont(file, asked);
        // The subset is a font the subsetter reads again, with the characters the input mapped.
        if (fontFaceCount(subset) != faces)
            std::abort();
        for (std::size_t face = 0; face < faces && face < 4; ++face) {
            std::u32string expected;
            const std::u32string had = fontCharacters(file, face);
            // A view, so that the literal's terminating U+0000 is not taken for a character
            // asked: a face may well map U+0000.
            for (const char32_t c : std::u32string_view(U" A\u00C5\u661F\u969B\U00020000"))
                if (had.find(c) != std::u32string::npos)
                    expected += c;
            if (fontCharacters(subset, face) != expected)
                std::abort();
        }
    } catch (const FontFileError&) {
        // Bad input, told in the subsetter's own words.
    }
    return 0;
}
