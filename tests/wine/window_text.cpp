// Reads the windows of the Windows launcher for its end-to-end test, from inside the same Wine
// prefix (the X server shows pixels, not texts). Prints UTF-8 lines:
//
//   window_text.exe messages        every message box shown: "<caption>|<text>"
//   window_text.exe controls CLASS  each control of the first visible window of that class, in
//                                   tab order: "<class>|<text>|<enabled 0/1>|<checked 0/1>"
//   window_text.exe focus CLASS     the control that has the focus in that window: "<class>|<text>"
//   window_text.exe owners          every message box and dialog shown, with the window it
//                                   belongs to: "<caption>|<owner's class>|<owner visible 0/1>"
//   window_text.exe place CLASS     where that window and its shown controls lie on the screen, and
//                                   the work area of its monitor: "window|L T R B", "work|L T R B",
//                                   then "<class>|<text>|L T R B" for each shown control
//   window_text.exe icons PROGRAM   the pictures of the program's first icon: "<w>x<h> <bits>" each
//   window_text.exe dpichanged CLASS DPI L T R B
//                                   tells that window that its monitor's scale is now DPI and
//                                   suggests the rectangle L T R B, as Windows does when a window
//                                   is moved to a monitor of another scale (Wine has one scale)
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                             nullptr, nullptr);
    std::string bytes(std::size_t(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), length, nullptr,
                          nullptr);
    return bytes;
}

std::wstring textOf(HWND window)
{
    // WM_GETTEXT rather than GetWindowText, which does not read other processes' controls.
    const LRESULT length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(std::size_t(length) + 1, L'\0');
    const LRESULT got = ::SendMessageW(window, WM_GETTEXT, WPARAM(text.size()),
                                       reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::size_t(got));
    return text;
}

std::wstring classOf(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

void print(const std::string& line)
{
    const std::string out = line + "\n";
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), out.data(), DWORD(out.size()), &written,
                nullptr);
}

std::vector<HWND> topLevelWindows()
{
    std::vector<HWND> found;
    ::EnumWindows(
        [](HWND window, LPARAM list) {
            if (::IsWindowVisible(window))
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<HWND> childrenOf(HWND parent)
{
    std::vector<HWND> found;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        found.push_back(child);
    return found;
}

HWND firstOfClass(const std::wstring& name)
{
    for (HWND window : topLevelWindows())
        if (classOf(window) == name)
            return window;
    return nullptr;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"messages") {
        for (HWND window : topLevelWindows()) {
            if (classOf(window) != L"#32770")
                continue;
            std::wstring text;
            for (HWND child : childrenOf(window))
                if (::lstrcmpiW(classOf(child).c_str(), L"Static") == 0 && !textOf(child).empty())
                    text += (text.empty() ? L"" : L" ") + textOf(child);
            print(utf8(textOf(window)) + "|" + utf8(text));
        }
        return 0;
    }
    if (command == L"owners") {
        for (HWND window : topLevelWindows()) {
            if (classOf(window) != L"#32770")
                continue;
            const HWND owner = ::GetWindow(window, GW_OWNER);
            print(utf8(textOf(window)) + "|" + (owner ? utf8(classOf(owner)) : std::string()) +
                  "|" + (owner && ::IsWindowVisible(owner) ? "1" : "0"));
        }
        return 0;
    }
    if ((command == L"controls" || command == L"focus") && argc > 2) {
        const HWND window = firstOfClass(argv[2]);
        if (!window)
            return 1;
        if (command == L"focus") {
            const DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            if (!::GetGUIThreadInfo(thread, &info) || !info.hwndFocus)
                return 1;
            print(utf8(classOf(info.hwndFocus)) + "|" + utf8(textOf(info.hwndFocus)));
            return 0;
        }
        for (HWND child : childrenOf(window)) {
            const bool checked = ::SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
            print(utf8(classOf(child)) + "|" + utf8(textOf(child)) + "|" +
                  (::IsWindowEnabled(child) ? "1" : "0") + "|" + (checked ? "1" : "0"));
        }
        return 0;
    }
    if (command == L"place" && argc > 2) {
        const HWND window = firstOfClass(argv[2]);
        if (!window)
            return 1;
        const auto rect = [](const RECT& r) {
            return std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                   std::to_string(r.right) + " " + std::to_string(r.bottom);
        };
        RECT area{};
        ::GetWindowRect(window, &area);
        print("window|" + rect(area));
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
        print("work|" + rect(monitor.rcWork));
        for (HWND child : childrenOf(window)) {
            if (!::IsWindowVisible(child))
                continue;
            ::GetWindowRect(child, &area);
            print(utf8(classOf(child)) + "|" + utf8(textOf(child)) + "|" + rect(area));
        }
        return 0;
    }
    if (command == L"icons" && argc > 2) {
        // The icon group as the resource compiler stored it: a header, then one entry of 14 bytes
        // for each picture (width, height, colours, reserved, planes, bits, size, id).
        const HMODULE program = ::LoadLibraryExW(
            argv[2], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (!program)
            return 1;
        HRSRC found = nullptr;
        ::EnumResourceNamesW(
            program, RT_GROUP_ICON,
            [](HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR first) {
                *reinterpret_cast<HRSRC*>(first) = ::FindResourceW(module, name, type);
                return FALSE;
            },
            reinterpret_cast<LONG_PTR>(&found));
        const auto* group =
            found ? static_cast<const BYTE*>(::LockResource(::LoadResource(program, found)))
                  : nullptr;
        if (!group)
            return 1;
        const int count = group[4] | group[5] << 8;
        for (int i = 0; i < count; ++i) {
            const BYTE* entry = group + 6 + 14 * i;
            const int width = entry[0] ? entry[0] : 256, height = entry[1] ? entry[1] : 256;
            print(std::to_string(width) + "x" + std::to_string(height) + " " +
                  std::to_string(entry[6] | entry[7] << 8));
        }
        return 0;
    }
    if (command == L"dpichanged" && argc > 7) {
        const HWND window = firstOfClass(argv[2]);
        if (!window)
            return 1;
        const int dpi = _wtoi(argv[3]);
        const RECT suggested{_wtoi(argv[4]), _wtoi(argv[5]), _wtoi(argv[6]), _wtoi(argv[7])};
        // The rectangle lies in the window's own process, where its window procedure reads it.
        DWORD processId = 0;
        ::GetWindowThreadProcessId(window, &processId);
        const HANDLE process =
            ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
        void* remote = process ? ::VirtualAllocEx(process, nullptr, sizeof suggested,
                                                  MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)
                               : nullptr;
        if (!remote ||
            !::WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr))
            return 1;
        DWORD_PTR result = 0;
        ::SendMessageTimeoutW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                              reinterpret_cast<LPARAM>(remote), SMTO_NORMAL, 10000, &result);
        ::CloseHandle(process);
        return 0;
    }
    print("usage: window_text.exe messages | controls CLASS | focus CLASS | place CLASS | "
          "dpichanged CLASS DPI L T R B");
    return 2;
}
