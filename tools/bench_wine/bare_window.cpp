// The floor of the Windows start-up benchmark: the least Win32 program that shows the launcher's
// skin in a borderless window of the same size and place, from skin.bmp beside it.
#include <windows.h>

namespace {

// Loaded before the window is created, so the first WM_PAINT can already draw it.
HBITMAP skin = nullptr;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = ::BeginPaint(window, &paint);
        const HDC memory = ::CreateCompatibleDC(dc);
        // A memory DC must hold the bitmap to blit from it; putting the old object back before
        // DeleteDC leaves the skin free for the next paint.
        const HGDIOBJ previous = ::SelectObject(memory, skin);
        ::BitBlt(dc, 0, 0, 580, 496, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, previous);
        ::DeleteDC(memory);
        ::EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t* cut = path + length;
    while (cut > path && cut[-1] != L'\\')
        --cut;
    ::lstrcpyW(cut, L"skin.bmp");
    skin = static_cast<HBITMAP>(::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    // Zeroed, so there is no background brush and nothing is erased to a colour before the skin.
    WNDCLASSW description{};
    description.lpfnWndProc = windowProc;
    description.hInstance = instance;
    description.lpszClassName = L"BareWindow";
    ::RegisterClassW(&description);
    // Position and width must match windowX, windowY and windowWidth in main.cpp, which samples
    // those screen pixels.
    const HWND window = ::CreateWindowExW(0, L"BareWindow", L"Bare window", WS_POPUP, 200, 130, 582,
                                          496, nullptr, nullptr, instance, nullptr);
    ::ShowWindow(window, show);
    MSG message;
    // Ends on WM_QUIT (0) and on an error (-1).
    while (::GetMessageW(&message, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&message);
    return 0;
}
