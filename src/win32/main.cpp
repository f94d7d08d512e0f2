#include "Application.h"
#include "Fonts.h"
#include "LauncherMainForm.h"
#include "SystemFunctions.h"

#include <windows.h>

// The entry point: the launcher window is the one window made at start; the program ends, with
// exit code 0, when it closes. A start that fails (the window or its pictures cannot be made) is
// reported and ends the program with exit code 1; an error that escapes the loop likewise.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand)
{
    // Before anything else: every library loaded from now on, by the launcher or by Windows' own
    // libraries for it (the shell, the file dialog, input methods, themes), comes from the system
    // folder, never from the program folder or the current one, where a copy of the medium in a
    // Downloads folder may lie beside anything. The libraries imported at start are KnownDLLs,
    // which Windows takes from the system folder in any case. Where the call is missing (a
    // Windows 7 without its update), at least the current folder leaves the search.
    searchLibrariesInSystemFolderOnly();
    // The theme library loads msimg32 by name when it first draws a themed control. Loaded now
    // from the system folder, this copy is the one it gets, also where a loader looks for such
    // loads in the program folder first (Wine's does, for its own libraries' delayed imports).
    loadSystemLibrary(L"msimg32.dll");
    const WindowFontFile font;
    int status = 0;
    try {
        TForm1 Form1;
        ::ShowWindow(Form1.handle(), showCommand);
        ::UpdateWindow(Form1.handle());
        status = runMessages([] { return false; });
    } catch (const std::exception& error) {
        reportError(error);
        status = 1;
    }
    return status;
}
