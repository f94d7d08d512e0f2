// A stand-in player for the Windows tests: each start appends a line to "<its own path>.starts"
// and writes "<its own path>.out" with UTF-8 lines: its first argument as its own
// CommandLineToArgvW splits the command line (empty when there is none), the current folder, the
// number of arguments after the program's name, each of the others, and last the command line
// after the program's name exactly as Windows handed it over. The tests read them from the Linux
// side or from a Windows test program.
#include <windows.h>

#include <string>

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

// The command line without the program's own name, as a C runtime finds where it ends.
std::wstring parameterText(const wchar_t* line)
{
    bool quoted = false;
    while (*line && (quoted || (*line != L' ' && *line != L'\t'))) {
        if (*line == L'"')
            quoted = !quoted;
        ++line;
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}

void write(const std::wstring& path, DWORD disposition, const std::string& bytes)
{
    const HANDLE file =
        ::CreateFileW(path.c_str(), FILE_APPEND_DATA | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                      disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    if (disposition == OPEN_ALWAYS)
        ::SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}

} // namespace

int wmain()
{
    wchar_t self[MAX_PATH * 4] = {};
    ::GetModuleFileNameW(nullptr, self, DWORD(std::size(self)));
    wchar_t folder[MAX_PATH * 4] = {};
    ::GetCurrentDirectoryW(DWORD(std::size(folder)), folder);
    write(std::wstring(self) + L".starts", OPEN_ALWAYS, "started\n");
    // Written whole under another name first, so the test never reads half a record.
    const std::wstring out = std::wstring(self) + L".out";
    // The system's own splitting, from the system folder: the recorder may lie beside the libraries
    // a test plants.
    using SplitFunction = wchar_t**(WINAPI*)(const wchar_t*, int*);
    const HMODULE shell = ::LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    const auto split = shell ? reinterpret_cast<SplitFunction>(reinterpret_cast<void*>(
                                   ::GetProcAddress(shell, "CommandLineToArgvW")))
                             : nullptr;
    int count = 0;
    wchar_t** arguments = split ? split(::GetCommandLineW(), &count) : nullptr;
    if (!arguments)
        count = 0;
    std::string record = (count > 1 ? utf8(arguments[1]) : std::string()) + "\n" + utf8(folder) +
                         "\n" + std::to_string(count > 0 ? count - 1 : 0) + "\n";
    for (int i = 2; i < count; ++i)
        record += utf8(arguments[i]) + "\n";
    if (arguments)
        ::LocalFree(arguments);
    record += utf8(parameterText(::GetCommandLineW())) + "\n";
    write(out + L".part", CREATE_ALWAYS, record);
    ::MoveFileExW((out + L".part").c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING);
    return 0;
}
