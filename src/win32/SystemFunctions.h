#pragma once

#include <windows.h>

// Messages of Windows 10 1703 that Windows 7 never sends; the headers hide them for Windows 7.
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

// What Windows 10 has and Windows 7 SP1 lacks, looked up when it is first needed, with what
// Windows 7 does instead: the launcher is built for Windows 7 SP1 (_WIN32_WINNT 0x0601) and imports
// nothing newer, so the same Launcher.exe starts on every Windows from 7 SP1 on.

// Makes every library loaded from now on come from the system folder alone
// (SetDefaultDllDirectories, Windows 8 and Windows 7 with update KB2533623); without it, at least
// the current folder leaves the search.
void searchLibrariesInSystemFolderOnly();

// The library `name` from the system folder, never from the program folder or the current one.
HMODULE loadSystemLibrary(const wchar_t* name);

// The function `name` of `module`, or nothing where there is no module or it lacks the function.
template <typename Function> Function libraryFunction(HMODULE module, const char* name)
{
    return module
               ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)))
               : nullptr;
}

// The scale `window` is drawn at (GetDpiForWindow, Windows 10 1607), else the system's.
int dpiForWindow(HWND window);

// The system's scale (GetDpiForSystem, Windows 10 1607), else the screen's logical pixels per inch.
int dpiForSystem();

// The frame of a window with that client area at `dpi` (AdjustWindowRectExForDpi, Windows 10
// 1607), else at the system's scale.
BOOL adjustWindowRectForDpi(RECT* rect, DWORD style, BOOL menu, DWORD extendedStyle, int dpi);
