/*
 * Calls newer Windows functions through pointers looked up at run time, each with a fallback where
 * the lookup finds nothing. The pointers are function-local statics, so each lookup happens once,
 * on the first call. dpiForWindow falls back to dpiForSystem, which ends at 96, so both give a
 * positive scale.
 */
#include "SystemFunctions.h"

#include <string>

namespace {

// The function `name` of the loaded system library `library`, or nothing where this Windows lacks
// it.
template <typename Function> Function systemFunction(const wchar_t* library, const char* name)
{
    // GetModuleHandleW only finds a library that is already loaded and takes no reference, so
    // there is nothing to free.
    return libraryFunction<Function>(::GetModuleHandleW(library), name);
}

} // namespace

void searchLibrariesInSystemFolderOnly()
{
    using Function = BOOL(WINAPI*)(DWORD);
    static const auto setDefaultDllDirectories =
        systemFunction<Function>(L"kernel32.dll", "SetDefaultDllDirectories");
    // LOAD_LIBRARY_SEARCH_SYSTEM32
    if (!setDefaultDllDirectories || !setDefaultDllDirectories(0x00000800))
        ::SetDllDirectoryW(L"");
}

HMODULE loadSystemLibrary(const wchar_t* name)
{
    // LOAD_LIBRARY_SEARCH_SYSTEM32, where Windows knows it; a Windows 7 without KB2533623 refuses
    // the flag, and is given the library's full path in the system folder instead.
    if (const HMODULE module = ::LoadLibraryExW(name, nullptr, 0x00000800))
        return module;
    wchar_t folder[MAX_PATH + 1];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH + 1);
    // A result of 0 is a failure; one above MAX_PATH is the size needed, with no path in the
    // buffer.
    if (length == 0 || length > MAX_PATH)
        return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    // With a full path, this flag makes the library's own dependencies be looked for in its folder
    // first, not in the program's.
    return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

int dpiForSystem()
{
    using Function = UINT(WINAPI*)();
    static const auto getDpiForSystem = systemFunction<Function>(L"user32.dll", "GetDpiForSystem");
    if (getDpiForSystem)
        if (const UINT dpi = getDpiForSystem())
            return int(dpi);
    // The screen's device context is shared and must be released; without one, the 0 becomes 96
    // below.
    const HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

int dpiForWindow(HWND window)
{
    using Function = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = systemFunction<Function>(L"user32.dll", "GetDpiForWindow");
    if (getDpiForWindow && window)
        if (const UINT dpi = getDpiForWindow(window))
            return int(dpi);
    return dpiForSystem();
}

BOOL adjustWindowRectForDpi(RECT* rect, DWORD style, BOOL menu, DWORD extendedStyle, int dpi)
{
    using Function = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi =
        systemFunction<Function>(L"user32.dll", "AdjustWindowRectExForDpi");
    if (adjustForDpi)
        return adjustForDpi(rect, style, menu, extendedStyle, UINT(dpi));
    // This older call has no dpi parameter, so `dpi` is unused here.
    return ::AdjustWindowRectEx(rect, style, menu, extendedStyle);
}
