#include "Fonts.h"

#include "Files.h"
#include "LauncherSettings.h"
#include "ProgramFolder.h"
#include "WindowFont.h"
#include "WinHandle.h"

#include <windows.h>

#include <exception>
#include <string>

namespace {

// Far above the full font's 5 MB; a larger file is no font of ours.
constexpr std::uint64_t largestFont = 64 * 1024 * 1024;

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

// Whether the subset draws everything the first paint shows: the window's texts and the title of
// the settings file. A settings file that cannot be read is reported once the window is made, in
// a message that may name any file: the full font serves then.
bool subsetServesFirstPaint(const Text& subset)
{
    const FileContent content = readFileGiven(subset, largestFont);
    if (content.outcome != ReadOutcome::Read)
        return false;
    try {
        const Text title = readLauncherSettings(settingsFilePath(), System::Windows).frameName;
        return windowFontSubsetCovers(content.bytes, title);
    } catch (const std::exception&) {
        return false;
    }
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
    if (subsetServesFirstPaint(subset) && addFont(subset)) {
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

bool windowFontIsSubset()
{
    return registered.subset;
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
