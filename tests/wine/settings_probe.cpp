// What the Windows launcher saves, read back by Windows' own profile functions and by the
// launcher, for tests/wine/windows_settings_test.sh. Texts go in and out as UTF-8 in hexadecimal,
// so that no code page of the console comes between.
//
//   settings_probe.exe save <ini> <title>        the editor's save with that title (Windows)
//   settings_probe.exe windows <ini> <sect> <key> GetPrivateProfileStringW's value, or "-"
//   settings_probe.exe launcher <ini>            the title as the Windows launcher reads it
//   settings_probe.exe codepage                  the system's ANSI code page
//   settings_probe.exe readonly <path>           1 where the path lies on a read-only medium
#include "Files.h"
#include "LauncherSettings.h"
#include "Text.h"
#include "WideText.h"

#include <windows.h>

#include <string>

namespace {

std::string hexOf(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char byte : bytes) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

Text textOfHex(const std::wstring& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return textFromUtf8(bytes);
}

void print(const std::string& line)
{
    const std::string out = line + "\n";
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), out.data(), DWORD(out.size()), &written,
                nullptr);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"codepage") {
        print(std::to_string(::GetACP()));
        return 0;
    }
    if (command == L"readonly" && argc == 3) {
        print(isOnReadOnlyMedium(fromWide(argv[2])) ? "1" : "0");
        return 0;
    }
    if (command == L"save" && argc == 4) {
        LauncherSettings settings;
        settings.frameName = textOfHex(argv[3]);
        settings.moviePath = u"movie.avi";
        settings.coverPic = u"cover.jpg";
        writeLauncherSettings(fromWide(argv[2]), settings, System::Windows);
        return 0;
    }
    if (command == L"windows" && argc == 5) {
        std::wstring value(4096, L'\0');
        const DWORD length = ::GetPrivateProfileStringW(argv[3], argv[4], L"\x1F", value.data(),
                                                        DWORD(value.size()), argv[2]);
        value.resize(length);
        print(value == L"\x1F" ? "-" : hexOf(utf8FromText(fromWide(value))));
        return 0;
    }
    if (command == L"launcher" && argc == 3) {
        print(hexOf(
            utf8FromText(readLauncherSettings(fromWide(argv[2]), System::Windows).frameName)));
        return 0;
    }
    print("usage: settings_probe.exe save INI TITLE | windows INI SECTION KEY | launcher INI | "
          "codepage");
    return 2;
}
