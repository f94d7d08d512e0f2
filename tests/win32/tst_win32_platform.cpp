// The Windows services of the platform layer, run under Wine: what Windows itself decides (file
// attributes, sharing, devices, the shell's result codes, the user's temporary folder) and the
// launcher must answer in the words the Linux build uses.

#include "CoreTest.h"
#include "Files.h"
#include "ProgramFolder.h"
#include "ShellOpen.h"
#include "WideText.h"
#include "WinHandle.h"

#include <objbase.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace coretest;

CORE_CASE(readingTellsWhatIsAtThePath)
{
    TemporaryFolder folder;
    writeBytes(folder.file("Launcher.ini"), "[Frame]\r\n");
    std::filesystem::create_directory(folder.path() / "folder");
    const struct
    {
        const char* name;
        Text path;
        std::uint64_t limit;
        ReadOutcome outcome;
    } cases[] = {
        {"a file is read", folder.file("Launcher.ini"), 100, ReadOutcome::Read},
        {"a file over the limit is too large", folder.file("Launcher.ini"), 3,
         ReadOutcome::TooLarge},
        {"no file", folder.file("missing.ini"), 100, ReadOutcome::Missing},
        {"a missing folder on the way", folder.file("none\\Launcher.ini"), 100,
         ReadOutcome::Missing},
        {"a folder", folder.file("folder"), 100, ReadOutcome::Folder},
        {"the NUL device", u"NUL", 100, ReadOutcome::NotAFile},
    };
    for (const auto& c : cases) {
        ROW(c.name);
        CHECK_EQ(int(readFileGiven(c.path, c.limit).outcome), int(c.outcome));
    }
    CHECK_EQ(readFileGiven(folder.file("Launcher.ini"), 100).bytes, std::string("[Frame]\r\n"));
    CHECK(isFile(folder.file("Launcher.ini")));
    CHECK(!isFile(folder.file("folder")));
    CHECK(!isFile(u"NUL"));
    CHECK(pathExists(folder.file("folder")));
}

CORE_CASE(replacingKeepsTheFileWholeOrAsItWas)
{
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    CHECK_EQ(int(replaceFileContent(path, "new")), int(WriteFailure::None));
    CHECK_EQ(readBytes(path), std::string("new"));
    CHECK_EQ(int(replaceFileContent(path, "replaced")), int(WriteFailure::None));
    CHECK_EQ(readBytes(path), std::string("replaced"));

    // A read-only file is refused and left as it was.
    const std::wstring name(reinterpret_cast<const wchar_t*>(path.c_str()));
    ::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY);
    CHECK_EQ(int(replaceFileContent(path, "refused")), int(WriteFailure::ReadOnly));
    CHECK_EQ(readBytes(path), std::string("replaced"));
    ::SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);

    // A file another program holds open without letting others write or delete it.
    {
        const FileHandle held(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
        CHECK(bool(held));
        CHECK_EQ(int(replaceFileContent(path, "in use")), int(WriteFailure::InUse));
    }
    CHECK_EQ(readBytes(path), std::string("replaced"));

    // A folder at the path.
    std::filesystem::create_directory(folder.path() / "folder");
    CHECK_EQ(int(replaceFileContent(folder.file("folder"), "x")), int(WriteFailure::NotAFile));

    // No temporary file is left beside it, whatever happened.
    std::string others;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().filename() != "Launcher.ini" && entry.path().filename() != "folder")
            others += entry.path().filename().string() + " ";
    CHECK_EQ(others, std::string());
}

CORE_CASE(leftoverTemporaryFilesAreOnlyOurs)
{
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    writeBytes(path, "kept");
    for (const char* name : {".Launcher.ini.ab12CD", ".Launcher.ini.zzzzzz"})
        writeBytes(folder.file(name), "left over");
    for (const char* name : {".Launcher.ini.ab12C", ".Launcher.ini.ab12CD7", "Launcher.ini.ab12CD",
                             ".Other.ini.ab12CD"})
        writeBytes(folder.file(name), "not ours");
    removeLeftoverTemporaryFiles(path, true);
    CHECK(!exists(folder.file(".Launcher.ini.ab12CD")));
    CHECK(!exists(folder.file(".Launcher.ini.zzzzzz")));
    for (const char* name : {".Launcher.ini.ab12C", ".Launcher.ini.ab12CD7", "Launcher.ini.ab12CD",
                             ".Other.ini.ab12CD"}) {
        ROW(name);
        CHECK(exists(folder.file(name)));
    }
    CHECK_EQ(readBytes(path), std::string("kept"));
}

// The lock is on the lock file itself, so every spelling of the path sees it: another letter
// case, and the same folder reached through another drive (here the prefix's C: and its folder
// on Z:, which a lock keyed by the path's text took for two files).
CORE_CASE(theSaveLockIsHeldUntilReleasedWhateverThePathsSpelling)
{
    wchar_t windowsFolder[MAX_PATH];
    CHECK(::GetWindowsDirectoryW(windowsFolder, MAX_PATH) > 0);
    const std::wstring drive(windowsFolder, 3); // "C:\"
    const std::wstring folder = drive + L"save-lock-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    const Text path = fromWide(folder + L"\\Launcher.ini");
    writeBytes(path, "[F]\r\n");
    Text otherCase = path;
    for (char16_t& c : otherCase)
        c = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    // The same folder through the Unix root, which Wine maps to Z:.
    wchar_t prefix[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
    CHECK(length > 0 && length < MAX_PATH);
    std::wstring throughZ = L"Z:" + std::wstring(prefix, length) + L"\\drive_c\\save-lock-test";
    for (wchar_t& c : throughZ)
        c = c == L'/' ? L'\\' : c;
    const Text onZ = fromWide(throughZ + L"\\Launcher.ini");
    CHECK_EQ(readBytes(onZ), std::string("[F]\r\n"));
    const struct
    {
        const char* name;
        Text path;
    } spellings[] = {{"another letter case", otherCase}, {"the folder through Z:", onZ}};
    auto first = SaveLock::acquire(path, 100);
    CHECK(first != nullptr && first->serialises());
    for (const auto& spelling : spellings) {
        ROW(spelling.name);
        bool gotIt = true;
        std::thread([&] { gotIt = SaveLock::acquire(spelling.path, 100) != nullptr; }).join();
        CHECK(!gotIt);
    }
    first.reset();
    for (const auto& spelling : spellings) {
        ROW(spelling.name);
        bool gotIt = false;
        std::thread([&] { gotIt = SaveLock::acquire(spelling.path, 100) != nullptr; }).join();
        CHECK(gotIt);
    }
    CHECK_EQ(saveLockFilePath(path), path + u".lock");
    std::filesystem::remove_all(folder);
}

CORE_CASE(shellResultCodes)
{
    TemporaryFolder folder;
    writeBytes(folder.file("notes.zzq"), "no program opens this");
    const Text here = folder.asProgramFolder();
    const struct
    {
        const char* name;
        Text file;
        int code;
    } cases[] = {
        {"a missing program", folder.file("missing.exe"), ShellResult::FileNotFound},
        {"a missing program by a relative path", u"players\\missing.exe",
         ShellResult::FileNotFound},
        {"a file no application is associated with", folder.file("notes.zzq"),
         ShellResult::NoAssociation},
    };
    for (const auto& c : cases) {
        ROW(c.name);
        CHECK_EQ(ShellOpen(c.file, Text(), here), c.code);
    }
    CHECK(findProgram(u"no-such-program-anywhere").empty());
    // Found as the Run box finds it, with ".exe" added.
    CHECK(!findProgram(u"notepad").empty());
}

CORE_CASE(theListFileGoesToTheUsersTemporaryFolder)
{
    wchar_t temporary[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temporary);
    const Text path = playlistFilePath();
    CHECK_EQ(path, fromWide(temporary, length) + u"Divx.m3u");
    // One line, no line end (its encoding: see the case after the next).
    CHECK(writePlaylist(path, u"short"));
    CHECK_EQ(readBytes(path), std::string("short"));
    CHECK(!writePlaylist(Text(), u"x"));
}

CORE_CASE(theProgramFolderIsTheExecutables)
{
    wchar_t executable[MAX_PATH * 2];
    const DWORD length = ::GetModuleFileNameW(nullptr, executable, MAX_PATH * 2);
    Text expected = fromWide(executable, length);
    expected.resize(expected.find_last_of(u"\\") + 1);
    CHECK_EQ(programFolder(), expected);
    setProgramFolder(u"C:\\Medium");
    CHECK_EQ(programFolder(), Text(u"C:\\Medium\\"));
    setProgramFolder(Text());
    CHECK_EQ(programFolder(), expected);
    CHECK_EQ(mediumFolderBehind(u"D:\\"), Text(u"D:\\"));
}

namespace {

// The recording player (tests/wine/record_start.cpp), copied to `path`.
void copyRecorder(TextView path)
{
    wchar_t recorder[MAX_PATH * 4];
    ::GetFullPathNameW(L"" LAUNCHER_RECORD_START, DWORD(std::size(recorder)), recorder, nullptr);
    const Text target(path);
    ::CopyFileW(recorder, wide(target), FALSE);
}

// The record a recorder at `program` wrote on its start (see record_start.cpp), one line an
// element, waited for up to 15 s; empty when it was not started.
std::vector<std::string> recordOf(TextView program)
{
    const Text out = Text(program) + u".out";
    std::string bytes = "<missing>";
    for (int i = 0; i < 300 && bytes == "<missing>"; ++i) {
        ::Sleep(50);
        bytes = readBytes(out);
    }
    std::vector<std::string> lines;
    if (bytes == "<missing>")
        return lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        lines.push_back(bytes.substr(start, end - start));
        start = end == std::string::npos ? bytes.size() : end + 1;
    }
    ::DeleteFileW(wide(out));
    return lines;
}

// Whether the recorder at `program` was started within `ms`.
bool startedWithin(TextView program, int ms)
{
    const Text starts = Text(program) + u".starts";
    for (int waited = 0; waited < ms && !exists(starts); waited += 50)
        ::Sleep(50);
    return exists(starts);
}

} // namespace

// The movie path reaches a started player as its one argument, as the player's own
// CommandLineToArgvW splits the command line it is given (blanks, "&", quotes and all).
CORE_CASE(argumentsReachThePlayerAsOne)
{
    TemporaryFolder folder;
    const Text player = folder.file("player.exe");
    copyRecorder(player);
    const Text here = folder.asProgramFolder();
    const Text arguments[] = {
        u"movie.avi",
        u"My Movies\\Tom & Jerry (2024).avi",
        u"C:\\Films\\",
        u"C:\\Films\\\\",
        u"say \"hi\" \\\"there\\\"",
        u"a\tb",
        u8("影片\\星際 旅程 (2024).avi"),
        u"^&|<>%PATH%!.avi",
    };
    for (const Text& argument : arguments) {
        ROW(utf8FromText(argument));
        CHECK_EQ(ShellOpen(player, argument, here), ShellResult::Success);
        const std::vector<std::string> record = recordOf(player);
        CHECK_EQ(record.size(), std::size_t(4));
        if (record.size() == 4) {
            CHECK_EQ(record[0], utf8FromText(argument));
            CHECK_EQ(record[2], std::string("1"));
        }
    }

    // PowerDVD's argument, the list file, where the user's temporary folder has a blank.
    std::filesystem::create_directory(folder.path() / "A User");
    const Text temporary = folder.file("A User") + u"\\";
    wchar_t previous[MAX_PATH + 1] = {};
    ::GetEnvironmentVariableW(L"TMP", previous, MAX_PATH + 1);
    ::SetEnvironmentVariableW(L"TMP", wide(temporary));
    const Text list = playlistFilePath();
    ::SetEnvironmentVariableW(L"TMP", previous[0] ? previous : nullptr);
    CHECK_EQ(list, temporary + u"Divx.m3u");
    CHECK(writePlaylist(list, u"movie.avi"));
    CHECK_EQ(ShellOpen(player, list, here), ShellResult::Success);
    const std::vector<std::string> record = recordOf(player);
    CHECK(!record.empty() && record[0] == utf8FromText(list));
}

// A batch file is run by cmd.exe: the argument, in quotes, is plain text to it ("&" starts no
// command), and one that cmd.exe would expand or read on after is refused.
CORE_CASE(batchFilePlayersRunNoCommandsOfTheMovie)
{
    TemporaryFolder folder;
    const Text here = folder.asProgramFolder();
    copyRecorder(folder.file("player.exe"));
    // A file "marker.exe" in the working folder, which cmd.exe runs for "marker" in a command.
    copyRecorder(folder.file("marker.exe"));
    writeBytes(folder.file("player.cmd"), "@\"%~dp0player.exe\" %1\r\n");
    CHECK_EQ(ShellOpen(folder.file("player.cmd"), u"Tom&marker", here), ShellResult::Success);
    const std::vector<std::string> record = recordOf(folder.file("player.exe"));
    CHECK(!record.empty() && record[0] == "Tom&marker");
    CHECK(!startedWithin(folder.file("marker.exe"), 2000));

    const Text starts = folder.file("player.exe.starts");
    ::DeleteFileW(wide(starts));
    CHECK_EQ(ShellOpen(folder.file("player.cmd"), u"100%PATH%&marker", here),
             ShellResult::AccessDenied);
    CHECK(!startedWithin(folder.file("player.exe"), 1000));
    CHECK(!startedWithin(folder.file("marker.exe"), 1000));
}

// A bare player name is found as the Run box finds it (App Paths, the system's folders, PATH),
// never in the working folder or the current folder, where a copy of the medium may lie beside
// anything.
CORE_CASE(bareNamesAreNeverTakenFromTheProgramFolder)
{
    TemporaryFolder medium;
    TemporaryFolder installed;
    const Text here = medium.asProgramFolder();
    wchar_t previousFolder[MAX_PATH * 4];
    ::GetCurrentDirectoryW(DWORD(std::size(previousFolder)), previousFolder);
    ::SetCurrentDirectoryW(wide(here));
    for (const char* name : {"notepad.exe", "launchertest-app.exe", "launchertest-path.exe",
                             "launchertest-nowhere.exe"})
        copyRecorder(medium.file(name));

    // The system's notepad, not the one beside the medium.
    const Text notepad = findProgram(u"notepad");
    CHECK(!notepad.empty());
    CHECK(notepad.find(here) != 0);

    // App Paths: the user's entry names the program.
    copyRecorder(installed.file("app.exe"));
    const std::wstring key =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\launchertest-app.exe";
    const Text app = installed.file("app.exe");
    HKEY entry = nullptr;
    CHECK_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                               &entry, nullptr),
             LSTATUS(ERROR_SUCCESS));
    ::RegSetValueExW(entry, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide(app)),
                     DWORD((app.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(entry);
    CHECK_EQ(findProgram(u"launchertest-app"), app);
    CHECK_EQ(ShellOpen(u"launchertest-app", u"movie.avi", here), ShellResult::Success);
    const std::vector<std::string> record = recordOf(app);
    CHECK(!record.empty() && record[0] == "movie.avi");
    CHECK(!startedWithin(medium.file("launchertest-app.exe"), 1000));
    ::RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());

    // PATH.
    copyRecorder(installed.file("launchertest-path.exe"));
    const DWORD size = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
    std::wstring path(size, L'\0');
    path.resize(::GetEnvironmentVariableW(L"PATH", path.data(), size));
    const Text installedFolder = installed.file("");
    ::SetEnvironmentVariableW(L"PATH",
                              (std::wstring(L".;") + wide(installedFolder) + L";" + path).c_str());
    CHECK_EQ(findProgram(u"launchertest-path"), installed.file("launchertest-path.exe"));
    CHECK_EQ(ShellOpen(u"launchertest-path", Text(), here), ShellResult::Success);
    CHECK(startedWithin(installed.file("launchertest-path.exe"), 15000));
    CHECK(!startedWithin(medium.file("launchertest-path.exe"), 1000));

    // Found nowhere but beside the medium: not found, and nothing starts.
    CHECK(findProgram(u"launchertest-nowhere").empty());
    CHECK_EQ(ShellOpen(u"launchertest-nowhere", Text(), here), ShellResult::FileNotFound);
    CHECK(!startedWithin(medium.file("launchertest-nowhere.exe"), 1000));
    ::SetEnvironmentVariableW(L"PATH", path.c_str());
    ::SetCurrentDirectoryW(previousFolder);
}

// A player reads a ".m3u" list in the system's code page, or as UTF-8 where it starts with a
// byte-order mark: either way it must find the very path, whatever code page the system has.
CORE_CASE(thePlayListReadsBackInTheSystemsCodePage)
{
    TemporaryFolder folder;
    const Text list = folder.file("Divx.m3u");
    const auto readAsAPlayerDoes = [](const std::string& bytes) {
        const bool marked = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
        const std::string line = marked ? bytes.substr(3) : bytes;
        const UINT page = marked ? CP_UTF8 : CP_ACP;
        const int length =
            ::MultiByteToWideChar(page, 0, line.data(), int(line.size()), nullptr, 0);
        std::wstring text(std::size_t(length > 0 ? length : 0), L'\0');
        ::MultiByteToWideChar(page, 0, line.data(), int(line.size()), text.data(), length);
        return fromWide(text);
    };
    const Text entries[] = {
        u"C:\\Movies\\movie.avi",
        u8("D:\\影片\\星際旅程：歸途.avi"),
        u8("D:\\Films\\Café déjà vu.avi"),
        u8("D:\\Фильмы\\кино.avi"),
    };
    for (const Text& entry : entries) {
        ROW(utf8FromText(entry) + " (code page " + std::to_string(::GetACP()) + ")");
        CHECK(writePlaylist(list, entry));
        const std::string bytes = readBytes(list);
        CHECK_EQ(utf8FromText(readAsAPlayerDoes(bytes)), utf8FromText(entry));
        // A list that the code page can hold has no mark, for players that know nothing else.
        BOOL lost = FALSE;
        const std::wstring text = wide(entry);
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), nullptr,
                              0, nullptr, &lost);
        CHECK_EQ(bytes.rfind("\xEF\xBB\xBF", 0) == 0, bool(lost));
    }
}

// The shell is called with COM on the thread, as a single-threaded apartment.
CORE_CASE(theShellIsCalledInASingleThreadedApartment)
{
    TemporaryFolder folder;
    const Text player = folder.file("player.exe");
    copyRecorder(player);
    const Text here = folder.asProgramFolder();
    HRESULT asked = S_OK;
    std::thread caller([&] {
        ShellOpen(player, u"movie.avi", here);
        // Asked for another kind of apartment, COM says that this thread already has one.
        asked = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(asked))
            ::CoUninitialize();
    });
    caller.join();
    CHECK_EQ(long(asked), long(RPC_E_CHANGED_MODE));
    CHECK(!recordOf(player).empty());
}
