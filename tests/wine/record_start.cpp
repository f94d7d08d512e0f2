// A stand-in player for the Windows end-to-end test: each start appends a line to
// "<its own path>.starts" and writes "<its own path>.out" with two UTF-8 lines, the command line
// after the program's name (the parameter text exactly as Windows hands it over) and the current
// folder. The test reads them from the Linux side.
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
    write(out + L".part", CREATE_ALWAYS,
          utf8(parameterText(::GetCommandLineW())) + "\n" + utf8(folder) + "\n");
    ::MoveFileExW((out + L".part").c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING);
    return 0;
}
