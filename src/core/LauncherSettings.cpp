#include "LauncherSettings.h"

#include "CoverPicture.h"
#include "Files.h"
#include "IniFile.h"
#include "LauncherError.h"
#include "ProgramFolder.h"
#include "ShellOpen.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr TextView frame = u"Frame";
constexpr TextView player = u"Player";

char16_t separatorOf(System system)
{
    return system == System::Windows ? u'\\' : u'/';
}

bool isSeparator(char16_t c, System system)
{
    return c == u'/' || (system == System::Windows && c == u'\\');
}

bool hasDriveLetter(TextView path)
{
    return path.size() >= 2 && path[1] == u':' &&
           ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

bool endsWithIgnoringCase(TextView text, TextView suffix)
{
    return text.size() >= suffix.size() &&
           sameTextIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

bool existsFrom(TextView programFolder, TextView path, System system)
{
    return pathExists(resolvedSettingsPath(programFolder, path, system));
}

// `path` with a trailing separator removed, unless it is the root.
Text withoutTrailingSeparator(Text path, System system)
{
    while (path.size() > 1 && isSeparator(path.back(), system) &&
           !(system == System::Windows && path.size() == 3 && path[1] == u':'))
        path.pop_back();
    return path;
}

// Whether `path` lies inside `folder`; the part after the folder's separator in `relative`.
bool liesInside(TextView path, TextView folder, System system, Text* relative)
{
    if (folder.empty() || path.size() <= folder.size() + 1)
        return false;
    const TextView head = path.substr(0, folder.size());
    const bool same =
        system == System::Windows ? sameTextIgnoringCase(head, folder) : head == folder;
    if (!same || !isSeparator(path[folder.size()], system))
        return false;
    *relative = Text(path.substr(folder.size() + 1));
    return true;
}

// Whether a relative path leads out of the folder it is taken from ("../movie.avi").
bool climbsOut(TextView path, System system)
{
    int depth = 0;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !isSeparator(path[end], system))
            ++end;
        const TextView part = path.substr(start, end - start);
        if (part == u"..") {
            if (--depth < 0)
                return true;
        } else if (!part.empty() && part != u".") {
            ++depth;
        }
        start = end + 1;
    }
    return false;
}

Text folderOfPath(TextView path, System system)
{
    for (std::size_t i = path.size(); i > 0; --i) {
        if (isSeparator(path[i - 1], system))
            return Text(path.substr(0, i - 1 == 0 ? 1 : i - 1));
    }
    return Text();
}

// `path` with the other system's separators turned into this one's.
Text withSeparatorsOf(TextView path, System system)
{
    const char16_t foreign = system == System::Windows ? u'/' : u'\\';
    Text native(path);
    for (char16_t& c : native) {
        if (c == foreign)
            c = separatorOf(system);
    }
    return native;
}

// A path with a drive letter that is not the medium's ("D:\Movie\movie.avi" on a disc that is
// E: today, or on Linux, where no drive is the medium's), as the file of the medium it names: the
// rest of the path taken from the program folder, relative to it, where that is a file. Media made
// for Windows named their files with the drive they had on the publisher's computer, which is
// rarely the one a viewer's computer gives them. Nothing for any other path.
std::optional<Text> onTheMedium(TextView programFolder, TextView path, System system)
{
    if (!hasDriveLetter(path) || path.size() < 4 || !(path[2] == u'\\' || path[2] == u'/'))
        return std::nullopt;
    if (system == System::Windows && hasDriveLetter(programFolder) &&
        sameTextIgnoringCase(path.substr(0, 1), programFolder.substr(0, 1)))
        return std::nullopt;
    std::size_t rest = 3;
    while (rest < path.size() && (path[rest] == u'\\' || path[rest] == u'/'))
        ++rest;
    const Text relative = withSeparatorsOf(path.substr(rest), system);
    if (relative.empty() || climbsOut(relative, system) || !isFile(Text(programFolder) + relative))
        return std::nullopt;
    return relative;
}

} // namespace

Text settingsFilePath()
{
    return programFolder() + u"Launcher.ini";
}

Text playerPathSection(System system)
{
    return system == System::Windows ? u"Player.Windows" : u"Player.Linux";
}

LauncherSettings readLauncherSettings(TextView iniPath, System system)
{
    const IniContent ini(readIniFile(iniPath));
    const auto text = [&](TextView section, TextView key) {
        return ini.value(section, key).value_or(Text());
    };
    const auto flag = [&](TextView key) {
        const auto value = ini.value(player, key);
        const auto number = value ? parseIniInteger(*value) : std::nullopt;
        return number ? *number != 0 : true;
    };
    // Each path from the system's own section where that has the key, else from [Player]: a file
    // that gives this system one player of its own keeps the shared ones for the others.
    const Text own = playerPathSection(system);
    const auto path = [&](TextView key) { return ini.value(own, key).value_or(text(player, key)); };

    LauncherSettings settings;
    settings.frameName = text(frame, u"FrameName");
    settings.moviePath = text(frame, u"MoviePath");
    settings.coverPic = text(frame, u"CoverPic");
    settings.powerDVD = flag(u"PowerDVD");
    settings.powerDVDPath = path(u"PowerDVD_Path");
    settings.gDivX = flag(u"GDivX");
    settings.gDivXPath = path(u"GDivX_Path");
    settings.wmp = flag(u"WMP");
    settings.wmpPath = path(u"WMP_Path");
    return settings;
}

namespace {

// Where the editor writes a player path: see writeLauncherSettings.
Text playerPathSectionFor(const IniContent& ini, TextView key, TextView value,
                          TextView programFolder, System system)
{
    const Text own = playerPathSection(system);
    // A path of the system's own section stays there: the file says this system has its own.
    if (ini.value(own, key))
        return own;
    const Text shared = ini.value(player, key).value_or(Text());
    // A path saved as it was read from [Player] stays there: a save moves no path it did not
    // change.
    if (ini.value(player, key) && shared == value)
        return Text(player);
    // A bare name is Windows' own whether or not this computer has the program.
    const bool bareOnWindows = system == System::Windows && isBareProgramName(value, system);
    if (value.empty() || (!bareOnWindows && namesOtherSystemsProgram(programFolder, value, system)))
        // Nothing this system can run: the shared section takes it unless that holds another
        // path, the other system's, which must stay.
        return shared.empty() ? Text(player) : own;
    // A path this system can run. [Player] is the original Windows program's section, and the
    // Linux launcher takes a Windows path there for what it is; any other path, a Linux one, a
    // bare name or a relative path, would reach the other system's launcher as a program it
    // cannot run.
    if (system == System::Windows && namesOtherSystemsProgram(programFolder, value, System::Linux))
        return Text(player);
    return own;
}

} // namespace

Text writeLauncherSettings(TextView iniPath, const LauncherSettings& settings, System system)
{
    const Text programFolder = folderOfPath(iniPath, system) + separatorOf(system);
    // A file the Windows launcher makes is in Windows' own form, read alike by Windows' profile
    // functions under every code page.
    const NewIniFileForm form =
        system == System::Windows ? NewIniFileForm::Windows : NewIniFileForm::Plain;
    return writeIniValues(
        iniPath,
        [&](std::string_view file) {
            const IniContent ini(file);
            const auto path = [&](TextView key, const Text& value) {
                return IniWrite{playerPathSectionFor(ini, key, value, programFolder, system),
                                Text(key), value};
            };
            const auto flag = [](bool on) { return Text(on ? u"1" : u"0"); };
            return std::vector<IniWrite>{
                {Text(frame), u"MoviePath", settings.moviePath},
                {Text(frame), u"FrameName", settings.frameName},
                {Text(frame), u"CoverPic", settings.coverPic},
                {Text(player), u"PowerDVD", flag(settings.powerDVD)},
                path(u"PowerDVD_Path", settings.powerDVDPath),
                {Text(player), u"GDivX", flag(settings.gDivX)},
                path(u"GDivX_Path", settings.gDivXPath),
                {Text(player), u"WMP", flag(settings.wmp)},
                path(u"WMP_Path", settings.wmpPath),
            };
        },
        form);
}

bool isAbsolutePath(TextView path, System system)
{
    if (system == System::Linux)
        return !path.empty() && path.front() == u'/';
    return (hasDriveLetter(path) && path.size() >= 3 && isSeparator(path[2], system)) ||
           (!path.empty() && isSeparator(path.front(), system));
}

Text resolvedSettingsPath(TextView programFolder, TextView path, System system)
{
    if (path.empty() || isAbsolutePath(path, system))
        return Text(path);
    return Text(programFolder) + Text(path);
}

Text nativeSettingsPath(TextView programFolder, TextView path, System system)
{
    if (const std::optional<Text> onMedium = onTheMedium(programFolder, path, system))
        return *onMedium;
    const char16_t foreign = system == System::Windows ? u'/' : u'\\';
    if (path.find(foreign) == TextView::npos || system == System::Windows ||
        existsFrom(programFolder, path, system))
        return Text(path);
    const Text native = withSeparatorsOf(path, system);
    return existsFrom(programFolder, native, system) ? native : Text(path);
}

bool namesNetworkOrDevicePath(TextView path)
{
    const auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
    if (path.size() >= 2 && separator(path[0]) && separator(path[1]))
        return true;
    // "\??\UNC\host\..." is handed to the system's object names as it is.
    return path.size() >= 4 && separator(path[0]) && path[1] == u'?' && path[2] == u'?' &&
           separator(path[3]);
}

Text coverPathFor(TextView programFolder, TextView coverPic, System system)
{
    // No cover is no cover, not the program folder: the editor shows it empty and saves it so.
    if (coverPic.empty())
        return Text();
    // Not made a file of the program folder on Linux, where "\\host\c.jpg" would be a name.
    if (namesNetworkOrDevicePath(coverPic))
        return Text(coverPic);
    return resolvedSettingsPath(programFolder, nativeSettingsPath(programFolder, coverPic, system),
                                system);
}

Text portableSettingsPath(TextView programFolder, TextView path, bool isProgram, System system)
{
    if (!isAbsolutePath(path, system))
        return Text(path);
    const Text folder = withoutTrailingSeparator(Text(programFolder), system);
    std::vector<Text> folders{folder, canonicalPath(folder)};
    const Text settings = canonicalPath(Text(programFolder) + u"Launcher.ini");
    if (!settings.empty())
        folders.push_back(folderOfPath(settings, system));
    for (const Text& candidate : {Text(path), canonicalPath(path)}) {
        for (const Text& inside : folders) {
            Text relative;
            if (candidate.empty() || !liesInside(candidate, inside, system, &relative))
                continue;
            const bool bare = relative.find(separatorOf(system)) == Text::npos &&
                              relative.find(u'/') == Text::npos;
            if (!isProgram || !bare)
                return relative;
            return (system == System::Linux ? u"./" : u".\\") + relative;
        }
    }
    return Text(path);
}

bool isBareProgramName(TextView path, System system)
{
    const TextView separators = system == System::Windows ? TextView(u"\\/:") : TextView(u"/");
    return !path.empty() && path.find_first_of(separators) == TextView::npos;
}

bool namesOtherSystemsProgram(TextView programFolder, TextView path, System system)
{
    // A bare name that Windows finds no program for is another system's command ("vlc" saved on
    // Linux), unless it names a Windows program by its extension: a missing "player.exe" is a
    // Windows player that is not there, which the viewer is told.
    if (system == System::Windows)
        return (!path.empty() && path.front() == u'/') ||
               (isBareProgramName(path, system) && !endsWithIgnoringCase(path, u".exe") &&
                !endsWithIgnoringCase(path, u".com") && !endsWithIgnoringCase(path, u".bat") &&
                !endsWithIgnoringCase(path, u".cmd") && findProgram(path).empty());
    if (hasDriveLetter(path) || path.substr(0, 2) == u"\\\\")
        return true;
    return endsWithIgnoringCase(path, u".exe") &&
           !existsFrom(programFolder, nativeSettingsPath(programFolder, path, system), system);
}

Text shownSettingsPath(TextView programFolder, TextView path, bool isProgram, System system)
{
    return portableSettingsPath(programFolder, path, isProgram, system);
}

Text commandNote(TextView name)
{
    const Text found = findProgram(name);
    Text note = u"「" + Text(name) +
                u"」是一個指令：按下播放按鈕時，會在系統的程式路徑（PATH）中尋找它。\n";
    note += found.empty() ? Text(u"這台電腦上找不到它。") : u"這台電腦上找到的是：" + found;
    note += u"\n觀眾的電腦上也要裝有它才能播放。";
    return note;
}

Text settingsWarnings(const LauncherSettings& edited, TextView programFolder, System system)
{
    std::vector<Text> lines;
    const auto say = [&](TextView label, const Text& what) {
        lines.push_back(u"・" + Text(label) + u"：" + what);
    };
    // A path as typed, and where it was looked for when that is another text.
    const auto named = [](TextView path, const Text& resolved) {
        Text text = u"「" + Text(path) + u"」";
        if (resolved != path)
            text += u"（" + resolved + u"）";
        return text;
    };
    const auto outside = [&](TextView path) {
        if (!isAbsolutePath(path, system))
            return climbsOut(path, system);
        return isAbsolutePath(portableSettingsPath(programFolder, path, false, system), system);
    };
    const auto checkFile = [&](TextView label, TextView path) {
        if (path.find(u"://") != TextView::npos)
            return;
        const Text resolved = resolvedSettingsPath(
            programFolder, nativeSettingsPath(programFolder, path, system), system);
        if (isFile(resolved)) {
            if (outside(path))
                say(label,
                    named(path, resolved) +
                        u"不在光碟或隨身碟的資料夾裡，觀眾的電腦上不會有這個檔案。請把它複製到"
                        u"這個資料夾裡，再重新選擇。");
        } else if (pathExists(resolved)) {
            say(label, named(path, resolved) + u"是一個資料夾，不是檔案。");
        } else {
            say(label, u"找不到" + named(path, resolved) + u"。");
        }
    };
    // No movie leaves every player button with nothing to play.
    if (!edited.moviePath.empty())
        checkFile(u"影片位置", edited.moviePath);
    else if (edited.powerDVD || edited.gDivX || edited.wmp)
        say(u"影片位置", u"沒有設定影片檔，播放按鈕不會播放任何東西。");
    // A cover on the network is not looked at, here or at start.
    if (namesNetworkOrDevicePath(edited.coverPic))
        say(u"封套圖片", u"「" + edited.coverPic + u"」是網路位置，封套圖片不會從網路讀取。" +
                             u"請把它複製到光碟或隨身碟的資料夾裡，再重新選擇。");
    else if (!edited.coverPic.empty()) {
        checkFile(u"封套圖片", edited.coverPic);
        // A cover of other proportions than the place it is shown in is stretched out of shape;
        // from a tenth on it shows (a square picture is stretched by 6 %).
        const Text resolved = resolvedSettingsPath(
            programFolder, nativeSettingsPath(programFolder, edited.coverPic, system), system);
        std::shared_ptr<JpegImage> cover;
        if (isFile(resolved)) {
            try {
                cover = readCoverPicture(resolved);
            } catch (const LauncherError&) {
                // The launcher says what is wrong with the file when it shows it.
            }
        }
        if (cover && cover->width() > 0 && cover->height() > 0 &&
            std::abs(std::int64_t(cover->width()) * coverShownHeight -
                     std::int64_t(cover->height()) * coverShownWidth) *
                    10 >
                std::int64_t(cover->height()) * coverShownWidth)
            say(u"封套圖片",
                formatText(u"「%1」是 %2 × %3 像素，會拉成 %4 × %5 像素顯示，比例不同，圖會變形。"
                           u"請準備 %4 × %5 像素（高解析度螢幕用 %6 × %7）的圖片。",
                           {edited.coverPic, decimalText(cover->width()),
                            decimalText(cover->height()), decimalText(coverShownWidth),
                            decimalText(coverShownHeight), decimalText(2 * coverShownWidth),
                            decimalText(2 * coverShownHeight)}));
    }

    const struct
    {
        bool enabled;
        const Text& path;
        const char16_t* name;
    } players[] = {{edited.powerDVD, edited.powerDVDPath, u"Cyberlink Power DVD Player"},
                   {edited.gDivX, edited.gDivXPath, u"Global DivX Player"},
                   {edited.wmp, edited.wmpPath, u"Windows Media Player"}};
    for (const auto& player : players) {
        // An empty path, or another system's program, opens the movie with the system's player.
        // A bare name Windows finds no program for does too, but the publisher who typed it here
        // is told that this computer has no such program.
        const bool bareOnWindows =
            system == System::Windows && isBareProgramName(player.path, system);
        if (!player.enabled || player.path.empty() ||
            (!bareOnWindows && namesOtherSystemsProgram(programFolder, player.path, system)))
            continue;
        // A bare name is looked up as a typed command when the player starts: on PATH. On
        // Windows never in the program folder (Linux takes a file there when PATH has none).
        const bool bare = player.path.find(u'/') == Text::npos &&
                          (system == System::Linux || player.path.find(u'\\') == Text::npos);
        const bool inFolder = isFile(Text(programFolder) + player.path);
        if (bare && (system == System::Windows || !inFolder)) {
            if (findProgram(player.path).empty())
                say(player.name,
                    u"這台電腦上找不到程式「" + player.path +
                        u"」；觀眾的電腦上也要有它才能播放。" +
                        (inFolder ? u"光碟或隨身碟上的播放程式請寫成「.\\" + player.path + u"」。"
                                  : Text()));
            continue;
        }
        const Text resolved = resolvedSettingsPath(
            programFolder, nativeSettingsPath(programFolder, player.path, system), system);
        if (isFile(resolved))
            continue;
        if (pathExists(resolved))
            say(player.name, named(player.path, resolved) + u"是一個資料夾，不是播放程式。");
        else
            say(player.name, u"找不到播放程式" + named(player.path, resolved) + u"。");
    }
    if (lines.empty())
        return Text();
    Text message = u"有些設定在觀眾的電腦上可能無法使用：";
    for (const Text& line : lines)
        message += u"\n" + line;
    message += u"\n\n仍要儲存嗎？按「" + Text(backToEditingAnswer) + u"」可以繼續修改。";
    return message;
}
