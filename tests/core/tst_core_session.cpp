// One launcher session, as both front ends drive it: a launch with its double-click guard and its
// message, a save with its question and what it writes, and the names a screen reader hears. The
// programs are "started" by a fake that records what it was asked and answers a chosen code.

#include "CoreTest.h"
#include "IniFile.h"
#include "LauncherError.h"
#include "LauncherSession.h"
#include "Messages.h"
#include "ProgramFolder.h"
#include "ShellOpen.h"

#include <filesystem>
#include <new>
#include <stdexcept>

using namespace coretest;
using namespace std::chrono_literals;

namespace {

const System here =
    std::filesystem::path::preferred_separator == '/' ? System::Linux : System::Windows;
const Text separator(1, char16_t(std::filesystem::path::preferred_separator));

class FakeStarter : public LaunchStarter
{
public:
    int open(const LaunchCommand& command, TextView workingFolder) override
    {
        opened.push_back(command);
        folders.emplace_back(workingFolder);
        return answer;
    }
    bool writeList(TextView path, TextView entry) override
    {
        lists.push_back(Text(path) + u"=" + Text(entry));
        return true;
    }
    Text listPath() override { return list; }

    int answer = ShellResult::Success;
    Text list;
    std::vector<LaunchCommand> opened;
    std::vector<Text> folders;
    std::vector<Text> lists;
};

// A program folder of the case's own, set for the session while it lives.
struct ProgramFolderScope
{
    TemporaryFolder folder;
    ProgramFolderScope() { setProgramFolder(folder.asProgramFolder()); }
    ~ProgramFolderScope() { setProgramFolder(u""); }
    Text path(const std::string& name) const { return folder.file(name); }
};

} // namespace

CORE_CASE(loadReadsTheSettingsWithTheCoverInFull)
{
    ProgramFolderScope scope;
    writeBytes(scope.path("Launcher.ini"),
               "[Frame]\nFrameName=Title\nMoviePath=movie.avi\nCoverPic=cover.jpg\n"
               "[Player]\nGDivX=0\nWMP_Path=wmp\n");
    LauncherSession session(here);
    const LauncherSettings& loaded = session.load();
    CHECK_EQ(loaded.frameName, Text(u"Title"));
    CHECK_EQ(loaded.moviePath, Text(u"movie.avi"));
    CHECK_EQ(loaded.coverPic, scope.folder.asProgramFolder() + u"cover.jpg");
    CHECK_EQ(loaded.wmpPath, Text(u"wmp"));
    CHECK(loaded.powerDVD);
    CHECK(!loaded.gDivX);
    CHECK(session.playAction() == std::optional(laPowerDVD));
}

CORE_CASE(launchStartsThePlanAndGuardsAgainstADoubleClick)
{
    ProgramFolderScope scope;
    writeBytes(scope.path("movie.avi"), "x");
    FakeStarter starter;
    starter.list = scope.path("Divx.m3u");
    LauncherSession session(here, &starter);
    LauncherSettings settings;
    settings.moviePath = u"movie.avi";
    // A player looked up by name, which Windows knows by its extension.
    const Text wmp = separator == u"\\" ? u"wmp.exe" : u"wmp";
    settings.wmpPath = wmp;
    settings.powerDVDPath = u"players" + separator + u"pdvd";
    session.setSettings(settings);
    const auto start = std::chrono::steady_clock::now();

    const LaunchOutcome first = session.launch(laWMP, start);
    CHECK(!first.ignoredAsDoubleClick);
    CHECK(first.started.has_value());
    CHECK_EQ(first.started.value_or(LaunchCommand{}).file, wmp);
    CHECK_EQ(first.started.value_or(LaunchCommand{}).parameters, Text(u"movie.avi"));
    CHECK_EQ(first.result, ShellResult::Success);
    CHECK_EQ(first.message, Text());
    CHECK_EQ(starter.folders.at(0), scope.folder.asProgramFolder());

    // Within a second the same button starts nothing and says nothing; another button starts.
    struct Press
    {
        const char* name;
        TLaunchAction action;
        std::chrono::milliseconds after;
        bool ignored;
    };
    const Press presses[] = {
        {"the same button at once", laWMP, 0ms, true},
        {"the same button 999 ms on", laWMP, 999ms, true},
        {"another button at once", laSystemPack, 0ms, false},
        {"the same button a second on", laWMP, 1000ms, false},
    };
    for (const Press& press : presses) {
        ROW(press.name);
        const std::size_t before = starter.opened.size();
        const LaunchOutcome outcome = session.launch(press.action, start + press.after);
        CHECK_EQ(outcome.ignoredAsDoubleClick, press.ignored);
        CHECK_EQ(starter.opened.size(), before + (press.ignored ? 0 : 1));
        CHECK_EQ(outcome.started.has_value(), !press.ignored);
    }

    // PowerDVD gets the list, written before it starts.
    session.launch(laPowerDVD, start);
    CHECK_EQ(starter.lists.size(), std::size_t(1));
    CHECK_EQ(starter.lists.at(0),
             starter.list + u"=" + scope.folder.asProgramFolder() + u"movie.avi");
    CHECK_EQ(starter.opened.back().parameters, starter.list);
}

CORE_CASE(aFailedLaunchSaysWhyAndArmsNothing)
{
    ProgramFolderScope scope;
    writeBytes(scope.path("movie.avi"), "x");
    FakeStarter starter;
    starter.answer = ShellResult::FileNotFound;
    LauncherSession session(here, &starter);
    LauncherSettings settings;
    settings.moviePath = u"movie.avi";
    // A player looked up by name, which Windows knows by its extension.
    const Text wmp = separator == u"\\" ? u"wmp.exe" : u"wmp";
    settings.wmpPath = wmp;
    session.setSettings(settings);
    const auto start = std::chrono::steady_clock::now();

    const LaunchOutcome failed = session.launch(laWMP, start);
    CHECK_EQ(failed.result, ShellResult::FileNotFound);
    CHECK_EQ(failed.message.substr(0, 33), Text(u"The specified file was not found."));
    // Trying again after the message starts at once.
    starter.answer = ShellResult::Success;
    const LaunchOutcome again = session.launch(laWMP, start + 10ms);
    CHECK(!again.ignoredAsDoubleClick);
    CHECK_EQ(starter.opened.size(), std::size_t(2));
    CHECK_EQ(again.message, Text());

    // A movie that is not there starts nothing and says which file.
    settings.moviePath = u"gone.avi";
    session.setSettings(settings);
    const LaunchOutcome refused = session.launch(laGDivX, start);
    CHECK(!refused.started);
    CHECK_EQ(starter.opened.size(), std::size_t(2));
    CHECK(refused.message.find(u"gone.avi") != Text::npos);
}

CORE_CASE(saveAsksFirstThenWritesPathsRelativeToTheMedium)
{
    ProgramFolderScope scope;
    const Text folder = scope.folder.asProgramFolder();
    const Text ini = scope.path("Launcher.ini");
    writeBytes(ini, "[Frame]\nFrameName=Old\n");
    LauncherSession session(here);
    session.load();

    LauncherSettings edited = session.settings();
    edited.frameName = u8("星際旅程");
    edited.moviePath = folder + u"missing.avi";
    edited.coverPic = u"cover.jpg";
    // A movie that is not there: the question comes first, and going back writes nothing.
    std::vector<Text> asked;
    const auto answer = [&asked](bool saveAnyway) {
        return [&asked, saveAnyway](const Text& question) {
            asked.push_back(question);
            return saveAnyway;
        };
    };
    const SaveOutcome back = session.save(edited, answer(false));
    CHECK(!back.saved);
    CHECK_EQ(asked.size(), std::size_t(1));
    CHECK(back.question.find(u"missing.avi") != Text::npos);
    CHECK_EQ(back.question, asked.at(0));
    CHECK_EQ(readBytes(ini), std::string("[Frame]\nFrameName=Old\n"));
    CHECK_EQ(session.settings().frameName, Text(u"Old"));

    // Saved anyway: the movie on the medium is stored relative to it, the launcher keeps it as
    // typed, and finds the cover as the next start will.
    const SaveOutcome saved = session.save(edited, answer(true));
    CHECK(saved.saved);
    CHECK_EQ(asked.size(), std::size_t(2));
    CHECK_EQ(saved.subsetTitle, u8("星際旅程"));
    const IniContent written(readBytes(ini));
    CHECK(written.value(u"Frame", u"MoviePath") == std::optional<Text>(u"missing.avi"));
    CHECK(written.value(u"Frame", u"CoverPic") == std::optional<Text>(u"cover.jpg"));
    CHECK_EQ(session.settings().moviePath, folder + u"missing.avi");
    CHECK_EQ(session.settings().coverPic, folder + u"cover.jpg");
    CHECK_EQ(session.settings().frameName, u8("星際旅程"));

    // Settings without warnings are written at once.
    writeBytes(scope.path("movie.avi"), "x");
    edited.moviePath = u"movie.avi";
    edited.coverPic.clear();
    const SaveOutcome direct = session.save(edited, answer(false));
    CHECK(direct.saved);
    CHECK(direct.question.empty());
    CHECK_EQ(asked.size(), std::size_t(2));

    // The editor shows the medium's paths relative to it.
    LauncherSettings absolute = edited;
    absolute.moviePath = folder + u"movie.avi";
    session.setSettings(absolute);
    CHECK_EQ(session.shownInEditor().moviePath, Text(u"movie.avi"));
}

CORE_CASE(aFailedSaveRaisesAndKeepsTheLaunchersSettings)
{
    ProgramFolderScope scope;
    // A folder where the settings file should be: no write can replace it.
    std::filesystem::create_directory(scope.folder.path() / "Launcher.ini");
    LauncherSession session(here);
    LauncherSettings before;
    before.frameName = u"Before";
    session.setSettings(before);
    LauncherSettings edited;
    edited.frameName = u"After";
    edited.powerDVD = edited.gDivX = edited.wmp = false;
    bool raised = false;
    try {
        session.save(edited, [](const Text&) { return true; });
    } catch (const LauncherError&) {
        raised = true;
    }
    CHECK(raised);
    CHECK_EQ(session.settings().frameName, Text(u"Before"));
}

CORE_CASE(namesAScreenReaderHears)
{
    struct Case
    {
        SpokenControl control;
        Text name;
        Text description;
    };
    const Case cases[] = {
        {SpokenControl::PowerDVD, u"Cyberlink PowerDVD", u"用 Cyberlink PowerDVD 播放影片"},
        {SpokenControl::GDivX, u"Global DivX Player", u"用 Global DivX Player 播放影片"},
        {SpokenControl::WMP, u"Windows Media Player", u"用 Windows Media Player 播放影片"},
        {SpokenControl::SystemPack, u"安裝系統套件", u"執行系統套件的安裝程式"},
        {SpokenControl::IniEdit, u"INI 編輯器", u"編輯 Launcher.ini 設定"},
        {SpokenControl::CloseBtn, u"關閉", u"關閉啟動程式"},
        {SpokenControl::PlayBtn, u"播放", u"播放影片"},
    };
    for (const Case& c : cases) {
        ROW(utf8FromText(c.name));
        CHECK_EQ(spokenName(c.control).name, c.name);
        CHECK_EQ(spokenName(c.control).description, c.description);
    }
    // The ▶ says which player it starts.
    CHECK_EQ(spokenName(SpokenControl::PlayBtn, laGDivX).description,
             Text(u"用 Global DivX Player 播放影片"));

    LauncherSession session(here);
    CHECK_EQ(session.windowName(u"Launcher"), Text(u"Launcher"));
    CHECK_EQ(session.coverName(), Text(u"封套"));
    LauncherSettings titled;
    titled.frameName = u8("星際旅程");
    session.setSettings(titled);
    CHECK_EQ(session.windowName(u"Launcher"), u8("星際旅程 - Launcher"));
    CHECK_EQ(session.coverName(), u8("星際旅程 封套"));
}

CORE_CASE(theSubsetServesTheFirstPaintOnlyWhenItHoldsTheTitle)
{
    ProgramFolderScope scope;
    writeBytes(scope.path("Launcher.ini"), "[Frame]\nFrameName=Title\n");
    struct Case
    {
        const char* name;
        const char* subset; // nullptr: no file
    };
    const Case cases[] = {
        {"no subset", nullptr},
        {"an empty file", ""},
        {"bytes that are no font", "not a font"},
    };
    for (const Case& c : cases) {
        ROW(c.name);
        const Text subset = scope.path("subset.ttc");
        std::filesystem::remove(pathOf(subset));
        if (c.subset)
            writeBytes(subset, c.subset);
        CHECK(!LauncherSession::subsetServesFirstPaint(subset, here));
    }
}

// Both front ends report an error that reaches their guard in the same words.
CORE_CASE(anErrorIsReportedInTheSameWordsByBothFrontEnds)
{
    CHECK_EQ(errorReportText(LauncherError(u8("無法讀取 Launcher.ini"))),
             u8("無法讀取 Launcher.ini"));
    CHECK_EQ(errorReportText(std::bad_alloc()), Text(u"Out of memory"));
    // Another exception's text is UTF-8, whatever the locale says.
    CHECK_EQ(errorReportText(std::runtime_error("封套 cover.jpg")), u8("封套 cover.jpg"));
}
