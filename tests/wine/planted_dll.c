/* A library planted beside a copy of the launcher by the test of which libraries it loads
   (tests/wine/dll_search_wine.sh), under the name of each library the launcher may load. Loaded,
   it writes "<its own path>.loaded" and refuses to stay: the test then finds the marker. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH * 4 - 8);
    if (length == 0 || length >= MAX_PATH * 4 - 8)
        return FALSE;
    lstrcpyW(path + length, L".loaded");
    const HANDLE marker =
        CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (marker != INVALID_HANDLE_VALUE)
        CloseHandle(marker);
    return FALSE;
}
