#include "Fonts.h"

#include "Files.h"
#include "LauncherSession.h"
#include "ProgramFolder.h"
#include "WindowFont.h"
#include "WideText.h"

#include <windows.h>

#include <string>

namespace {

// Both files lie in the program folder, the executable's own: the full font as the medium brings
// it, the subset where the editor rewrites it for a new title, beside the settings.
Text fullFontFile()
{
    return programFolder() + textFromUtf8(windowFontFileName);
}

Text subsetFontFile()
{
    return programFolder() + textFromUtf8(windowFontSubsetFileName);
}

bool addFont(const Text& file)
{
    return ::AddFontResourceExW(wide(file), FR_PRIVATE, nullptr) > 0;
}

void removeFont(const Text& file)
{
    ::RemoveFontResourceExW(wide(file), FR_PRIVATE, nullptr);
}

// The file registered now (none when neither could be), and whether it is the subset.
struct Registered
{
    Text file;
    bool subset = false;
};
Registered registered;

} // namespace

WindowFontFile::WindowFontFile()
{
    const Text subset = subsetFontFile();
    if (LauncherSession::subsetServesFirstPaint(subset, System::Windows) && addFont(subset)) {
        registered = {subset, true};
        return;
    }
    const Text full = fullFontFile();
    if (addFont(full))
        registered = {full, false};
}

WindowFontFile::~WindowFontFile()
{
    if (!registered.file.empty())
        removeFont(registered.file);
    registered = {};
}

bool useFullWindowFont()
{
    if (!registered.subset)
        return false;
    const Text full = fullFontFile();
    if (!isFile(full))
        return false; // the subset goes on serving what it can
    // Both files name the same families and faces: with both registered, the system may draw from
    // either. The subset goes first, so every font made from now on comes from the full file, and
    // no font of the system holds the subset's file, which the editor may rewrite.
    removeFont(registered.file);
    if (addFont(full)) {
        registered = {full, false};
    } else if (!addFont(registered.file)) {
        registered = {};
    }
    return true;
}

void writeWindowFontSubsetFor(TextView title)
{
    // A subset that already holds the title stays as it is.
    updateWindowFontSubset(fullFontFile(), subsetFontFile(), title);
}
