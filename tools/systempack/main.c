// The demo's system pack setup for Windows, System_Pack\systempack.exe on the medium: the
// launcher's "install system pack" button starts it. The demo has nothing to install, so it says
// so in a message box and ends. A publisher puts the setup program of a real system pack (codecs,
// say) in its place.
//
// It uses no C runtime: its own entry point and only kernel32 and user32, which every Windows
// has, so it starts wherever the launcher does.
#include <windows.h>

void WINAPI systemPackEntry(void)
{
    MessageBoxW(NULL,
                L"系統套件安裝程式：這個示範沒有需要安裝的東西。\n\n"
                L"System pack setup: nothing to install in the demo.",
                L"系統套件", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    ExitProcess(0);
}
