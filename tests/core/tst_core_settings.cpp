// The nine settings as both launchers read and write them from one file: where each system finds
// its player paths, what a path of the other system is, how paths are stored and resolved, and
// what the editor warns about.

#include "CoreTest.h"
#include "CoverPicture.h"
#include "Files.h"
#include "IniFile.h"
#include "LauncherError.h"
#include "LauncherSettings.h"
#include "ProgramFolder.h"

#include <filesystem>

using namespace coretest;

namespace {

// The separator of the system the test runs on, for paths it makes.
const Text separator(1, char16_t(std::filesystem::path::preferred_separator));

} // namespace

// Each system reads its paths from its own section where the file has one, else from [Player];
// the flags always come from [Player].
CORE_CASE(eachSystemReadsItsOwnPlayerPaths)
{
    struct Case
    {
        const char* name;
        std::string file;
        System system;
        Text wmpPath;
        bool wmp;
    };
    const Case cases[] = {
        {"a file of the original program", "[Player]\r\nWMP=0\r\nWMP_Path=C:\\wmp.exe\r\n",
         System::Windows, u"C:\\wmp.exe", false},
        {"the same file on Linux", "[Player]\r\nWMP=0\r\nWMP_Path=C:\\wmp.exe\r\n", System::Linux,
         u"C:\\wmp.exe", false},
        {"Linux reads its own section",
         "[Player]\nWMP_Path=C:\\wmp.exe\n[Player.Linux]\nWMP_Path=mpv\n[Player.Windows]\nWMP_Path="
         "D:\\p.exe\n",
         System::Linux, u"mpv", true},
        {"Windows reads its own section",
         "[Player]\nWMP_Path=C:\\wmp.exe\n[Player.Linux]\nWMP_Path=mpv\n[Player.Windows]\nWMP_Path="
         "D:\\p.exe\n",
         System::Windows, u"D:\\p.exe", true},
        {"a section without the key gives an empty path, not [Player]'s",
         "[Player]\nWMP_Path=C:\\wmp.exe\n[player.linux]\nGDivX_Path=vlc\n", System::Linux, u"",
         true},
        {"flags in the system's section are not read", "[Player.Linux]\nWMP=0\n", System::Linux,
         u"", true},
    };
    TemporaryFolder folder;
    const Text path = folder.file("Launcher.ini");
    for (const Case& c : cases) {
        ROW(c.name);
        writeBytes(path, c.file);
        const LauncherSettings settings = readLauncherSettings(path, c.system);
        CHECK_EQ(settings.wmpPath, c.wmpPath);
        CHECK_EQ(settings.wmp, c.wmp);
    }
}

// The editor writes the nine keys in one replacement, the flags to [Player] and the paths where
// its own system reads them; the other system's paths stay as they were.
CORE_CASE(theEditorWritesWhereItsSystemReads)
{
    LauncherSettings settings;
    settings.frameName = u"星際旅程";
    settings.moviePath = u"movie.avi";
    settings.coverPic = u"cover.jpg";
    settings.powerDVD = false;
    settings.wmpPath = u"mpv";
    struct Case
    {
        const char* name;
        std::string before;
        System system;
        std::string after;
    };
    const Case cases[] = {
        // A new file is ASCII until the title: then code page 950, as Windows writes it.
        {"a new file", "", System::Linux,
         "[Frame]\nMoviePath=movie.avi\nFrameName=\xAC\x50\xBB\xDA\xAE\xC8\xB5\x7B"
         "\nCoverPic=cover.jpg\n[Player]\nPowerDVD=0\nPowerDVD_Path=\nGDivX=1\nGDivX_Path=\nWMP=1\n"
         "WMP_Path=mpv\n"},
        {"a file with the system's section",
         "[Frame]\r\n[Player]\r\nWMP_Path=C:\\wmp.exe\r\n[Player.Windows]\r\nWMP_Path=D:\\p.exe\r\n"
         "[Player.Linux]\r\nWMP_Path=vlc\r\n",
         System::Linux,
         "[Frame]\r\nMoviePath=movie.avi\r\nFrameName=\xAC\x50\xBB\xDA\xAE\xC8\xB5\x7B\r\n"
         "CoverPic=cover.jpg\r\n[Player]\r\nWMP_Path=C:\\wmp.exe\r\nPowerDVD=0\r\nGDivX=1\r\nWMP="
         "1\r\n"
         "[Player.Windows]\r\nWMP_Path=D:\\p.exe\r\n[Player.Linux]\r\nWMP_Path=mpv\r\n"
         "PowerDVD_Path=\r\nGDivX_Path=\r\n"},
    };
    for (const Case& c : cases) {
        ROW(c.name);
        TemporaryFolder folder;
        const Text path = folder.file("Launcher.ini");
        if (!c.before.empty())
            writeBytes(path, c.before);
        writeLauncherSettings(path, settings, c.system);
        CHECK_EQ(readBytes(path), c.after);
        CHECK(readLauncherSettings(path, c.system) == settings);
    }
}

CORE_CASE(programsOfTheOtherSystem)
{
    TemporaryFolder folder;
    const Text programFolder = folder.asProgramFolder();
    writeBytes(folder.file("player.exe"), "a program for Windows, beside the launcher");
    struct Case
    {
        const char* name;
        Text path;
        System system;
        bool other;
    };
    const Case cases[] = {
        {"a Linux path on Windows", u"/usr/bin/mpv", System::Windows, true},
        {"a Windows program on Windows", u"C:\\Program Files\\VLC\\vlc.exe", System::Windows,
         false},
        {"a bare name on Windows", u"vlc.exe", System::Windows, false},
        {"a drive letter on Linux", u"C:\\Program Files\\VLC\\vlc.exe", System::Linux, true},
        {"a share on Linux", u"\\\\server\\players\\vlc.exe", System::Linux, true},
        {"a missing .exe on Linux", u"players\\vlc.exe", System::Linux, true},
        {"a missing .EXE in capitals on Linux", u"VLC.EXE", System::Linux, true},
        {"an .exe that is there on Linux", u"player.exe", System::Linux, false},
        {"a Linux program on Linux", u"/usr/bin/mpv", System::Linux, false},
        {"a bare name on Linux", u"mpv", System::Linux, false},
        {"nothing", u"", System::Linux, false},
    };
    for (const Case& c : cases) {
        ROW(c.name);
        CHECK_EQ(namesOtherSystemsProgram(programFolder, c.path, c.system), c.other);
    }
}

CORE_CASE(absolutePaths)
{
    const std::pair<Text, bool> windows[] = {{u"C:\\x", true}, {u"c:/x", true}, {u"\\\\s\\x", true},
                                             {u"\\x", true},   {u"/x", true},   {u"C:x", false},
                                             {u"x\\y", false}, {u"", false}};
    for (const auto& [path, absolute] : windows) {
        ROW("Windows " + show(path));
        CHECK_EQ(isAbsolutePath(path, System::Windows), absolute);
    }
    const std::pair<Text, bool> linux[] = {
        {u"/x", true}, {u"x/y", false}, {u"C:\\x", false}, {u"\\x", false}, {u"", false}};
    for (const auto& [path, absolute] : linux) {
        ROW("Linux " + show(path));
        CHECK_EQ(isAbsolutePath(path, System::Linux), absolute);
    }
}

// The cover path: the program folder followed by the stored value; an absolute value unchanged;
// a value written in the other system's form read in this one's where only that names a file.
CORE_CASE(coverPaths)
{
    CHECK_EQ(coverPathFor(u"E:\\", u"cover.jpg", System::Windows), Text(u"E:\\cover.jpg"));
    CHECK_EQ(coverPathFor(u"E:\\", u"D:\\pics\\c.jpg", System::Windows), Text(u"D:\\pics\\c.jpg"));
    CHECK_EQ(coverPathFor(u"/media/disc/", u"/home/me/c.jpg", System::Linux),
             Text(u"/home/me/c.jpg"));
    CHECK_EQ(coverPathFor(u"/media/disc/", u"", System::Linux), Text());

    TemporaryFolder folder;
    std::filesystem::create_directory(folder.path() / "pics");
    writeBytes(folder.file("pics/c.jpg"), "x");
    const Text programFolder = folder.asProgramFolder();
    if (separator == u"/") {
        CHECK_EQ(coverPathFor(programFolder, u"pics\\c.jpg", System::Linux),
                 programFolder + u"pics/c.jpg");
        CHECK_EQ(coverPathFor(programFolder, u"pics\\none.jpg", System::Linux),
                 programFolder + u"pics\\none.jpg");
    }
}

// The cover is read at start without the viewer asking: never from the network, where on Windows
// the open alone sends the host the user's sign-in response, nor through the system's raw forms.
CORE_CASE(networkCoversAreRefused)
{
    const struct
    {
        const char* name;
        Text path;
        bool network;
    } forms[] = {
        {"a share", u"\\\\host\\share\\c.jpg", true},
        {"a share with slashes", u"//host/share/c.jpg", true},
        {"slashes and backslashes mixed", u"/\\host\\share\\c.jpg", true},
        {"the raw form", u"\\\\?\\C:\\c.jpg", true},
        {"the raw form of a share", u"\\\\?\\UNC\\host\\share\\c.jpg", true},
        {"a device", u"\\\\.\\C:\\c.jpg", true},
        {"the object names", u"\\??\\UNC\\host\\share\\c.jpg", true},
        {"a drive", u"C:\\pics\\c.jpg", false},
        {"the root of the drive", u"\\pics\\c.jpg", false},
        {"a Linux path", u"/media/disc/c.jpg", false},
        {"relative", u"pics\\c.jpg", false},
        {"a name with question marks", u"??\\c.jpg", false},
    };
    for (const auto& form : forms) {
        ROW(form.name);
        CHECK_EQ(namesNetworkOrDevicePath(form.path), form.network);
    }
    // Kept as written on both systems, so that the reader refuses it on Linux too.
    CHECK_EQ(coverPathFor(u"/media/disc/", u"\\\\host\\share\\c.jpg", System::Linux),
             Text(u"\\\\host\\share\\c.jpg"));
    CHECK_EQ(coverPathFor(u"E:\\", u"\\\\host\\share\\c.jpg", System::Windows),
             Text(u"\\\\host\\share\\c.jpg"));

    // Each network form of this system that reaches a real file: the reader refuses it before it
    // opens anything (the file is no JPEG, so a read would raise another error).
    TemporaryFolder folder;
    writeBytes(folder.file("c.jpg"), "not a picture");
    const Text file = folder.file("c.jpg");
    std::vector<Text> reaching;
    if (separator == u"/") {
        reaching.push_back(u"/" + file);
    } else {
        for (const char16_t* prefix : {u"\\\\?\\", u"\\\\.\\", u"\\??\\", u"//?/"})
            reaching.push_back(prefix + file);
    }
    for (const Text& path : reaching) {
        ROW(utf8FromText(path));
        CHECK_EQ(int(readFileGiven(path, 100).outcome), int(ReadOutcome::Read));
        Text message;
        try {
            readCoverPicture(path);
        } catch (const LauncherError& error) {
            message = textFromUtf8(error.what());
        }
        CHECK(message.find(u"Cannot open file " + path) == 0);
        CHECK(message.find(u"網路位置") != Text::npos);
        CHECK(message.find(u"設定：Launcher.ini 的 [Frame] 區段的 CoverPic") != Text::npos);
    }
    // A medium that runs from a share reads its own cover there.
    if (!reaching.empty()) {
        const Text medium = reaching.front().substr(0, reaching.front().size() - 5);
        setProgramFolder(medium);
        Text message;
        try {
            readCoverPicture(medium + u"c.jpg");
        } catch (const LauncherError& error) {
            message = textFromUtf8(error.what());
        }
        setProgramFolder(Text());
        CHECK(message.find(u"JPEG error") == 0);
    }
}

// Paths the editor stores: inside the program folder relative to it, elsewhere as they are.
CORE_CASE(storedPaths)
{
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.path() / "movies");
    writeBytes(folder.file("movies/a b.avi"), "x");
    writeBytes(folder.file("play"), "x");
    const Text programFolder = folder.asProgramFolder();
    const System system = separator == u"/" ? System::Linux : System::Windows;
    CHECK_EQ(portableSettingsPath(programFolder, programFolder + u"movies" + separator + u"a b.avi",
                                  false, system),
             u"movies" + separator + u"a b.avi");
    CHECK_EQ(portableSettingsPath(programFolder, programFolder + u"play", true, system),
             system == System::Linux ? Text(u"./play") : Text(u".\\play"));
    CHECK_EQ(portableSettingsPath(programFolder, u"x" + separator + u"y.avi", false, system),
             u"x" + separator + u"y.avi");
    const Text elsewhere = system == System::Linux ? Text(u"/usr/bin/mpv") : Text(u"C:\\mpv.exe");
    CHECK_EQ(portableSettingsPath(programFolder, elsewhere, true, system), elsewhere);
}

// What the editor says before saving settings that would not work where the medium goes.
CORE_CASE(editorWarnings)
{
    TemporaryFolder folder;
    TemporaryFolder outside;
    writeBytes(folder.file("movie.avi"), "x");
    writeBytes(folder.file("cover.jpg"), "x");
    writeBytes(outside.file("home movie.avi"), "x");
    const Text programFolder = folder.asProgramFolder();
    const System system = separator == u"/" ? System::Linux : System::Windows;
    LauncherSettings good;
    good.moviePath = u"movie.avi";
    good.coverPic = u"cover.jpg";
    CHECK_EQ(settingsWarnings(good, programFolder, system), Text());

    struct Case
    {
        const char* name;
        LauncherSettings settings;
        Text says;
    };
    LauncherSettings missingMovie = good;
    missingMovie.moviePath = u"不存在.mkv";
    LauncherSettings movieOutside = good;
    movieOutside.moviePath = outside.file("home movie.avi");
    LauncherSettings missingCover = good;
    missingCover.coverPic = u"none.jpg";
    LauncherSettings missingPlayer = good;
    missingPlayer.gDivXPath = u"players" + separator + u"none";
    LauncherSettings unknownProgram = good;
    unknownProgram.wmpPath = u"no-such-player-anywhere";
    const Case cases[] = {
        {"a movie that is not there", missingMovie, u"影片位置：找不到「不存在.mkv」"},
        {"a movie outside the medium", movieOutside, u"不在光碟或隨身碟的資料夾裡"},
        {"a cover that is not there", missingCover, u"封套圖片：找不到「none.jpg」"},
        {"a player that is not there", missingPlayer, u"Global DivX Player：找不到播放程式"},
        {"a bare name found nowhere", unknownProgram,
         u"這台電腦上找不到程式「no-such-player-anywhere」"},
    };
    for (const Case& c : cases) {
        ROW(c.name);
        const Text warning = settingsWarnings(c.settings, programFolder, system);
        CHECK(warning.find(c.says) != Text::npos);
        CHECK(warning.find(u"仍要儲存嗎？") != Text::npos);
    }
    // A player that is switched off, or left to the system's own, is nothing to warn about.
    LauncherSettings off = missingPlayer;
    off.gDivX = false;
    CHECK_EQ(settingsWarnings(off, programFolder, system), Text());
}
