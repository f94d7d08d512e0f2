#include "ShellOpen.h"

#include "WinHandle.h"

#include <windows.h>

namespace {

bool isSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

bool isAbsolute(TextView path)
{
    return (path.size() >= 2 && path[1] == u':') || (!path.empty() && isSeparator(path[0]));
}

// A relative path with a folder in it is taken from the working folder; a bare name is left to
// the shell, which looks it up as the Run box does (App Paths, then PATH), and then in the
// working folder it is given.
Text resolvedFile(TextView file, TextView workingFolder)
{
    if (file.empty() || isAbsolute(file) || workingFolder.empty())
        return Text(file);
    if (file.find_first_of(u"\\/") == TextView::npos)
        return Text(file);
    Text path(workingFolder);
    if (!isSeparator(path.back()))
        path += u'\\';
    return path + Text(file);
}

// The shell is loaded when a program is first opened, not at start: it brings a dozen libraries
// of its own, which the window's first paint would otherwise wait for. Taken from the system
// folder only, never from the medium the launcher runs from.
using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
ShellExecuteFunction shellExecuteFunction()
{
    static const ShellExecuteFunction function = [] {
        const HMODULE shell =
            ::LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return shell ? reinterpret_cast<ShellExecuteFunction>(
                           reinterpret_cast<void*>(::GetProcAddress(shell, "ShellExecuteW")))
                     : nullptr;
    }();
    return function;
}

int shellExecute(TextView file, TextView parameters, TextView workingFolder)
{
    const ShellExecuteFunction execute = shellExecuteFunction();
    if (!execute)
        return ShellResult::DllNotFound;
    const Text target = resolvedFile(file, workingFolder);
    const Text arguments(parameters);
    const Text folder(workingFolder);
    // The shell's own result: above 32 a success, else the code of the failure. Show command 5
    // shows the started program's window in its current size and place.
    const auto result = reinterpret_cast<INT_PTR>(
        execute(nullptr, L"open", wide(target), arguments.empty() ? nullptr : wide(arguments),
                folder.empty() ? nullptr : wide(folder), SW_SHOW));
    return result > 32 ? ShellResult::Success : int(result);
}

} // namespace

int ShellOpen(TextView file, TextView parameters, TextView workingFolder)
{
    return shellExecute(file, parameters, workingFolder);
}

// Windows marks no file as runnable by its rights: "open" on a document always starts the
// program associated with its type.
int ShellOpenDocument(TextView file, TextView workingFolder)
{
    return shellExecute(file, TextView(), workingFolder);
}

// As the Run box finds a program: its App Paths entry (the user's, then the computer's), then the
// search path (the program's folder, the system folders, PATH), with ".exe" added to a name that
// has no extension.
Text findProgram(TextView name)
{
    if (name.empty())
        return Text();
    const Text program(name);
    std::wstring file(reinterpret_cast<const wchar_t*>(program.c_str()));
    if (file.find(L'.') == std::wstring::npos)
        file += L".exe";
    const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + file;
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        wchar_t value[MAX_PATH * 4] = {};
        DWORD size = sizeof value;
        if (::RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ,
                           nullptr, value, &size) == ERROR_SUCCESS &&
            value[0]) {
            std::wstring path = value;
            if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"')
                path = path.substr(1, path.size() - 2);
            if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
                return fromWide(path);
        }
    }
    wchar_t found[MAX_PATH * 4] = {};
    const DWORD length =
        ::SearchPathW(nullptr, wide(program), L".exe", DWORD(std::size(found)), found, nullptr);
    if (length == 0 || length >= std::size(found))
        return Text();
    return fromWide(found, length);
}

Text playlistFilePath()
{
    // The user's own temporary folder: the list cannot go to the root of C:, which a standard user
    // may not write to since Windows Vista.
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH)
        return Text();
    Text path = fromWide(folder, length);
    if (!isSeparator(path.back()))
        path += u'\\';
    return path + u"Divx.m3u";
}

bool writePlaylist(TextView path, TextView entry)
{
    if (path.empty())
        return false;
    const Text name(path);
    // A link planted at the path is replaced, not followed.
    const DWORD attributes = ::GetFileAttributesW(wide(name));
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        ::DeleteFileW(wide(name));
    FileHandle file(::CreateFileW(wide(name), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file)
        return false;
    // The same one line the Linux launcher writes: the entry in UTF-8, no line end.
    const std::string bytes = utf8FromText(entry);
    DWORD written = 0;
    const bool ok = bytes.empty() || (::WriteFile(file.get(), bytes.data(), DWORD(bytes.size()),
                                                  &written, nullptr) &&
                                      written == bytes.size());
    return file.close() && ok;
}
