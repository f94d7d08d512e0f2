#include "Application.h"
#include "Fonts.h"
#include "LauncherMainForm.h"

#include <windows.h>

// The entry point: the launcher window is the one window made at start; the program ends, with
// exit code 0, when it closes. An error that escapes its creation or the loop is reported and
// ends the program.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand)
{
    const WindowFontFile font;
    try {
        TForm1 Form1;
        ::ShowWindow(Form1.handle(), showCommand);
        ::UpdateWindow(Form1.handle());
        runMessages([] { return false; });
    } catch (const std::exception& error) {
        reportError(error);
    }
    return 0;
}
