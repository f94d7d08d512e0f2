#include "ShellOpen.h"

#include "CommandLine.h"
#include "WinHandle.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

bool isSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

bool isAbsolute(TextView path)
{
    return (path.size() >= 2 && path[1] == u':') || (!path.empty() && isSeparator(path[0]));
}

bool isBareName(TextView file)
{
    return !file.empty() && file.find_first_of(u"\\/:") == TextView::npos;
}

// A relative path is taken from the working folder.
Text fromFolder(TextView file, TextView workingFolder)
{
    if (file.empty() || isAbsolute(file) || workingFolder.empty())
        return Text(file);
    Text path(workingFolder);
    if (!isSeparator(path.back()))
        path += u'\\';
    return path + Text(file);
}

bool isFileAt(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folders a bare name is looked for in after App Paths: the system's own folders, then the
// absolute entries of PATH. Never the program folder or the current folder (which is the program
// folder for a started player): a copy of the medium in a Downloads folder would run whatever
// lies beside it under the name, as SearchPathW, which looks in the program's folder first, and
// ShellExecuteW, which looks in the working folder first, both would.
std::vector<std::wstring> searchFolders()
{
    std::vector<std::wstring> folders;
    wchar_t folder[MAX_PATH + 1];
    UINT length = ::GetSystemDirectoryW(folder, MAX_PATH + 1);
    if (length > 0 && length <= MAX_PATH)
        folders.emplace_back(folder, length);
    length = ::GetWindowsDirectoryW(folder, MAX_PATH + 1);
    if (length > 0 && length <= MAX_PATH) {
        folders.push_back(std::wstring(folder, length) + L"\\System");
        folders.emplace_back(folder, length);
    }
    const DWORD size = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(size, L'\0');
    path.resize(size ? ::GetEnvironmentVariableW(L"PATH", path.data(), size) : 0);
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find(L';', start);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring entry = path.substr(start, end - start);
        start = end + 1;
        if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
            entry = entry.substr(1, entry.size() - 2);
        // A relative entry ("." or "bin") would be taken from the current folder.
        const bool absolute = (entry.size() >= 3 && entry[1] == L':' && isSeparator(entry[2])) ||
                              (entry.size() >= 2 && isSeparator(entry[0]) && isSeparator(entry[1]));
        if (absolute)
            folders.push_back(std::move(entry));
    }
    return folders;
}

// The file a launch opens: a bare name is a program found as the Run box finds it (see
// findProgram), and nothing when there is none; any other relative path is taken from the
// working folder.
Text programToOpen(TextView file, TextView workingFolder)
{
    return isBareName(file) ? findProgram(file) : fromFolder(file, workingFolder);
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

// COM on the calling thread, as a single-threaded apartment, once per thread: the shell may start
// a program through a COM object (the verb of a Store app as the default player, a handler that
// runs in the shell's own process), which Windows documents as needing it. ole32 is loaded here,
// with the shell, not at start. A thread that already has COM of another kind keeps it.
void useComOnThisThread()
{
    thread_local bool done = false;
    if (done)
        return;
    done = true;
    using CoInitializeExFunction = HRESULT(WINAPI*)(LPVOID, DWORD);
    static const CoInitializeExFunction initialise = [] {
        const HMODULE ole = ::LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return ole ? reinterpret_cast<CoInitializeExFunction>(
                         reinterpret_cast<void*>(::GetProcAddress(ole, "CoInitializeEx")))
                   : nullptr;
    }();
    // COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE; kept until the thread ends.
    if (initialise)
        initialise(nullptr, 0x2 | 0x4);
}

// Opens the full path `target` with `arguments` as the whole command-line text after it.
int shellExecute(const Text& target, const Text& arguments, TextView workingFolder)
{
    if (target.empty())
        return ShellResult::FileNotFound;
    const ShellExecuteFunction execute = shellExecuteFunction();
    if (!execute)
        return ShellResult::DllNotFound;
    useComOnThisThread();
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
    const Text target = programToOpen(file, workingFolder);
    // cmd.exe would read what follows a quote or a "%" in the argument as commands of its own;
    // the launch plan refuses such a start before it comes here.
    if (runsThroughCommandInterpreter(target) && !isPlainForCommandInterpreter(parameters))
        return ShellResult::AccessDenied;
    return shellExecute(target, parameters.empty() ? Text() : quotedCommandLineArgument(parameters),
                        workingFolder);
}

// Windows marks no file as runnable by its rights: "open" on a document always starts the
// program associated with its type. A document's name is a file of the working folder, never
// a program looked up elsewhere.
int ShellOpenDocument(TextView file, TextView workingFolder)
{
    return shellExecute(fromFolder(file, workingFolder), Text(), workingFolder);
}

// As the Run box finds a program: its App Paths entry (the user's, then the computer's), then the
// system's folders and PATH, with ".exe" added to a name that has no extension; but never in the
// program folder or the current folder (see searchFolders).
Text findProgram(TextView name)
{
    if (!isBareName(name))
        return Text();
    const Text program(name);
    std::wstring file(reinterpret_cast<const wchar_t*>(program.c_str()));
    if (file.find(L'.') == std::wstring::npos)
        file += L".exe";
    const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + file;
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        wchar_t value[MAX_PATH * 4] = {};
        DWORD size = sizeof value;
        // RRF_RT_REG_SZ takes an expandable value too, expanded (asked for as such without
        // RRF_NOEXPAND, the call fails).
        if (::RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) ==
                ERROR_SUCCESS &&
            value[0]) {
            std::wstring path = value;
            if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"')
                path = path.substr(1, path.size() - 2);
            if (isFileAt(path))
                return fromWide(path);
        }
    }
    for (std::wstring folder : searchFolders()) {
        if (!isSeparator(folder.back()))
            folder += L'\\';
        if (isFileAt(folder + file)) {
            // The full path, "." and ".." taken out, as the shell will be given it.
            wchar_t full[MAX_PATH * 4];
            const DWORD length =
                ::GetFullPathNameW((folder + file).c_str(), DWORD(std::size(full)), full, nullptr);
            if (length > 0 && length < std::size(full))
                return fromWide(full, length);
        }
    }
    return Text();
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

namespace {

// The list's one line as its bytes (see writePlaylist).
std::string playlistBytes(TextView entry)
{
    if (entry.empty())
        return std::string();
    const std::wstring text = wide(Text(entry));
    BOOL lost = FALSE;
    const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(),
                                             int(text.size()), nullptr, 0, nullptr, &lost);
    if (length > 0 && !lost) {
        std::string ansi(std::size_t(length), '\0');
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()),
                              ansi.data(), length, nullptr, &lost);
        // Read back, the bytes must give the very path (no character taken for a look-alike).
        const int back =
            ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), length, nullptr, 0);
        std::wstring again(std::size_t(back > 0 ? back : 0), L'\0');
        if (back > 0)
            ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), length, again.data(),
                                  back);
        if (!lost && again == text)
            return ansi;
    }
    return "\xEF\xBB\xBF" + utf8FromText(entry);
}

} // namespace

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
    // One line, no line end, in what players on Windows read a ".m3u" list in: the system's code
    // page (Windows' own player, and older players that know nothing else). Where the path has a
    // character that code page lacks (a Chinese path on an English Windows), UTF-8 with a
    // byte-order mark, which the players that read Unicode lists take as UTF-8; without the mark
    // they would read its bytes in the code page and find no such file.
    const std::string bytes = playlistBytes(entry);
    DWORD written = 0;
    const bool ok = bytes.empty() || (::WriteFile(file.get(), bytes.data(), DWORD(bytes.size()),
                                                  &written, nullptr) &&
                                      written == bytes.size());
    return file.close() && ok;
}
