// Writes the subset of the window font that a launcher's first paint reads: the characters of
// every window text and of the movie's title (see src/core/WindowFont.h). The medium is made
// with it; the launchers' editors write the same file through the same code when a title is
// saved.
//
//   font_subset <full font file> <settings file (Launcher.ini)> <subset file to write>

#include "FontSubset.h"
#include "Files.h"
#include "LauncherError.h"
#include "LauncherSettings.h"
#include "WindowFont.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: font_subset <full font file> <Launcher.ini> <subset file>\n");
        return 2;
    }
    const Text font = textFromUtf8(argv[1]);
    const Text settings = textFromUtf8(argv[2]);
    const Text subsetFile = textFromUtf8(argv[3]);
    try {
        const Text title = readLauncherSettings(settings, System::Linux).frameName;
        if (!updateWindowFontSubset(font, subsetFile, title)) {
            std::fprintf(stderr, "font_subset: cannot write %s from %s\n", argv[3], argv[1]);
            return 1;
        }
        const FileContent written = readFileGiven(subsetFile, 64 * 1024 * 1024);
        std::printf("%s: %zu bytes for the title \"%s\"\n", argv[3], written.bytes.size(),
                    utf8FromText(title).c_str());
    } catch (const LauncherError& error) {
        std::fprintf(stderr, "font_subset: %s\n", error.what());
        return 1;
    }
    return 0;
}
