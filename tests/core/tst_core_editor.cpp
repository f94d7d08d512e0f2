// What the settings editor of both launchers tells a publisher before a save, how it shows
// paths, and which player the skin's ▶ starts: the words and rules live in the core, so both
// launchers say and do the same.

#include "CoreTest.h"
#include "LaunchCommands.h"
#include "LauncherSettings.h"
#include "ShellOpen.h"

#include <filesystem>

using namespace coretest;

namespace {

#ifdef _WIN32
constexpr System here = System::Windows;
const Text separator = u"\\";
#else
constexpr System here = System::Linux;
const Text separator = u"/";
#endif

// The lines of a warning between its first line and the question that ends it.
std::vector<Text> warningLines(const Text& message)
{
    std::vector<Text> lines;
    std::size_t start = 0;
    while (start <= message.size()) {
        const std::size_t end = std::min(message.find(u'\n', start), message.size());
        lines.emplace_back(message.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() < 3)
        return {};
    return std::vector<Text>(lines.begin() + 1, lines.end() - 2);
}

// What follows a file outside the medium's folder.
const Text outsideWords = u8("不在光碟或隨身碟的資料夾裡，觀眾的電腦上不會有這個檔案。請把它複製到"
                             "這個資料夾裡，再重新選擇。");
const Text notFoundByName = u8("」；觀眾的電腦上也要有它才能播放。");

std::string show(const std::vector<Text>& lines)
{
    std::string out = "{";
    for (const Text& line : lines)
        out += " " + coretest::show(line);
    return out + " }";
}

} // namespace

// The movie and the cover: missing, a folder, outside the medium (also by "..", which leaves the
// medium's folder as surely as a full path does), or in place.
CORE_CASE(movieAndCoverWarnings)
{
    TemporaryFolder top;
    std::filesystem::create_directories(top.path() / "medium" / "sub");
    writeBytes(top.file("medium") + separator + u"movie.avi", "a movie");
    writeBytes(top.file("medium") + separator + u"cover.jpg", "a cover");
    writeBytes(top.file("outside.avi"), "a movie elsewhere");
    const Text folder = top.file("medium") + separator;

    const struct
    {
        const char* name;
        Text movie;
        Text cover;
        std::vector<Text> lines;
    } rows[] = {
        {"both in place", u"movie.avi", u"cover.jpg", {}},
        {"both in place, by their full paths", folder + u"movie.avi", folder + u"cover.jpg", {}},
        {"a path through a subfolder stays inside",
         u"sub" + separator + u".." + separator + u"movie.avi",
         u"",
         {}},
        {"a stream's address is not looked for", u"http://example.invalid/movie", u"", {}},
        {"missing movie, named as typed and as looked for",
         u"none.avi",
         u"",
         {u8("・影片位置：找不到「none.avi」（") + folder + u8("none.avi）。")}},
        {"missing cover by its full path",
         u"movie.avi",
         folder + u"none.jpg",
         {u8("・封套圖片：找不到「") + folder + u8("none.jpg」。")}},
        {"movie that is a folder",
         u"sub",
         u"",
         {u8("・影片位置：「sub」（") + folder + u8("sub）是一個資料夾，不是檔案。")}},
        {"movie outside the medium",
         top.file("outside.avi"),
         u"",
         {u8("・影片位置：「") + top.file("outside.avi") + u8("」") + outsideWords}},
        {"movie above the medium's folder",
         u".." + separator + u"outside.avi",
         u"",
         {u8("・影片位置：「..") + separator + u8("outside.avi」（") + folder + u".." + separator +
          u8("outside.avi）") + outsideWords}},
        {"no movie while players are enabled",
         u"",
         u"",
         {u8("・影片位置：沒有設定影片檔，播放按鈕不會播放任何東西。")}},
    };
    for (const auto& row : rows) {
        ROW(row.name);
        LauncherSettings settings;
        settings.moviePath = row.movie;
        settings.coverPic = row.cover;
        const std::vector<Text> lines = warningLines(settingsWarnings(settings, folder, here));
        if (lines != row.lines)
            fail(__FILE__, __LINE__, "lines " + show(lines) + "\n    expected " + show(row.lines));
    }

    // No movie while every player is off plays nothing either way: nothing to say.
    LauncherSettings off;
    off.powerDVD = off.gDivX = off.wmp = false;
    CHECK_EQ(settingsWarnings(off, folder, here), Text());
}

// A cover of other proportions than the place both launchers show it in is stretched out of
// shape: the editor says the size it has and the size it is shown at.
CORE_CASE(coverShapeWarning)
{
    TemporaryFolder medium;
    writeBytes(medium.file("landscape.jpg"), dataFile("../fuzz/corpus/jpeg/baseline.jpg"));
    writeBytes(medium.file("cover.jpg"), dataFile("../../demo/cover.jpg"));
    writeBytes(medium.file("square.jpg"), dataFile("../fuzz/corpus/jpeg/cmyk.jpg"));
    writeBytes(medium.file("broken.jpg"), "no JPEG at all");
    const struct
    {
        const char* name;
        Text cover;
        std::vector<Text> lines;
    } rows[] = {
        {"a cover of the shown size is not mentioned", u"cover.jpg", {}},
        {"a wider cover is stretched, and the editor says both sizes",
         u"landscape.jpg",
         {u8("・封套圖片：「landscape.jpg」是 16 × 12 像素，會拉成 301 × 319 像素顯示，比例不同，"
             "圖會變形。請準備 301 × 319 像素（高解析度螢幕用 602 × 638）的圖片。")}},
        {"a square cover, stretched by 6 %, is not mentioned", u"square.jpg", {}},
        {"a file that is no picture is left to the launcher's own message", u"broken.jpg", {}},
    };
    for (const auto& row : rows) {
        ROW(row.name);
        LauncherSettings settings;
        settings.moviePath = u"cover.jpg"; // any file: the movie is not what is looked at here
        settings.coverPic = row.cover;
        const std::vector<Text> lines =
            warningLines(settingsWarnings(settings, medium.asProgramFolder(), here));
        if (lines != row.lines)
            fail(__FILE__, __LINE__, "lines " + show(lines) + "\n    expected " + show(row.lines));
    }
}

// The players: only enabled ones with a path of this system are looked at; a bare name is looked
// up as a command, a path as a file.
CORE_CASE(playerWarnings)
{
    TemporaryFolder medium;
    writeBytes(medium.file("movie.avi"), "a movie");
    writeBytes(medium.file("play.sh"), "#!/bin/sh\n");
    std::filesystem::create_directories(medium.path() / "players");
    const Text folder = medium.asProgramFolder();
#ifdef _WIN32
    const Text onPath = u"cmd.exe";
#else
    const Text onPath = u"sh";
#endif

    const struct
    {
        const char* name;
        bool enabled;
        Text path;
        std::vector<Text> lines;
    } rows[] = {
        {"empty: the system's own player", true, u"", {}},
        {"disabled, whatever its path", false, u"none.sh", {}},
        {"in the medium's folder", true, u"." + separator + u"play.sh", {}},
        // Linux takes a bare name from the medium's folder when PATH has none; Windows never
        // does, since a copy of the medium in a Downloads folder lies beside anything.
        {"a bare name of a file in the medium's folder", true, u"play.sh",
         here == System::Linux
             ? std::vector<Text>{}
             : std::vector<Text>{u8("・Global DivX Player：這台電腦上找不到程式「play.sh") +
                                 notFoundByName +
                                 u8("光碟或隨身碟上的播放程式請寫成「.\\play.sh」。")}},
        {"a command found on this computer", true, onPath, {}},
        {"a command found nowhere",
         true,
         u"no-such-player-here",
         {u8("・Global DivX Player：這台電腦上找不到程式「no-such-player-here") + notFoundByName}},
        {"a path that names nothing",
         true,
         u"players" + separator + u"none",
         {u8("・Global DivX Player：找不到播放程式「players") + separator + u8("none」（") +
          folder + u"players" + separator + u8("none）。")}},
        {"a folder",
         true,
         u"players" + separator,
         {u8("・Global DivX Player：「players") + separator + u8("」（") + folder + u"players" +
          separator + u8("）是一個資料夾，不是播放程式。")}},
    };
    for (const auto& row : rows) {
        ROW(row.name);
        LauncherSettings settings;
        settings.moviePath = u"movie.avi";
        settings.gDivX = row.enabled;
        settings.gDivXPath = row.path;
        const std::vector<Text> lines = warningLines(settingsWarnings(settings, folder, here));
        if (lines != row.lines)
            fail(__FILE__, __LINE__, "lines " + show(lines) + "\n    expected " + show(row.lines));
    }
}

// The whole message: what it is about, a line a fault in the order of the editor's fields, and
// the question with the answer that goes back.
CORE_CASE(warningMessage)
{
    TemporaryFolder medium;
    const Text folder = medium.asProgramFolder();
    LauncherSettings settings;
    settings.moviePath = u"none.avi";
    settings.coverPic = u"none.jpg";
    settings.wmpPath = u"no-such-player-here";
    CHECK_EQ(
        settingsWarnings(settings, folder, here),
        u8("有些設定在觀眾的電腦上可能無法使用：\n・影片位置：找不到「none.avi」（") + folder +
            u8("none.avi）。\n・封套圖片：找不到「none.jpg」（") + folder +
            u8("none.jpg）。\n・Windows Media Player：這台電腦上找不到程式「no-such-player-here") +
            notFoundByName + u8("\n\n仍要儲存嗎？按「返回」可以繼續修改。"));
    CHECK_EQ(Text(backToEditingAnswer), u8("返回"));
    CHECK_EQ(Text(saveAnywayAnswer), u8("儲存"));
}

// Paths as the editor shows them: inside the medium relative to it (a program of this system's
// kind kept off PATH), elsewhere and relative ones as they are.
CORE_CASE(shownPaths)
{
    TemporaryFolder medium;
    writeBytes(medium.file("movie.avi"), "a movie");
    const Text folder = medium.asProgramFolder();
    const Text programInFolder = here == System::Linux ? u"./play.sh" : u".\\play.sh";
    const struct
    {
        const char* name;
        Text path;
        bool isProgram;
        Text shown;
    } rows[] = {
        {"a file of the medium", folder + u"movie.avi", false, u"movie.avi"},
        {"a program of the medium", folder + u"play.sh", true, programInFolder},
        {"relative, as typed", u"sub" + separator + u"movie.avi", false,
         u"sub" + separator + u"movie.avi"},
        {"a bare program name, as typed", u"mpv", true, u"mpv"},
        {"empty", u"", false, u""},
    };
    for (const auto& row : rows) {
        ROW(row.name);
        CHECK_EQ(shownSettingsPath(folder, row.path, row.isProgram, here), row.shown);
    }
}

// The ▶ of the skin's bottom bar starts the first enabled player, in the order of the buttons.
CORE_CASE(playStartsTheFirstEnabledPlayer)
{
    const struct
    {
        bool powerDVD, gDivX, wmp;
        std::optional<TLaunchAction> started;
    } rows[] = {
        {true, true, true, laPowerDVD},      {false, true, true, laGDivX},
        {false, false, true, laWMP},         {true, false, false, laPowerDVD},
        {false, false, false, std::nullopt},
    };
    for (const auto& row : rows) {
        ROW(std::to_string(row.powerDVD) + std::to_string(row.gDivX) + std::to_string(row.wmp));
        const auto started = firstEnabledPlayer(row.powerDVD, row.gDivX, row.wmp);
        CHECK(started == row.started);
    }
}

// A player given by its bare name is a command: what the editor says of it.
CORE_CASE(commandNoteSaysWhereTheCommandIsFound)
{
#ifdef _WIN32
    const Text onPath = u"cmd.exe";
#else
    const Text onPath = u"sh";
#endif
    const Text lookedUp =
        u8("」是一個指令：按下播放按鈕時，會在系統的程式路徑（PATH）中尋找它。\n");
    const Text viewers = u8("\n觀眾的電腦上也要裝有它才能播放。");
    CHECK_EQ(commandNote(u"no-such-player-here"),
             u8("「no-such-player-here") + lookedUp + u8("這台電腦上找不到它。") + viewers);
    CHECK_EQ(commandNote(onPath), u8("「") + onPath + lookedUp + u8("這台電腦上找到的是：") +
                                      findProgram(onPath) + viewers);
    CHECK(!findProgram(onPath).empty());
}
