// What a launcher button starts, worked out the same way by both launchers, and the messages a
// failure shows.

#include "CommandLine.h"
#include "CoreTest.h"
#include "LaunchCommands.h"
#include "ShellOpen.h"

#include <algorithm>
#include <filesystem>

using namespace coretest;

namespace {

const System here =
    std::filesystem::path::preferred_separator == '/' ? System::Linux : System::Windows;
const Text separator(1, char16_t(std::filesystem::path::preferred_separator));

std::vector<Text> linesOf(const Text& message)
{
    std::vector<Text> lines;
    std::size_t start = 0;
    while (start <= message.size()) {
        const std::size_t end = std::min(message.find(u'\n', start), message.size());
        lines.push_back(message.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

CORE_CASE(messageTable)
{
    CHECK_EQ(ShellErrorText(2), Text(u"The specified file was not found."));
    CHECK_EQ(ShellErrorText(31),
             Text(u"There is no application associated with the given filename extension."));
    for (int code : {1, 4, 6, 7, 9, 10, 12, 25, 33, 42, 1000, -1}) {
        ROW(std::to_string(code));
        CHECK(ShellErrorText(code).empty());
    }
    for (int code : {0, 2, 3, 5, 8, 11, 26, 27, 28, 29, 30, 31, 32}) {
        ROW(std::to_string(code));
        CHECK(!ShellErrorText(code).empty());
    }
}

CORE_CASE(plans)
{
    TemporaryFolder folder;
    writeBytes(folder.file("movie.avi"), "x");
    std::filesystem::create_directory(folder.path() / "players");
    const Text programFolder = folder.asProgramFolder();
    PlayerPaths paths;
    paths.moviePath = u"movie.avi";
    paths.powerDVDPath = u"players" + separator + u"pdvd";
    paths.gDivXPath =
        here == System::Linux ? Text(u"C:\\Players\\divx.exe") : Text(u"/usr/bin/divx");
    // A bare name, of a program this computer has where the system looks one up (Windows).
    paths.wmpPath = here == System::Linux ? Text(u"wmp") : Text(u"cmd");
    const Text list = folder.file("Divx.m3u");

    const LaunchPlan powerDVD = planLaunch(laPowerDVD, paths, programFolder, list, here);
    CHECK(powerDVD.refusal.empty());
    CHECK_EQ(powerDVD.command.file, paths.powerDVDPath);
    CHECK_EQ(powerDVD.command.parameters, list);
    CHECK(!powerDVD.command.asDocument);
    CHECK_EQ(powerDVD.playlistEntry.value_or(u"<none>"), programFolder + u"movie.avi");

    // A program of the other system: the movie goes to this system's own player.
    const LaunchPlan gDivX = planLaunch(laGDivX, paths, programFolder, list, here);
    CHECK(gDivX.command.asDocument);
    CHECK_EQ(gDivX.command.file, programFolder + u"movie.avi");
    CHECK(!gDivX.playlistEntry);

    const LaunchPlan wmp = planLaunch(laWMP, paths, programFolder, list, here);
    CHECK_EQ(wmp.command.file, paths.wmpPath);
    CHECK_EQ(wmp.command.parameters, Text(u"movie.avi")); // exactly as stored
    CHECK_EQ(wmp.key, Text(u"WMP_Path"));

    // The system pack runs whatever the settings hold, with no parameters.
    PlayerPaths nothing;
    const LaunchPlan pack = planLaunch(laSystemPack, nothing, programFolder, list, here);
    CHECK(pack.refusal.empty());
    CHECK_EQ(pack.command.file, programFolder + u"System_Pack" + separator + u"systempack.exe");
    CHECK(pack.command.parameters.empty());
    // ... in its own folder; a player in the program folder.
    CHECK_EQ(pack.workingFolder, programFolder + u"System_Pack" + separator);
    CHECK_EQ(planLaunch(laWMP, paths, programFolder, list, here).workingFolder, programFolder);

    // An empty player path: this system's own player.
    PlayerPaths empty = paths;
    empty.wmpPath.clear();
    CHECK(planLaunch(laWMP, empty, programFolder, list, here).command.asDocument);
}

// A movie that is not there starts nothing; the viewer is told which file and which setting.
// Linux runs the medium's Linux setup program, System_Pack/systempack, where there is one, and
// else systempack.exe, which older media held as a Linux program; Windows always systempack.exe.
// A missing one is named in the message as it was looked for.
CORE_CASE(theSystemPackSetupOfEachSystem)
{
    struct Case
    {
        const char* name;
        System system;
        bool linuxSetup;   // System_Pack/systempack is a file
        bool linuxFolder;  // ... or a folder
        bool windowsSetup; // System_Pack/systempack.exe is a file
        Text runs;
        Text missing; // what a "not found" message says is missing; empty: not asked
    };
    const Case cases[] = {
        {"Linux, both", System::Linux, true, false, true, u"systempack", u""},
        {"Linux, its own alone", System::Linux, true, false, false, u"systempack", u""},
        {"Linux, an older medium's .exe alone", System::Linux, false, false, true,
         u"systempack.exe", u""},
        {"Linux, a folder of its name", System::Linux, false, true, true, u"systempack.exe", u""},
        {"Linux, none", System::Linux, false, false, false, u"systempack.exe",
         u"System_Pack 資料夾裡的 systempack 或 systempack.exe："},
        {"Windows, both", System::Windows, true, false, true, u"systempack.exe", u""},
        {"Windows, none", System::Windows, false, false, false, u"systempack.exe",
         u"System_Pack 資料夾裡的 systempack.exe："},
    };
    for (const Case& c : cases) {
        ROW(c.name);
        TemporaryFolder folder;
        const Text programFolder = folder.asProgramFolder();
        std::filesystem::create_directory(folder.path() / "System_Pack");
        if (c.linuxSetup)
            writeBytes(folder.file("System_Pack/systempack"), "#!/bin/sh\n");
        if (c.linuxFolder)
            std::filesystem::create_directory(folder.path() / "System_Pack" / "systempack");
        if (c.windowsSetup)
            writeBytes(folder.file("System_Pack/systempack.exe"), "MZ");
        const LaunchPlan plan = planLaunch(laSystemPack, {}, programFolder, u"", c.system);
        const Text systemSeparator = c.system == System::Windows ? u"\\" : u"/";
        CHECK_EQ(plan.workingFolder, programFolder + u"System_Pack" + systemSeparator);
        CHECK_EQ(plan.command.file, plan.workingFolder + c.runs);
        CHECK(plan.command.parameters.empty());
        if (!c.missing.empty()) {
            const Text message = launchResultMessage(plan, ShellResult::FileNotFound);
            CHECK(message.find(c.missing) != Text::npos);
        }
    }
}

CORE_CASE(aMissingMovieIsRefused)
{
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.path() / "films");
    const Text programFolder = folder.asProgramFolder();
    struct Case
    {
        const char* name;
        Text movie;
        Text reason;
    };
    const Case cases[] = {
        {"not there", u"不存在.mkv", u"找不到影片檔"},
        {"a folder", u"films", u"是一個資料夾"},
        {"not set", u"", u"沒有設定影片檔"},
    };
    for (const Case& c : cases) {
        ROW(c.name);
        PlayerPaths paths;
        paths.moviePath = c.movie;
        paths.wmpPath = u"player";
        const LaunchPlan plan = planLaunch(laWMP, paths, programFolder, u"", here);
        const std::vector<Text> lines = linesOf(plan.refusal);
        CHECK_EQ(lines.at(0), Text(u"The specified file was not found."));
        CHECK(lines.at(1).find(u"Windows Media Player") != Text::npos);
        CHECK(lines.at(1).find(c.reason) != Text::npos);
        CHECK(std::find(lines.begin(), lines.end(),
                        Text(u"設定：Launcher.ini 的 [Frame] 區段的 MoviePath")) != lines.end());
    }
    // Streams are not files: they are handed on.
    PlayerPaths stream;
    stream.moviePath = u"http://example.invalid/movie.avi";
    stream.wmpPath = u"player";
    CHECK(planLaunch(laWMP, stream, programFolder, u"", here).refusal.empty());
}

// A player setting holds the player's file and nothing else: a folder, or a path with quotes or
// arguments after it, is refused with a message that says what the setting must hold.
CORE_CASE(aPlayerSettingHoldsTheProgramAlone)
{
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.path() / "VLC");
    writeBytes(folder.file("movie.avi"), "movie");
    writeBytes(folder.file("vlc.exe"), "program");
    const Text programFolder = folder.asProgramFolder();
    const Text separator = here == System::Windows ? u"\\" : u"/";
    struct Case
    {
        const char* name;
        Text player;
        Text firstLine; // empty: the player starts
        Text reason;
    };
    const Case cases[] = {
        {"a folder", u"." + separator + u"VLC",
         u"There is no application associated with the given filename extension.",
         u"是一個資料夾，不是程式"},
        {"a program in quotes with an argument", u"\"" + programFolder + u"vlc.exe\" --fullscreen",
         u"The specified file was not found.", u"引號或參數"},
        {"a program with an argument", programFolder + u"vlc.exe --fullscreen",
         u"The specified file was not found.", u"引號或參數"},
        {"a relative program with an argument", u"." + separator + u"vlc.exe -f",
         u"The specified file was not found.", u"引號或參數"},
        {"the program alone starts", u"." + separator + u"vlc.exe", u"", u""},
        {"a missing program is for the shell to report", u"." + separator + u"none.exe -f", u"",
         u""},
    };
    for (const Case& c : cases) {
        ROW(c.name);
        PlayerPaths paths;
        paths.moviePath = u"movie.avi";
        paths.gDivXPath = c.player;
        const LaunchPlan plan = planLaunch(laGDivX, paths, programFolder, u"", here);
        if (c.firstLine.empty()) {
            CHECK(plan.refusal.empty());
            continue;
        }
        const std::vector<Text> lines = linesOf(plan.refusal);
        CHECK_EQ(lines.at(0), c.firstLine);
        CHECK(lines.at(1).find(u"Global DivX Player") != Text::npos);
        CHECK(lines.at(1).find(c.reason) != Text::npos);
        CHECK(std::find(lines.begin(), lines.end(),
                        Text(u"設定：Launcher.ini 的 [Player] 區段的 GDivX_Path")) != lines.end());
        // What the setting must hold, in the message's last line.
        CHECK(lines.back().find(u"只能是播放程式檔案的路徑，不加引號，也不加參數") != Text::npos);
    }
}

// A movie whose path begins with "-" reaches the player as a path no player takes for an
// option: named from the program folder, where the player runs. Other paths go as they are.
CORE_CASE(aMovieLikeAnOptionGoesAsAPath)
{
    TemporaryFolder folder;
    const Text programFolder = folder.asProgramFolder();
    struct Case
    {
        const char* name;
        Text movie;
        Text argument;
    };
    const Case cases[] = {
        {"a dash first", u"-v.avi", u"." + separator + u"-v.avi"},
        {"two dashes first", u"--help.avi", u"." + separator + u"--help.avi"},
        {"a dash and a space", u"-rf movie.avi", u"." + separator + u"-rf movie.avi"},
        {"a dash inside", u"my-movie.avi", u"my-movie.avi"},
    };
    for (const Case& c : cases) {
        ROW(c.name);
        writeBytes(folder.file(utf8FromText(c.movie)), "x");
        PlayerPaths paths;
        paths.moviePath = c.movie;
        // A player Windows looks up by name, but cannot find here: it is still started.
        const Text player = separator == u"\\" ? u"player.exe" : u"player";
        paths.wmpPath = player;
        paths.gDivXPath = player;
        for (const TLaunchAction action : {laWMP, laGDivX}) {
            const LaunchPlan plan = planLaunch(action, paths, programFolder, u"", here);
            CHECK(plan.refusal.empty());
            CHECK_EQ(plan.command.parameters, c.argument);
        }
    }
}

CORE_CASE(failureMessages)
{
    TemporaryFolder folder;
    writeBytes(folder.file("movie.avi"), "x");
    const Text programFolder = folder.asProgramFolder();
    PlayerPaths paths;
    paths.moviePath = u"movie.avi";
    paths.wmpPath = u"players" + separator + u"wmp";
    const LaunchPlan plan = planLaunch(laWMP, paths, programFolder, u"", here);
    CHECK_EQ(launchResultMessage(plan, ShellResult::Success), Text());
    CHECK_EQ(launchResultMessage(plan, 42), Text());
    const std::vector<Text> lines = linesOf(launchResultMessage(plan, ShellResult::FileNotFound));
    CHECK_EQ(lines.size(), std::size_t(5));
    CHECK_EQ(lines.at(0), Text(u"The specified file was not found."));
    CHECK_EQ(lines.at(1),
             Text(u"按下「Windows Media Player」時無法啟動播放程式：找不到這個檔案。"));
    CHECK_EQ(lines.at(2),
             u"檔案：" + programFolder + paths.wmpPath + u"（設定值「" + paths.wmpPath + u"」）");
    CHECK_EQ(lines.at(3), Text(u"設定：Launcher.ini 的 [Player] 區段的 WMP_Path"));
    CHECK_EQ(
        lines.at(4),
        Text(u"請在「INI 編輯器」中重新選擇「Windows Media Player」的播放程式，或取消勾選它。"));

    // The key is named in the section it was read from: the system's own where that has it.
    const std::string ownSection =
        here == System::Linux ? "[Player.Linux]\n" : "[Player.Windows]\n";
    writeBytes(folder.file("Launcher.ini"), ownSection + "WMP_Path=x\n");
    const std::vector<Text> own = linesOf(launchResultMessage(plan, ShellResult::FileNotFound));
    CHECK_EQ(own.at(3),
             u"設定：Launcher.ini 的 [" + playerPathSection(here) + u"] 區段的 WMP_Path");
    writeBytes(folder.file("Launcher.ini"), ownSection + "GDivX_Path=x\n");
    const std::vector<Text> shared = linesOf(launchResultMessage(plan, ShellResult::FileNotFound));
    CHECK_EQ(shared.at(3), Text(u"設定：Launcher.ini 的 [Player] 區段的 WMP_Path"));

    PlayerPaths none;
    const LaunchPlan pack = planLaunch(laSystemPack, none, programFolder, u"", here);
    const std::vector<Text> packLines =
        linesOf(launchResultMessage(pack, ShellResult::AccessDenied));
    CHECK_EQ(packLines.at(0), Text(u"The operating system denied access to the specified file."));
    CHECK(packLines.at(1).find(u"系統套件") != Text::npos);
    CHECK(packLines.back().find(u"System_Pack") != Text::npos);
    // The setup's place is the medium's, named by no setting.
    for (const Text& line : packLines) {
        CHECK(line.find(u"設定值") == Text::npos);
        CHECK(line.find(u"設定：") == Text::npos);
    }
    const std::vector<Text> missingPack =
        linesOf(launchResultMessage(pack, ShellResult::FileNotFound));
    CHECK_EQ(missingPack.at(2), u"檔案：" + pack.command.file);
}

// Each message names what the viewer pressed and what really failed, and offers the editor only
// to a viewer who can save the settings: a disc's viewer is told what they can do instead.
CORE_CASE(messagesSpeakToTheViewer)
{
    TemporaryFolder folder;
    writeBytes(folder.file("movie.avi"), "x");
    const Text programFolder = folder.asProgramFolder();
    const Text settingsFile = folder.file("Launcher.ini");
    writeBytes(settingsFile, "[Frame]\nMoviePath=movie.avi\n");
    const auto contains = [](const std::vector<Text>& lines, TextView part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const Text& line) { return line.find(part) != Text::npos; });
    };
    PlayerPaths paths;
    paths.moviePath = u"movie.avi";
    paths.wmpPath = u"players" + separator + u"wmp";
    PlayerPaths noPlayer;
    noPlayer.moviePath = u"movie.avi";
    PlayerPaths noMovie;
    noMovie.moviePath = u"gone.avi";

    {
        ROW("the ▶ names the ▶ and the player it started");
        const LaunchPlan play = planLaunch(laWMP, paths, programFolder, u"", here, true);
        const std::vector<Text> lines =
            linesOf(launchResultMessage(play, ShellResult::FileNotFound));
        CHECK_EQ(lines.at(1),
                 Text(u"按下「▶」時無法啟動「Windows Media Player」的播放程式：找不到這個檔案。"));
    }
    {
        ROW("the ▶ with no player of this system speaks of no player button");
        const LaunchPlan play = planLaunch(laPowerDVD, noPlayer, programFolder, u"", here, true);
        const std::vector<Text> lines =
            linesOf(launchResultMessage(play, ShellResult::NoAssociation));
        CHECK(lines.at(1).find(u"按下「▶」時，沒有設定這台電腦可用的播放程式") == 0);
        CHECK(lines.at(1).find(u"PowerDVD") == Text::npos);
    }
    {
        ROW("no player found blames the player's setting, not the movie's");
        const LaunchPlan plan = planLaunch(laWMP, noPlayer, programFolder, u"", here);
        const std::vector<Text> lines =
            linesOf(launchResultMessage(plan, ShellResult::NoAssociation));
        CHECK(!contains(lines, u"MoviePath"));
        CHECK(contains(lines, u"設定：Launcher.ini 的 [Player] 區段的 WMP_Path"));
        CHECK(contains(lines, u"安裝影片播放程式"));
    }
    {
        ROW("a movie the ▶ cannot find names the ▶");
        const LaunchPlan plan = planLaunch(laPowerDVD, noMovie, programFolder, u"", here, true);
        CHECK(linesOf(plan.refusal).at(1).find(u"按下「▶」時無法播放") == 0);
    }

    // The same failures where the settings cannot be saved (a disc): no editor, something to do.
    std::filesystem::permissions(std::filesystem::path(settingsFile),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    const std::vector<std::vector<Text>> readOnly = {
        linesOf(launchResultMessage(planLaunch(laWMP, paths, programFolder, u"", here),
                                    ShellResult::FileNotFound)),
        linesOf(launchResultMessage(planLaunch(laWMP, noPlayer, programFolder, u"", here),
                                    ShellResult::NoAssociation)),
        linesOf(planLaunch(laWMP, noMovie, programFolder, u"", here).refusal),
    };
    for (const std::vector<Text>& lines : readOnly) {
        ROW("read-only: " + show(lines.at(1)));
        CHECK(!contains(lines, u"INI 編輯器"));
        CHECK(lines.back().find(u"請") != Text::npos);
    }
    std::filesystem::permissions(std::filesystem::path(settingsFile),
                                 std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

CORE_CASE(playlistEntries)
{
    CHECK_EQ(playlistEntry(u"/media/disc/", u"films/a b.avi", System::Linux),
             Text(u"/media/disc/films/a b.avi"));
    CHECK_EQ(playlistEntry(u"/media/disc/", u"../x/./a.avi", System::Linux),
             Text(u"/media/x/a.avi"));
    CHECK_EQ(playlistEntry(u"/media/disc/", u"/home/a.avi", System::Linux), Text(u"/home/a.avi"));
    CHECK_EQ(playlistEntry(u"E:\\", u"films\\a.avi", System::Windows), Text(u"E:\\films\\a.avi"));
    CHECK_EQ(playlistEntry(u"E:\\", u"D:\\a.avi", System::Windows), Text(u"D:\\a.avi"));
    CHECK_EQ(playlistEntry(u"E:\\", u"", System::Windows), Text());
}

// An argument as Windows hands it to a program: one command-line text that the program splits
// itself, by the rules of CommandLineToArgvW (tested against the system's own splitting, in a
// started program, by tst_win32_platform).
CORE_CASE(commandLineArguments)
{
    const struct
    {
        const char* name;
        Text argument;
        Text quoted;
    } rows[] = {
        {"a plain name", u"movie.avi", u"\"movie.avi\""},
        {"blanks", u"My Movies\\Tom & Jerry (2024).avi", u"\"My Movies\\Tom & Jerry (2024).avi\""},
        {"a tab", u"a\tb", u"\"a\tb\""},
        {"a quote", u"say \"hi\"", u"\"say \\\"hi\\\"\""},
        {"backslashes before a quote", u"a\\\\\"b", u"\"a\\\\\\\\\\\"b\""},
        {"a trailing backslash", u"C:\\Films\\", u"\"C:\\Films\\\\\""},
        {"two trailing backslashes", u"\\\\server\\\\", u"\"\\\\server\\\\\\\\\""},
        {"backslashes inside stay single", u"C:\\a\\\\b", u"\"C:\\a\\\\b\""},
        {"empty", u"", u"\"\""},
        {"Chinese", u"影片\\星際 旅程.avi", u"\"影片\\星際 旅程.avi\""},
    };
    for (const auto& row : rows) {
        ROW(row.name);
        CHECK_EQ(quotedCommandLineArgument(row.argument), row.quoted);
    }

    const struct
    {
        const char* name;
        Text program;
        bool batch;
    } programs[] = {
        {"a .cmd file", u"C:\\p\\play.cmd", true},
        {"a .BAT file", u"C:\\p\\PLAY.BAT", true},
        {"trailing dots and blanks, which Windows drops", u"C:\\p\\play.cmd. .", true},
        {"a program", u"C:\\p\\play.exe", false},
        {"a name that only ends in cmd", u"C:\\p\\playcmd", false},
        {"no name", u"", false},
    };
    for (const auto& row : programs) {
        ROW(row.name);
        CHECK_EQ(runsThroughCommandInterpreter(row.program), row.batch);
    }
}

// A batch file is run by cmd.exe, which expands "%" and reads on after a quote also inside
// quotes: a player that is one does not get a movie path it would run as commands.
CORE_CASE(batchFilePlayers)
{
    TemporaryFolder folder;
    const Text programFolder = folder.asProgramFolder();
    const struct
    {
        const char* name;
        Text movie;
        Text player;
        bool refused;
    } rows[] = {
        {"blanks, & and brackets are plain text inside quotes", u"Tom & Jerry (2024).avi",
         u"players\\play.cmd", false},
        {"a percent sign is expanded", u"100%PATH%.avi", u"players\\play.cmd", true},
        {"an exclamation mark is expanded", u"Wow!.avi", u"players\\PLAY.BAT", true},
        {"a batch file named with a trailing dot", u"50%.avi", u"players\\play.cmd.", true},
        {"a program takes any path", u"100%PATH%.avi", u"players\\play.exe", false},
    };
    for (const auto& row : rows) {
        ROW(row.name);
        writeBytes(programFolder + row.movie, "x");
        PlayerPaths paths;
        paths.moviePath = row.movie;
        paths.gDivXPath = row.player;
        const LaunchPlan plan = planLaunch(laGDivX, paths, programFolder, u"", System::Windows);
        CHECK_EQ(!plan.refusal.empty(), row.refused);
        if (row.refused) {
            const std::vector<Text> lines = linesOf(plan.refusal);
            CHECK_EQ(lines.at(0), ShellErrorText(ShellResult::AccessDenied));
            CHECK(lines.at(1).find(u"批次檔") != Text::npos);
            CHECK_EQ(lines.at(2), u"路徑：" + row.movie);
        }
    }
    // The list file's path is PowerDVD's argument.
    writeBytes(programFolder + u"movie.avi", "x");
    PlayerPaths paths;
    paths.moviePath = u"movie.avi";
    paths.powerDVDPath = u"players\\pdvd.cmd";
    CHECK(planLaunch(laPowerDVD, paths, programFolder, u"C:\\Users\\A B\\Temp\\Divx.m3u",
                     System::Windows)
              .refusal.empty());
    CHECK(!planLaunch(laPowerDVD, paths, programFolder, u"C:\\Users\\100%\\Temp\\Divx.m3u",
                      System::Windows)
               .refusal.empty());
}
