// Reads the windows of the Windows launcher for its end-to-end test, from inside the same Wine
// prefix (the X server shows pixels, not texts). Prints UTF-8 lines:
//
//   window_text.exe messages        every message box shown: "<caption>|<text>"
//   window_text.exe controls CLASS  each control of the first visible window of that class, in
//                                   tab order: "<class>|<text>|<enabled 0/1>|<checked 0/1>"
//   window_text.exe focus CLASS     the control that has the focus in that window: "<class>|<text>"
//   window_text.exe owners          every message box and dialog shown, with the window it
//                                   belongs to: "<caption>|<owner's class>|<owner visible 0/1>"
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
    print("usage: window_text.exe messages | controls CLASS | focus CLASS");
    return 2;
}
