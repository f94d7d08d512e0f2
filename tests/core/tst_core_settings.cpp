// The nine settings as both launchers read and write them from one file: where each system finds
// its player paths, what a path of the other system is, how paths are stored and resolved, and
// what the editor warns about.

#include "CoreTest.h"
#include "CoverPicture.h"
#include "Files.h"
#include "IniFile.h"
#include "LaunchCommands.h"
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
        {"a section without the key gives [Player]'s",
         "[Player]\nWMP_Path=C:\\wmp.exe\n[player.linux]\nGDivX_Path=vlc\n", System::Linux,
         u"C:\\wmp.exe", true},
        {"a section without the key gives [Player]'s, on Windows too",
         "[Player]\nWMP_Path=C:\\wmp.exe\n[Player.Windows]\nPowerDVD_Path=D:\\p.exe\n",
         System::Windows, u"C:\\wmp.exe", true},
        {"an empty key of the system's section is its own: no player",
         "[Player]\nWMP_Path=C:\\wmp.exe\n[Player.Windows]\nWMP_Path=\n", System::Windows, u"",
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

// The editor writes the nine keys in one replacement, the flags to [Player]; each path where no
// other system's launcher takes it for a program it cannot run, and the other system's paths stay.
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
        {"a new file: the bare name in Linux's section, the empty paths shared", "", System::Linux,
         "[Frame]\nMoviePath=movie.avi\nFrameName=\xAC\x50\xBB\xDA\xAE\xC8\xB5\x7B"
         "\nCoverPic=cover.jpg\n[Player]\nPowerDVD=0\nPowerDVD_Path=\nGDivX=1\nGDivX_Path=\nWMP=1\n"
         "[Player.Linux]\nWMP_Path=mpv\n"},
        // The Windows launcher makes a new file in Windows' own form: UTF-16LE with CR LF, which
        // Windows' profile functions read alike on an English and a Chinese Windows.
        {"a new file made on Windows: UTF-16LE with CR LF", "", System::Windows,
         utf16(u"[Frame]\r\nMoviePath=movie.avi\r\nFrameName=星際旅程\r\nCoverPic=cover.jpg\r\n"
               u"[Player]\r\nPowerDVD=0\r\nPowerDVD_Path=\r\nGDivX=1\r\nGDivX_Path=\r\nWMP=1\r\n"
               u"[Player.Windows]\r\nWMP_Path=mpv\r\n")},
        {"a file with the system's section",
         "[Frame]\r\n[Player]\r\nWMP_Path=C:\\wmp.exe\r\n[Player.Windows]\r\nWMP_Path=D:\\p.exe\r\n"
         "[Player.Linux]\r\nWMP_Path=vlc\r\n",
         System::Linux,
         "[Frame]\r\nMoviePath=movie.avi\r\nFrameName=\xAC\x50\xBB\xDA\xAE\xC8\xB5\x7B\r\n"
         "CoverPic=cover.jpg\r\n[Player]\r\nWMP_Path=C:\\wmp.exe\r\nPowerDVD=0\r\nPowerDVD_Path="
         "\r\nGDivX=1\r\nGDivX_Path=\r\nWMP=1\r\n"
         "[Player.Windows]\r\nWMP_Path=D:\\p.exe\r\n[Player.Linux]\r\nWMP_Path=mpv\r\n"},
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

// One player path saved by one system's editor, as the file then holds it and as the other
// system's launcher reads it: a path only one system can use never reaches the other as a program.
CORE_CASE(aPathSavedOnOneSystemAsTheOtherReadsIt)
{
    struct Case
    {
        const char* name;
        std::string before;
        System savedOn;
        Text saved;
        std::optional<Text> shared; // WMP_Path of [Player] after the save
        std::optional<Text> own;    // WMP_Path of the saving system's section
        Text otherReads;            // what the other system's launcher reads
        bool otherPlaysItsOwn;      // ... and whether it plays with its own default player
    };
    const std::string windowsFile = "[Player]\r\nWMP_Path=C:\\wmp.exe\r\n";
    const Case cases[] = {
        {"Linux, a bare name: Linux's own, Windows plays with its own player", "", System::Linux,
         u"vlc", std::nullopt, u"vlc", u"", true},
        {"Linux, a Linux path beside Windows' path: each keeps its own", windowsFile, System::Linux,
         u"/usr/bin/mpv", u"C:\\wmp.exe", u"/usr/bin/mpv", u"C:\\wmp.exe", false},
        {"Linux, emptied: Linux plays with its own player, Windows keeps its path", windowsFile,
         System::Linux, u"", u"C:\\wmp.exe", u"", u"C:\\wmp.exe", false},
        {"Linux, Windows' path left as it was stays shared", windowsFile, System::Linux,
         u"C:\\wmp.exe", u"C:\\wmp.exe", std::nullopt, u"C:\\wmp.exe", false},
        {"Windows, a drive-letter path: shared, as the original program writes it", "",
         System::Windows, u"C:\\VLC\\vlc.exe", u"C:\\VLC\\vlc.exe", std::nullopt,
         u"C:\\VLC\\vlc.exe", true},
        {"Windows, a bare name: Windows' own, beside the bare name an old Linux editor shared",
         "[Player]\nWMP_Path=mpv\n", System::Windows, u"vlc", u"mpv", u"vlc", u"mpv", false},
        {"Windows, a bare name in a new file: Windows' own", "", System::Windows, u"wmplayer",
         std::nullopt, u"wmplayer", u"", true},
        {"Windows, a path of its own section stays there", "[Player.Windows]\nWMP_Path=x\n",
         System::Windows, u"C:\\y.exe", std::nullopt, u"C:\\y.exe", u"", true},
    };
    for (const Case& c : cases) {
        ROW(c.name);
        TemporaryFolder folder;
        const Text path = folder.file("Launcher.ini");
        if (!c.before.empty())
            writeBytes(path, c.before);
        LauncherSettings settings;
        settings.wmpPath = c.saved;
        writeLauncherSettings(path, settings, c.savedOn);
        const std::string after = readBytes(path);
        CHECK_EQ(iniValue(after, u"Player", u"WMP_Path"), c.shared);
        CHECK_EQ(iniValue(after, playerPathSection(c.savedOn), u"WMP_Path"), c.own);
        CHECK_EQ(readLauncherSettings(path, c.savedOn).wmpPath, c.saved);
        const System other = c.savedOn == System::Linux ? System::Windows : System::Linux;
        CHECK_EQ(readLauncherSettings(path, other).wmpPath, c.otherReads);
        // The other system's launcher: its button plays with a player of its own, never with
        // a program it cannot run.
        writeBytes(folder.file("movie.avi"), "x");
        PlayerPaths paths;
        paths.moviePath = u"movie.avi";
        paths.wmpPath = readLauncherSettings(path, other).wmpPath;
        const LaunchPlan plan = planLaunch(laWMP, paths, folder.asProgramFolder(), u"", other);
        CHECK(plan.refusal.empty());
        CHECK_EQ(plan.command.asDocument, c.otherPlaysItsOwn);
    }
    {
        // The fault of old: a bare name the Linux editor put in [Player] reached Windows, which
        // said "The specified file was not found." Windows finds no such program: its own plays.
        ROW("a bare name an old Linux editor shared, on Windows");
        TemporaryFolder folder;
        writeBytes(folder.file("movie.avi"), "x");
        PlayerPaths paths;
        paths.moviePath = u"movie.avi";
        paths.wmpPath = u"no-such-player-29";
        CHECK(planLaunch(laWMP, paths, folder.asProgramFolder(), u"", System::Windows)
                  .command.asDocument);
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
        {"a bare name Windows finds no program for (saved on Linux)", u"no-such-player-29",
         System::Windows, true},
        {"a Windows program by its extension is Windows' own, found or not",
         u"no-such-player-29.exe", System::Windows, false},
        {"... and so is a batch file", u"no-such-player-29.CMD", System::Windows, false},
        {"a relative Windows path is no bare name", u"players\\vlc.exe", System::Windows, false},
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
    // A bare name this computer has a program for is this system's (looked up as starting it
    // would: the tests run on each system, so each asks its own).
    if (separator == u"\\") {
        ROW("a bare name Windows has a program for");
        CHECK(!namesOtherSystemsProgram(programFolder, u"cmd", System::Windows));
        CHECK(!namesOtherSystemsProgram(programFolder, u"notepad.exe", System::Windows));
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

// Paths from old Windows media name their files with the drive the publisher's computer gave the
// medium: where that drive is not the medium's and the rest names a file of the medium, it is that
// file, on both systems.
CORE_CASE(driveLettersOfOldWindowsMedia)
{
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.path() / "Movie");
    writeBytes(folder.file("Movie/movie.avi"), "x");
    writeBytes(folder.file("cover.jpg"), "x");
    const Text programFolder = folder.asProgramFolder();
    struct Case
    {
        const char* name;
        Text path;
        System system;
        Text read;
    };
    std::vector<Case> cases = {
        {"Linux: the movie of the medium", u"D:\\Movie\\movie.avi", System::Linux,
         u"Movie/movie.avi"},
        {"Linux: forward slashes and a lower-case drive", u"e:/Movie/movie.avi", System::Linux,
         u"Movie/movie.avi"},
        {"Linux: a file the medium lacks stays as written", u"D:\\Movie\\other.avi", System::Linux,
         u"D:\\Movie\\other.avi"},
        {"Linux: a folder of the medium is no file", u"D:\\Movie", System::Linux, u"D:\\Movie"},
        {"Linux: no way out of the medium", u"D:\\..\\" + programFolder + u"cover.jpg",
         System::Linux, u"D:\\..\\" + programFolder + u"cover.jpg"},
        {"Linux: a drive-relative path is left alone", u"D:Movie\\movie.avi", System::Linux,
         u"D:Movie\\movie.avi"},
    };
    if (separator == u"\\") {
        // The medium's own drive, and another one.
        const Text own = programFolder.substr(0, 1);
        const Text other = own == u"Q" || own == u"q" ? Text(u"R") : Text(u"Q");
        cases.push_back({"Windows: another drive's path is the medium's file",
                         other + u":\\Movie\\movie.avi", System::Windows, u"Movie\\movie.avi"});
        cases.push_back({"Windows: a path on the medium's own drive is as written",
                         own + u":\\Movie\\movie.avi", System::Windows,
                         own + u":\\Movie\\movie.avi"});
        cases.push_back({"Windows: another drive's file the medium lacks is as written",
                         other + u":\\Movie\\other.avi", System::Windows,
                         other + u":\\Movie\\other.avi"});
    }
    for (const Case& c : cases) {
        ROW(c.name);
        CHECK_EQ(nativeSettingsPath(programFolder, c.path, c.system), c.read);
    }
    ROW("a cover from the root of another drive");
    CHECK_EQ(coverPathFor(programFolder, u"D:\\cover.jpg", System::Linux),
             programFolder + u"cover.jpg");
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
